/*
 * Links a panel of input fields, buttons and a slider to the object being edited. SuperOnAwake
 * finds the controls; SuperOnStart picks the groups to show and wires the controls to their
 * handlers, which raise the matching event when something listens. The object answers through the
 * label setters, which write to placeholders and not to the input text, so an answer does not come
 * back as a new edit. EditorTypr has to be set before SuperOnStart, because the choice of groups
 * is made there and not repeated.
 */
#include "editor/EditorLis.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/ui/Text.h"
#include "framework/QelUtils.h"
#include "gameplay/MapConfigFile.h"

using namespace engine;

REGISTER_COMPONENT(EditorLis);

namespace {
// SuperOnStart hides all of these before it shows a selection, so a group that is in neither list
// below stays hidden whatever state the template left it in. LineWidth is such a group.
constexpr const char* kAllGroups[] = {"SetAngle_01", "SetAngle_02", "SetDirection_01", "LineWidth", "SetRotate",
                                      "SetName",     "SetFloat_1",  "SetFloat_2",      "SetFloat_3", "SetFloat_4"};
constexpr const char* kEveryValue[] = {"SetFloat_1", "SetFloat_2", "SetFloat_3",      "SetFloat_4",
                                       "SetAngle_01", "SetAngle_02", "SetRotate", "SetName", "SetDirection_01"};
// The same groups as kEveryValue without SetFloat_3 and SetFloat_4.
constexpr const char* kUnlockValues[] = {"SetFloat_1", "SetFloat_2", "SetAngle_01", "SetAngle_02",
                                         "SetRotate",  "SetName",    "SetDirection_01"};
}  // namespace

// Searches the panel by name on each call instead of keeping a reference. The result is null for a
// missing input, which the setters and SuperOnStart both test for.
InputField* EditorLis::Input(const char* name) const { return QelUtils::FindComponent<InputField>(&gameObject(), name); }

// Reads the group's own active flag, so a group can count as shown while the panel around it is
// hidden. A missing group counts as not shown.
bool EditorLis::GroupShown(const char* group) const {
    SceneObject* o = QelUtils::FindGameObjectByNameInAllChildren(&gameObject(), group);
    return o && o->activeSelf();
}

void EditorLis::Show(const char* name, bool on) {
    if (SceneObject* o = QelUtils::FindGameObjectByNameInAllChildren(&gameObject(), name)) o->SetActive(on);
}

void EditorLis::SuperOnAwake() {
    SceneObject* root = &gameObject();
    mCentered = QelUtils::FindComponent<Button>(root, "Centered");
    mMirroring = QelUtils::FindComponent<Button>(root, "Mirroring");
    mCopy = QelUtils::FindComponent<Button>(root, "Copy");
    mSetDirection = QelUtils::FindComponent<Button>(root, "SetDirection_01");
    mLineWidth = QelUtils::FindComponent<Slider>(root, "LineWidth");
    // A missing input is only logged. The panel goes on working, since the wiring and the setters
    // skip an input they cannot find.
    for (const char* name : {"Input_Angle_01", "Input_Angle_02", "Rotate_direction", "Rotate_time", "Input_Float_1",
                             "Input_Float_2", "Input_Float_3", "Input_Float_4", "Object_Name"})
        if (!Input(name)) Log::Warning(Str("EditorLis: the panel has no input \"", name, "\""));
}

void EditorLis::SuperOnStart() {
    for (const char* g : kAllGroups) Show(g, false);
    const bool unlock = EditorTypr == TagerType::Unlock;
    // These two types get no value groups at all: every group stays hidden after the first loop,
    // and "time" is left as the template has it.
    const bool none = EditorTypr == TagerType::GoldTarget || EditorTypr == TagerType::Obstacle;
    if (unlock)
        for (const char* g : kUnlockValues) Show(g, true);
    else if (!none)
        for (const char* g : kEveryValue) Show(g, true);
    if (!none) Show("time", false);

    Ref<EditorLis> self(this);
    // Turns a member function into a callback that holds a Ref instead of a bare pointer. The
    // controls may raise an event after this component is gone; the Ref then gives null and the
    // call is dropped.
    auto text = [self](void (EditorLis::*m)(const std::string&)) {
        return [self, m](const std::string& s) {
            if (EditorLis* p = self.get()) (p->*m)(s);
        };
    };
    if (Button* b = mCentered.get()) b->onClick += [self] { if (self) self->OnClickCentered(); };
    if (Button* b = mMirroring.get()) b->onClick += [self] { if (self) self->OnClickMirroring(); };
    if (Button* b = mCopy.get()) b->onClick += [self] { if (self) self->OnClickCopy(); };
    if (Button* b = mSetDirection.get()) b->onClick += [self] { if (self) self->OnClickDirection01(); };
    if (Slider* s = mLineWidth.get()) s->onValueChanged += [self](float v) { if (self) self->OnClicLineWidth(v); };
    // The two angle inputs are wired twice: each change of the text raises the event while the
    // designer types, and the end of the edit only tidies the field. The inputs in the table below
    // raise theirs at the end of the edit.
    if (InputField* f = Input("Input_Angle_01")) {
        f->onValueChanged += text(&EditorLis::OnValueChanged01);
        f->onEndEdit += text(&EditorLis::OnEndEdit01);
    }
    if (InputField* f = Input("Input_Angle_02")) {
        f->onValueChanged += text(&EditorLis::OnValueChanged02);
        f->onEndEdit += text(&EditorLis::OnEndEdit02);
    }
    const std::pair<const char*, void (EditorLis::*)(const std::string&)> ends[] = {
        {"Rotate_direction", &EditorLis::OnDirectionChanged}, {"Rotate_time", &EditorLis::OnTimeChanged},
        {"Input_Float_1", &EditorLis::OnChangedFloat_1},      {"Input_Float_2", &EditorLis::OnChangedFloat_2},
        {"Input_Float_3", &EditorLis::OnChangedFloat_3},      {"Input_Float_4", &EditorLis::OnChangedFloat_4},
        {"Object_Name", &EditorLis::OnNameChanged}};
    for (const auto& [name, handler] : ends)
        if (InputField* f = Input(name)) f->onEndEdit += text(handler);
    // A number field empties once its value is taken, and its placeholder shows the value greyed
    // as the object reported it back (a refused value leaves the one kept).
    for (const char* name : {"Rotate_direction", "Input_Float_1", "Input_Float_2", "Input_Float_3", "Input_Float_4"})
        if (InputField* f = Input(name)) {
            // Rotate_time and Object_Name are not in this loop, so it does not empty them and the
            // typed text stays in the field.
            Ref<InputField> field(f);
            f->onEndEdit += [field](const std::string&) { if (field) field->SetTextWithoutNotify(""); };
        }
}

// An empty text clears the label and hides the note in one call. The note is switched even when it
// has no "label" child; without the note itself nothing happens.
void EditorLis::Refuse(const std::string& text) {
    SceneObject* note = QelUtils::FindGameObjectByName(&gameObject(), "tx_refused");
    if (!note) return;
    if (Text* t = QelUtils::FindComponent<Text>(note, "label")) t->SetText(text);
    note->SetActive(!text.empty());
}

// The parse is tested first and the listener second, so half-typed text such as a lone minus sign
// does not reach the object as 0, and an event without listeners is not called.
void EditorLis::RaiseIfNumber(ED_Void_F& event, const std::string& text) {
    float v = 0;
    if (MapConfigFile::TryParseDecimal(text, v) && event) event(v);
}

void EditorLis::SetPlaceholder(InputField* field, const std::string& text) {
    if (!field) return;
    if (Text* t = QelUtils::FindComponent<Text>(&field->gameObject(), "Placeholder")) t->SetText(text);
}

void EditorLis::KeepAsPlaceholder(InputField* field, const std::string& text) {
    // An edit that ends with nothing typed (the field left again after its Return) keeps the
    // value shown: an empty placeholder would show nothing at all. Text that is no number
    // changed nothing, so the placeholder keeps the value that holds.
    float v = 0;
    if (!field || text.empty()) return;
    // The field is emptied for text that is no number too, so that the placeholder, still holding
    // the last good value, becomes visible again.
    field->SetTextWithoutNotify("");
    if (MapConfigFile::TryParseDecimal(text, v)) SetPlaceholder(field, text);
}

// The two angle setters take a float and format it with MapConfigFile, the class that also parses
// the typed text, so shown and typed numbers follow one notation. The other setters show the
// object's text as it comes.
void EditorLis::UpdateLabelChangeInput01(float v) { SetPlaceholder(Input("Input_Angle_01"), MapConfigFile::FormatDecimal(v)); }
void EditorLis::UpdateLabelChangeInput02(float v) { SetPlaceholder(Input("Input_Angle_02"), MapConfigFile::FormatDecimal(v)); }
void EditorLis::UpdateLabelDirection(const std::string& t) { SetPlaceholder(Input("Rotate_direction"), t); }
void EditorLis::UpdateLabelTime(const std::string& t) { SetPlaceholder(Input("Rotate_time"), t); }
void EditorLis::UpdateLabelName(const std::string& t) { SetPlaceholder(Input("Object_Name"), t); }
void EditorLis::UpdateLabel_Float_1(const std::string& t) { SetPlaceholder(Input("Input_Float_1"), t); }
void EditorLis::UpdateLabel_Float_2(const std::string& t) { SetPlaceholder(Input("Input_Float_2"), t); }
void EditorLis::UpdateLabel_Float_3(const std::string& t) { SetPlaceholder(Input("Input_Float_3"), t); }
void EditorLis::UpdateLabel_Float_4(const std::string& t) { SetPlaceholder(Input("Input_Float_4"), t); }

// Changes the picture and the stored value without raising ED_SetDirection_01, so the object can
// report its flag here without being told of it again. The value is stored even when the button is
// missing.
void EditorLis::SetDirection01(int value) {
    if (Button* b = mSetDirection.get()) {
        if (SceneObject* off = QelUtils::FindGameObjectByName(&b->gameObject(), "false")) off->SetActive(value == -1);
        if (SceneObject* on = QelUtils::FindGameObjectByName(&b->gameObject(), "true")) on->SetActive(value == 1);
    }
    ValueDirection_01 = value;
}

void EditorLis::SetLineWidth(float v) {
    if (Slider* s = mLineWidth.get()) s->SetValue(v);
}

void EditorLis::OnValueChanged01(const std::string& t) { RaiseIfNumber(ED_ChangeRectObj_01, t); }
void EditorLis::OnValueChanged02(const std::string& t) { RaiseIfNumber(ED_ChangeRectObj_02, t); }
void EditorLis::OnEndEdit01(const std::string& t) { KeepAsPlaceholder(Input("Input_Angle_01"), t); }
void EditorLis::OnEndEdit02(const std::string& t) { KeepAsPlaceholder(Input("Input_Angle_02"), t); }
void EditorLis::OnDirectionChanged(const std::string& t) { RaiseIfNumber(ED_ChangeDirection, t); }
void EditorLis::OnTimeChanged(const std::string& t) { RaiseIfNumber(ED_ChangeTime, t); }
void EditorLis::OnChangedFloat_1(const std::string& t) { RaiseIfNumber(ED_Changed_Float_1, t); }
void EditorLis::OnChangedFloat_2(const std::string& t) { RaiseIfNumber(ED_Changed_Float_2, t); }
void EditorLis::OnChangedFloat_3(const std::string& t) { RaiseIfNumber(ED_Changed_Float_3, t); }
void EditorLis::OnChangedFloat_4(const std::string& t) { RaiseIfNumber(ED_Changed_Float_4, t); }
void EditorLis::OnNameChanged(const std::string& t) {
    if (ED_ChangedName) ED_ChangedName(t);
}

void EditorLis::OnClickDirection01() {
    // Anything other than -1 turns into -1: from 1 or 0 the click gives -1, and from -1 it gives
    // 1. A flag that was neither therefore becomes valid with the first click.
    const int value = ValueDirection_01 == -1 ? 1 : -1;
    SetDirection01(value);
    if (ED_SetDirection_01) ED_SetDirection_01(value);
}

void EditorLis::OnClickCopy() {
    if (ED_Copy) ED_Copy();
}
void EditorLis::OnClickCentered() {
    if (ED_Centered) ED_Centered();
}
void EditorLis::OnClickMirroring() {
    if (ED_Mirroring) ED_Mirroring();
}
void EditorLis::OnClicLineWidth(float v) {
    if (ED_ChangeLineWidth) ED_ChangeLineWidth(v);
}
