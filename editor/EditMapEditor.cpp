/*
 * Opens one map as editable objects, lets a designer add, pick, copy and delete them, and writes
 * them back with a thumbnail. Lis_TagerData ties each object to its row in the list by a unique
 * index; the index also ends the object's name, which is how a pick in the view finds its record.
 * Loading, copying and the add buttons all end in Instantiate. Saving is a chain of delayed steps:
 * StartSave, SaveSnapshoot, Thumbnail. A saved file that could not be opened holds that chain up
 * until the designer agrees to replace it.
 */
#include "editor/EditMapEditor.h"

#include <cmath>
#include <filesystem>

#include "editor/EditFixation3D.h"
#include "editor/EditPreview.h"
#include "engine/core/JsonParse.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/tween/Tween.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "framework/EncryptHelper.h"
#include "framework/PoolManager.h"
#include "framework/QelUtils.h"
#include "framework/ResourceManager.h"
#include "framework/tables/HellModeTemplate.h"
#include "framework/tables/MapTemplate.h"
#include "framework/ui/PanelManager.h"
#include "gameplay/MapConfigFile.h"

using namespace engine;
namespace map = MapConfigFile;

REGISTER_COMPONENT(EditMapEditor);

namespace {
constexpr const char* kGizmo = "UI/Prefabs/Edit/Editor_Fixation3D";
constexpr const char* kPreview = "UI/Prefabs/Edit/Edit_Preview";
// Seconds the preview stands before the map is written and the panel comes back.
constexpr float kSaveDelay = 0.5f;
// Seconds between hiding "Edit" and taking the picture.
constexpr float kThumbnailDelay = 0.1f;
constexpr int kThumbnailSize = 512;
constexpr float kNewObjectStep = 2.5f;  // apart from each other: a target's picking box is 2.2 wide

// The index after the last "_" of an object's name; false when that is not a whole number.
bool IndexOfName(const std::string& name, int& out) {
    // The search runs from the end because the prefixes hold underscores themselves:
    // "Edit_Target_12" gives 12.
    const size_t cut = name.rfind('_');
    return cut != std::string::npos && map::TryParseInteger(std::string_view(name).substr(cut + 1), out);
}
}  // namespace

void EditMapEditor::Show(const char* name, bool on) {
    if (SceneObject* o = QelUtils::FindGameObjectByNameInAllChildren(&gameObject(), name)) o->SetActive(on);
}

void EditMapEditor::SuperOnAwake() {
    SceneObject* root = &gameObject();
    // The map's objects hang here and not under the panel, so hiding, showing and destroying the
    // panel has to be repeated for this object (CopyThisTool, OnEndPreview, OnDestroy).
    Tran_Art = SceneObject::Create("MapEdit");
    auto find = [root](const char* name) { return QelUtils::FindGameObjectByNameInAllChildren(root, name); };
    EditParent = find("EditParent");
    TagerModel = find("TagerModel");
    ObjContent = find("ObjContent");
    ListPanel = find("ListPanel");
    An_Spine = find("An_Spine");
    CloseTips = find("CloseTips");
    // The guide lies beside this panel, under the same parent, so it is switched on its own as
    // well.
    if (SceneObject* parent = root->parent()) Adaptive = QelUtils::FindGameObjectByName(parent, "Adaptive_W");
    // A missing part is logged and the panel still comes up. The later uses test for null, and
    // Instantiate refuses to work without "TagerModel" or "ObjContent".
    for (const char* name : {"EditParent", "TagerModel", "ObjContent", "ListPanel", "CloseTips"})
        if (!find(name)) Log::Error(Str("EditMapEditor: the panel has no \"", name, "\""));

    Ref<EditMapEditor> self(this);
    auto button = [root](const char* name) { return QelUtils::FindComponent<Button>(root, name); };
    // Binds a button, found by name, to a method. A name without a button is passed over, and the
    // handler goes through a Ref, so a click that comes after the panel is gone does nothing.
    auto wire = [&](const char* name, void (EditMapEditor::*m)()) {
        if (Button* b = button(name)) b->onClick += [self, m] { if (auto* me = self.get()) (me->*m)(); };
    };
    if (SceneObject* tips = CloseTips.get()) tips->SetActive(false);
    wire("SaveAgain", &EditMapEditor::OnClickSaveAgain);
    wire("Close", &EditMapEditor::OnClickCloseAgain);
    ReplaceTips = find("ReplaceTips");
    if (SceneObject* tips = ReplaceTips.get()) tips->SetActive(false);
    if (Button* b = button("ReplaceYes")) b->onClick += [self] { if (self) self->OnClickReplace(true); };
    if (Button* b = button("ReplaceNo")) b->onClick += [self] { if (self) self->OnClickReplace(false); };
    // A way back from the close dialog without closing.
    if (Button* b = button("Btn_Back")) b->onClick += [self] { if (self && self->CloseTips) self->CloseTips->SetActive(false); };

    if (SceneObject* parent = EditParent.get())
        if (SceneObject* gizmo = PoolManager::Instance()->CreatePool(kGizmo, &parent->transform())) {
            // Without this component no pick reaches OnMoustUp, and the field for the gizmo's step
            // has no effect.
            sEditFixation3D = gizmo->GetComponent<EditFixation3D>();
            if (EditFixation3D* g = sEditFixation3D.get()) g->ED_OnMoustUp += ED_Void_Go::Listener(this, &EditMapEditor::OnMoustUp);
        }

    mEdit = find("Edit");
    mSetLengthPanel = find("length");
    oStar = QelUtils::FindComponent<InputField>(root, "oStar");
    tStar = QelUtils::FindComponent<InputField>(root, "tStar");
    sStar = QelUtils::FindComponent<InputField>(root, "sStar");
    moveSpeed = QelUtils::FindComponent<InputField>(root, "moveSpeed");
    // The text is taken when editing ends and not at each key, so a half-typed number is not
    // refused on the way.
    auto input = [self](InputField* f, void (EditMapEditor::*m)(const std::string&)) {
        if (f) f->onEndEdit += [self, m](const std::string& t) { if (auto* me = self.get()) (me->*m)(t); };
    };
    input(oStar.get(), &EditMapEditor::OnEndEditoStar);
    input(tStar.get(), &EditMapEditor::OnEndEdittStar);
    input(sStar.get(), &EditMapEditor::OnEndEditsStar);
    input(moveSpeed.get(), &EditMapEditor::OnEndEditomoveSpeed);

    wire("Btn_ShowPanel", &EditMapEditor::OnClickShowOrHideSelf);
    wire("Btn_SetLength", &EditMapEditor::OnClickSetLength);
    // The handlers keep the bare pointer from this list; it points to a string literal, which
    // lives as long as the program.
    for (const char* add : {"test_0", "test_1", "test_2", "test_3", "boss_0"})
        if (Button* b = button(add)) b->onClick += [self, add] { if (auto* me = self.get()) me->OnClickAddObj(add); };
    Show("other_10", false);
    wire("Btn_Preview", &EditMapEditor::CopyThis);
    wire("Btn_Save", &EditMapEditor::OnClickSave);
    wire("Btn_close", &EditMapEditor::OnClickClose);
    wire("Btn_Adaptive", &EditMapEditor::OnClickAdaptive);
    wire("BackGround", &EditMapEditor::OnClickNoSelect);
    for (const char* tab : {"btn_solid", "btn_other"})
        if (Button* b = button(tab)) b->onClick += [self, tab] { if (auto* me = self.get()) me->OnClickChangeList(tab); };
    wire("Btn_Guide", &EditMapEditor::OnClickGuide);
    Show("OtherScroll", false);
    Show("length", false);
}

// A Hell mode row goes before a campaign row. Null when neither is set, which the callers have to
// test.
const MapFields* EditMapEditor::Row() const {
    if (mHellModeTemplate) return mHellModeTemplate;
    return mMapTemplate;
}

void EditMapEditor::SuperOnStart() {
    const MapFields* row = Row();
    std::string text;
    // The name becomes part of a path, so one that is not plain is not even looked for. The text
    // then stays empty, as it does without a row, and LoadJson makes no objects.
    if (row && !map::IsPlainName(row->MapConfigName)) {
        Log::Error(Str("EditMapEditor: map file name \"", row->MapConfigName, "\" is not a plain name; the map opens empty"));
    } else if (row) {
        Log::Error(row->MapConfigName);
        text = OpenMapText(*row);
    }
    LoadJson(text);
}

// Returns the map's plain text, or an empty one when nothing usable was found. A saved copy that
// turns out damaged is remembered in mDamagedFile, which is what makes StartSave ask first.
std::string EditMapEditor::OpenMapText(const MapFields& row) {
    const std::string shipped = mHellModeTemplate ? "HellData/MapConfig/" : "MapData/MapConfig/";
    const std::string saved = MapConfig + row.MapConfigName + ".json";
    // A map not saved in the output folder yet opens as the game ships it.
    std::string from, unreadable;
    std::optional<std::string> file = map::LoadMapText(MapConfig, shipped, row.MapConfigName, &from, &unreadable);
    // Only a file from the output folder can be marked as damaged by the two checks on its text; a
    // bad shipped file is no reason to hold back a save.
    const bool fromSaved = file && !MapConfig.empty() && from == saved;
    std::string text = file ? map::DecryptText(*file) : "";
    std::string why;
    // The checks go from the outside in, so the reason named is the first one met: reading, then
    // decrypting, then parsing.
    if (!unreadable.empty()) why = "cannot be read (" + unreadable + ")";
    else if (fromSaved && text.empty()) why = "does not decrypt (cut short or damaged)";
    else if (fromSaved && !map::ParseRoot(text, saved)) why = "does not parse";
    if (why.empty()) {
        if (file) Log::Info(Str("EditMapEditor: ", row.MapConfigName, " opened from ", from));
        return text;
    }
    // Kept as it is: no save replaces it until the designer says yes (ReplaceTips).
    mDamagedFile = saved;
    mDamageReason = why;
    // The second load goes for the shipped map, since the saved one has just proved unusable. Its
    // result replaces `file`, on which both the message and the returned text depend.
    file = map::LoadMapText("", shipped, row.MapConfigName, &from);
    const std::string instead = file ? "the shipped map is open in its place" : "an empty map is open in its place";
    Log::Error(Str("EditMapEditor: ", saved, " ", why, "; it is kept as it is and ", instead));
    Tell(Str(row.MapConfigName, ".json in the output folder ", why, ": kept as it is, ", instead, "."));
    return file ? map::DecryptText(*file) : "";
}

void EditMapEditor::OnDestroy() {
    // Set before the objects are destroyed: a destroy event raised on the way would otherwise have
    // DestroyLine change the list in the middle of the teardown.
    mClosing = true;
    if (SceneObject* art = Tran_Art.get()) DestroyImmediate(art);
}

// Adds the objects of the text to those already there and removes none. False means that the text
// was empty or did not parse, and then nothing was added.
bool EditMapEditor::LoadJson(const std::string& json) {
    Log::Info(Str("EditMapEditor: ", json));
    if (json.empty()) return false;
    auto root = map::ParseRoot(json, Row() ? Row()->MapConfigName : "the map");
    if (!root) return false;
    for (const auto& node : *root) CreatePrefabForJson(node);
    return true;
}

// Takes one map object as text, with the depth of nesting limited. CopyThisObject comes this way;
// loading a file goes straight to the overload for parsed nodes.
void EditMapEditor::CreatePrefabForJson(const std::string& json) {
    std::string why;
    if (auto node = ParseOrderedJson(json, why, map::kMaxNesting)) CreatePrefabForJson(*node);
    else Log::Error(Str("EditMapEditor: a map line is ", why));
}

// The member "name" decides what a node is. A node whose name is missing or unknown makes nothing
// and is passed over without a message.
void EditMapEditor::CreatePrefabForJson(const nlohmann::ordered_json& node) {
    const std::string name = map::MemberText(node, "name", "");
    EditMoveTargetController* made = nullptr;
    if (name == map::kLength) {
        LengthLoadJson(node);
    } else if (name == map::kGuide) {
        int v = 0;
        // Only the whole number 1 turns the guide on; a missing member, other text or any other
        // number turns it off.
        IsGuide = map::TryParseInteger(map::MemberText(node, "guide", ""), v) && v == 1;
        Show("tager_guide", IsGuide);
    } else if (name == map::kGoldTarget) {
        made = InstantiateEditGoldTarget();
    } else if (name == map::kObstacle) {
        made = InstantiateEditObstacle();
    } else if (name == map::kTarget) {
        made = InstantiateEditTarget();
    } else if (name == map::kPitfall) {
        made = InstantiateEditPitfall();
    } else if (name == map::kBoss) {
        made = InstantiateEditBoss();
    }
    // The object gets its index, its row and its handlers first, and only then its values from the
    // file.
    if (made) made->LoadJson(node);
}

void EditMapEditor::LengthLoadJson(const nlohmann::ordered_json& node) {
    const std::pair<InputField*, float*> fields[] = {{oStar.get(), &olength}, {tStar.get(), &tlength}, {sStar.get(), &slength}};
    const char* keys[] = {"one", "two", "three"};
    // The field shows the file's text as it stands, while the number behind it becomes 0 when that
    // text does not parse. The text is set without notifying, so that filling the fields does not
    // run the handlers for the designer's own input.
    for (int i = 0; i < 3; ++i) {
        const std::string t = map::MemberText(node, keys[i], "");
        if (InputField* f = fields[i].first) f->SetTextWithoutNotify(t);
        float v = 0;
        *fields[i].second = map::TryParseDecimal(t, v) ? v : 0;
    }
}

void EditMapEditor::OnClickAddObj(const std::string& type) {
    EditMoveTargetController* made = nullptr;
    if (type == "test_0") made = InstantiateEditObstacle();
    else if (type == "test_1") made = InstantiateEditTarget();
    else if (type == "test_2") made = InstantiateEditGoldTarget();
    else if (type == "test_3") made = InstantiateEditPitfall();
    else if (type == "boss_0") made = InstantiateEditBoss();
    // Only objects added by button are placed in view. Those loaded or copied do not go through
    // PlaceNew.
    if (made) PlaceNew(*made);
}

void EditMapEditor::PlaceNew(EditMoveTargetController& obj) {
    // Without a holder or a camera the object stays where its template puts it.
    SceneObject* holder = obj.holder();
    Camera* cam = Camera::main();
    if (!holder || !cam) return;
    // Where the ray through the view's centre meets the object's depth.
    const Vector3 local = holder->transform().localPosition();
    const Ray ray = cam->ViewportPointToRay({0.5f, 0.5f});
    // The object keeps the depth its template gives it; only x and y follow the view.
    const float depth = obj.transform().TransformPoint(local).z;
    // Used when the ray cannot reach that depth: the object's own origin in x and y.
    Vector3 centre = obj.transform().TransformPoint({0, 0, local.z});
    // The ray is used only when it is not nearly parallel to the plane at that depth, which would
    // send the object far away, and when it meets the plane in front of the camera. From z = -10
    // with a direction of 0.5 in z, depth 20 lies (20 + 10) / 0.5 = 60 along the ray.
    if (std::abs(ray.direction.z) > 1e-4f && (depth - ray.origin.z) / ray.direction.z > 0)
        centre = ray.GetPoint((depth - ray.origin.z) / ray.direction.z);
    // Each new object a step on from the objects already on the map, in a three by three block
    // round the centre; each round of the block a little aside from the one before. A spot where
    // another object stands is passed over.
    constexpr float kOrder[] = {0, 1, -1};
    // Back to the object's own space, because the result is set as the holder's local position.
    const Vector3 at = obj.transform().InverseTransformPoint(centre);
    // Steps 0 to 8 fill one block: step 0 is the centre, and step 4 lies 2.5 to the right and 2.5
    // up. Step 9 begins the next round at the centre, moved by 1 * 2.5 / 5 = 0.5 in both
    // directions.
    auto spot = [&](size_t step) {
        const float aside = static_cast<float>(step / 9) * kNewObjectStep / 5;
        return Vector3{at.x + kOrder[step % 3] * kNewObjectStep + aside, at.y + kOrder[step / 3 % 3] * kNewObjectStep + aside, local.z};
    };
    // Compared in world space, since each holder's local position is relative to its own object.
    // The new object is already in the list and has to be left out, or it could block a spot
    // itself.
    auto taken = [&](const Vector3& place) {
        const Vector3 world = obj.transform().TransformPoint(place);
        for (const TagerData& r : Lis_TagerData)
            if (const EditMoveTargetController* c = r.component.get(); c && c != &obj && c->holder())
                if ((c->holder()->transform().position() - world).magnitude() < 1e-3f) return true;
        return false;
    };
    size_t step = Lis_TagerData.empty() ? 0 : Lis_TagerData.size() - 1;  // the objects before this one
    while (taken(spot(step))) ++step;
    holder->transform().SetLocalPosition(spot(step));
}

// Each of these makers ties a template to the kind in its record, a name prefix and the
// PanelLayout its component gets. Obstacles and gold targets pass None as the layout. A prefix has
// to end in an underscore, or IndexOfName cannot find the index behind it.
EditObstacle* EditMapEditor::InstantiateEditObstacle() {
    return Instantiate<EditObstacle>(TagerType::Obstacle, "Entities/Prefabs/Edit/Edit_Obstacle", "Edit_Obstacle_", TagerType::None);
}
EditTarget* EditMapEditor::InstantiateEditTarget() {
    return Instantiate<EditTarget>(TagerType::Target, "Entities/Prefabs/Edit/Edit_Target", "Edit_Target_", TagerType::Target);
}
EditGoldTarget* EditMapEditor::InstantiateEditGoldTarget() {
    return Instantiate<EditGoldTarget>(TagerType::GoldTarget, "Entities/Prefabs/Edit/Edit_GoldTarget", "Edit_GoldTarget_",
                                       TagerType::None);
}
EditPitfall* EditMapEditor::InstantiateEditPitfall() {
    return Instantiate<EditPitfall>(TagerType::Pitfall, "Entities/Prefabs/Edit/Edit_Pitfall", "Edit_Pitfall_", TagerType::Pitfall);
}
EditBoss* EditMapEditor::InstantiateEditBoss() {
    return Instantiate<EditBoss>(TagerType::Boss, "Entities/Prefabs/Edit/Edit_Boss", "Edit_Boss_", TagerType::Boss);
}
// The prefix differs from the kind here, which does no harm: IndexOfName reads only what follows
// the last underscore.
EditUnlock* EditMapEditor::InstantiateEditUnlock() {
    return Instantiate<EditUnlock>(TagerType::Unlock, "Entities/Prefabs/Edit/Edit_Unlock", "Edit_Shield_", TagerType::Unlock);
}

// Makes the object in the view, its row in the list and the record that joins them. The handlers
// capture the index and not a pointer to the record, because records move whenever the list grows
// or shrinks.
template <typename T>
T* EditMapEditor::Instantiate(TagerType kind, const char* templatePath, const char* namePrefix, TagerType layout) {
    SceneObject* art = Tran_Art.get();
    SceneObject* obj = art ? QelUtils::InstantiateDump(templatePath, art) : nullptr;
    T* component = obj ? obj->GetComponent<T>() : nullptr;
    SceneObject* model = TagerModel.get();
    SceneObject* content = ObjContent.get();
    if (!component || !model || !content) {
        Log::Error(Str("EditMapEditor: cannot make ", templatePath));
        // Removed at once, so that no object stays in the view without a record; without one it
        // could be neither selected nor saved.
        if (obj) DestroyImmediate(obj);
        return nullptr;
    }
    SceneObject* row = model->Clone(content);
    row->SetActive(true);
    // Taken while the new record is not yet in the list, as the test for gaps on the next line
    // expects.
    const int index = GetTagerIndex();
    mIndexesDense = index == static_cast<int>(Lis_TagerData.size());  // no gap below it
    obj->name = namePrefix + std::to_string(index);

    Ref<EditMapEditor> self(this);
    if constexpr (std::is_same_v<T, EditBoss>) {
        // A boss has its pieces made here, so that they get a record and a row like other objects.
        // It receives null once the editor is gone.
        component->ED_OnTimeDoSomething = [self]() -> EditUnlock* { return self ? self->InstantiateEditUnlock() : nullptr; };
    }
    TagerData record;
    record.TagerIndex = index;
    record.eTagerType = kind;
    record.component = component;
    record.TagerObj = row;
    if (Text* label = QelUtils::FindComponent<Text>(row, "Name")) label->SetText(std::to_string(index) + "预制");
    record.Rect_Select = QelUtils::FindGameObjectByNameInAllChildren(row, "Select");
    component->EditParent = EditParent;
    component->PanelLayout = layout;
    component->ED_BtnSelect = ED_Void([self, index] { if (self) self->SelectTager(index); });
    // Both events end in DestroyLine. If one deletion raises the two of them, the second finds no
    // record and returns.
    auto destroy = [self, index] { if (self) self->DestroyLine(index); };
    component->ED_DestroySelf += destroy;
    component->ED_DestroyLine += destroy;
    component->ED_Copy += [self, index] { if (self) self->CopyThisObject(index); };
    if (Button* b = row->GetComponent<Button>()) b->onClick += [self, index] { if (self) self->SelectTager(index); };
    // Added before SelectTager is called below, which looks the record up by its index.
    Lis_TagerData.push_back(record);
    mMaybeSelected.push_back(index);  // a new object shows as selected until told otherwise
    Log::Info(Str("EditMapEditor: added ", obj->name));
    // Other new objects take over the selection; a piece does not, so the boss being worked on
    // stays selected.
    if (kind != TagerType::Unlock) SelectTager(index);
    else component->SetIsSelect(false);
    return component;
}

int EditMapEditor::GetTagerIndex() const {
    // The highest index below n that no record has, else n. Indexes are unique, so with none
    // deleted since the list last held exactly 0 to n - 1 the answer is n without a look.
    const size_t n = Lis_TagerData.size();
    if (mIndexesDense) return static_cast<int>(n);
    // When 1 is deleted from 0, 1 and 2, two records are left and n is 2, so 1 is given out again.
    // The next call finds 0 to 2 taken, returns 3, and the list counts as dense once more.
    std::vector<bool> taken(n, false);
    // An index may be n or above after a deletion, like the 2 in a list of two; it lies outside
    // the vector and does not matter for the search.
    for (const TagerData& r : Lis_TagerData)
        if (r.TagerIndex >= 0 && static_cast<size_t>(r.TagerIndex) < n) taken[static_cast<size_t>(r.TagerIndex)] = true;
    for (size_t i = n; i-- > 0;)
        if (!taken[i]) return static_cast<int>(i);
    // The n records hold all the indexes below n, so none of them can hold n itself.
    return static_cast<int>(n);
}

// The pointer leads into Lis_TagerData and is good only until a record is added or erased. Null
// when no record has the index.
EditMapEditor::TagerData* EditMapEditor::Record(int inex) {
    // From the end: the objects looked up most are the ones just added.
    for (auto r = Lis_TagerData.rbegin(); r != Lis_TagerData.rend(); ++r)
        if (r->TagerIndex == inex) return &*r;
    return nullptr;
}

// Selects the object with this index and deselects the rest; kNoSelection only deselects. `obj` is
// the part that was hit, when the pick was on an object's track.
void EditMapEditor::SelectTager(int inex, SceneObject* obj) {
    // Only the objects that may show as selected are visited (the one selected before and the
    // ones added since), so selecting costs the same in a map of any size.
    std::vector<int> visit;
    // Taken out as a whole, so that the list starts empty and afterwards holds at most the new
    // selection. An index whose object was deleted meanwhile finds no record and drops out here.
    visit.swap(mMaybeSelected);
    for (int i : visit)
        if (i != inex)
            if (TagerData* r = Record(i)) SetEditShowHide(*r, false, obj);
    if (inex == kNoSelection) return;
    if (TagerData* r = Record(inex)) {
        SetEditShowHide(*r, true, obj);
        mScrollTo = r->TagerObj;  // shown in the list at the end of the frame
        mMaybeSelected.push_back(inex);
    }
}

// Scrolls the list to the row selected last. Loading a map selects each new object in turn;
// waiting until here means one layout for all of them instead of one for each.
void EditMapEditor::LateUpdate() {
    SceneObject* row = mScrollTo.get();
    if (!row) return;
    // Cleared before the checks below, so that a panel without a scroll view does not try again
    // every frame.
    mScrollTo = nullptr;
    RectTransform* rt = RectTransform::Of(row);
    RectTransform* content = RectTransform::Of(ObjContent.get());
    SceneObject* view = content ? content->gameObject().parent() : nullptr;
    ScrollRect* scroll = view ? view->GetComponent<ScrollRect>() : nullptr;
    if (!rt || !scroll || !RectTransform::Of(view)) return;
    // The row's place once the list is laid out with it.
    if (Canvas* canvas = QelUtils::RootCanvas()) canvas->Refresh();
    // The content hangs from its top edge: y is how far it has scrolled up.
    const float top = -rt->anchoredPosition().y - rt->rect().height * (1 - rt->pivot().y);
    const float bottom = top + rt->rect().height;
    const float shown = RectTransform::Of(view)->rect().height;
    // Moves the list no further than needed. In a view 200 high scrolled to 0, a row from 300 to
    // 340 gives y = 140 and sits at the lower edge; scrolled to 100, a row whose top is at 40
    // gives y = 40. A row in full view leaves y as it is.
    float y = content->anchoredPosition().y;
    if (top < y) y = top;
    else if (bottom > y + shown) y = bottom - shown;
    scroll->SetContentAnchoredPosition({content->anchoredPosition().x, y});
}

void EditMapEditor::SetEditShowHide(TagerData& record, bool on, SceneObject* obj) {
    EditMoveTargetController* c = record.component.get();
    SceneObject* highlight = record.Rect_Select.get();
    // Nothing to change for an object already out of the selection: selecting stays linear in
    // the objects instead of touching every one's panels each time.
    if (!on && c && !c->IsSelect() && (!highlight || !highlight->activeSelf())) return;
    if (c) {
        c->SetIsSelect(on);
        // Called after the object has been selected, and only when a part of its track was hit.
        if (on && obj) c->OnClickDragTract(obj);
    }
    if (SceneObject* s = record.Rect_Select.get()) s->SetActive(on);
}

void EditMapEditor::OnMoustUp(SceneObject* obj) {
    if (!obj) {
        SelectTager(kNoSelection);
        return;
    }
    // The index is in the name of the collider's parent, or one level higher when that parent is
    // called "Track". A hit under "Edit_Target_3" selects 3; one under its "Track" selects 3 too
    // and passes on the part that was hit. When no index can be read, the selection stays as it
    // was.
    SceneObject* parent = obj->parent();
    if (!parent) return;
    int index = 0;
    if (parent->name == "Track") {
        if (parent->parent() && IndexOfName(parent->parent()->name, index)) SelectTager(index, obj);
    } else if (IndexOfName(parent->name, index)) {
        SelectTager(index);
    }
}

// The copy is made by writing the object out and reading it back, so it holds what the written
// form holds. It gets an index of its own and becomes the selection.
void EditMapEditor::CopyThisObject(int inex) {
    TagerData* r = Record(inex);
    // A piece belongs to its boss and is not copied by itself.
    if (!r || r->eTagerType == TagerType::Unlock || r->eTagerType == TagerType::None) return;
    // ToJson gives the members without the braces around them, so they are added to make a whole
    // object.
    if (EditMoveTargetController* c = r->component.get()) CreatePrefabForJson("{" + c->ToJson() + "}");
}

void EditMapEditor::DestroyLine(int inex) {
    if (mClosing) return;
    auto it = std::find_if(Lis_TagerData.begin(), Lis_TagerData.end(), [inex](const TagerData& r) { return r.TagerIndex == inex; });
    if (it == Lis_TagerData.end()) return;
    // Copied first, because erasing ends the life of the record `it` points to, and its row and
    // component are still needed.
    TagerData record = *it;
    Lis_TagerData.erase(it);
    // The deletion may have left a gap, so the next GetTagerIndex has to search.
    mIndexesDense = false;
    EditMoveTargetController* c = record.component.get();
    // A piece deleted on its own leaves its boss's list too, so the boss still writes its line.
    if (record.eTagerType == TagerType::Unlock && c)
        for (TagerData& r : Lis_TagerData)
            if (EditMoveTargetController* boss = r.component.get(); boss && r.eTagerType == TagerType::Boss)
                std::erase_if(boss->Lis_sEditUnlock, [c](const Ref<EditUnlock>& p) { return p.get() == c; });
    if (SceneObject* row = record.TagerObj.get()) Destroy(row);
    // At the end of the frame: the call may come from an event of the object itself.
    if (c) Destroy(&c->gameObject());
}

void EditMapEditor::OnClickGuide() {
    IsGuide = !IsGuide;
    Show("tager_guide", IsGuide);
}

void EditMapEditor::OnClickSetLength() {
    if (SceneObject* p = mSetLengthPanel.get()) p->SetActive(!p->activeSelf());
}

// Puts the number into `out` and returns true, or leaves `out` alone, writes its value back into
// the field and tells the designer why. With `whole` set, "3" is taken and "2.5" is refused.
bool EditMapEditor::ReadLength(InputField* field, const std::string& text, float& out, const char* what, bool whole) {
    float v = 0;
    const bool number = map::TryParseDecimal(text, v);
    // The game counts its pigs in whole numbers: 2.5 would give a pig level without pigs.
    if (number && (!whole || v == std::trunc(v))) {
        out = v;
        return true;
    }
    const std::string kept = map::FormatDecimal(out);
    const char* why = number ? "is not a whole number" : "is not a number";
    Log::Warning(Str("EditMapEditor: ", what, " \"", text, "\" ", why, "; kept ", kept));
    if (field) field->SetTextWithoutNotify(kept);
    Tell(Str("Not taken: ", what, " \"", text, "\" ", why, "; kept ", kept));
    return false;
}

void EditMapEditor::OnEndEditoStar(const std::string& t) { ReadLength(oStar.get(), t, olength, "the pig count", true); }
void EditMapEditor::OnEndEdittStar(const std::string& t) { ReadLength(tStar.get(), t, tlength, "the pig health"); }
void EditMapEditor::OnEndEditsStar(const std::string& t) { ReadLength(sStar.get(), t, slength, "the third length"); }

void EditMapEditor::OnEndEditomoveSpeed(const std::string& t) {
    EditFixation3D* g = sEditFixation3D.get();
    if (!g) return;
    // Goes straight into the gizmo, so the next drag already uses it. It is a setting of the
    // editor and not of the map: GetJson does not write it.
    ReadLength(moveSpeed.get(), t, g->Speed, "the gizmo step");
}

void EditMapEditor::OnClickShowOrHideSelf() {
    RectTransform* rt = RectTransform::Of(ListPanel.get());
    if (!rt) return;
    // Hidden means moved aside by the panel's own width, shown means x = 0. The flag changes at
    // once and not when the 0.3 s are over, so a click during the slide sends the panel back.
    const float x = isShow ? rt->rect().width : 0.0f;
    Tween::AnchorPos(rt, {x, 0}, 0.3f).SetId(rt);
    isShow = !isShow;
}

void EditMapEditor::OnClickChangeList(const std::string& str_name) {
    // Any other name would count as "btn_other" below and switch the lists.
    if (str_name != "btn_solid" && str_name != "btn_other") return;
    const bool solid = str_name == "btn_solid";
    Show("sp_solid_mask", !solid);
    Show("OtherScroll", !solid);
    Show("sp_other_mask", solid);
    Show("SolidScroll", solid);
}

void EditMapEditor::OnClickAdaptive() {
    SceneObject* a = Adaptive.get();
    if (!a) return;
    a->SetActive(!a->activeSelf());
    // The guide is drawn over the panels and the view, not under them.
    if (a->activeSelf()) a->transform().SetAsLastSibling();
}

void EditMapEditor::OnClickNoSelect() { SelectTager(kNoSelection); }

std::string EditMapEditor::GetJson() const {
    map::MapDocument doc;
    doc.guide = IsGuide;
    doc.one = olength;
    doc.two = tlength;
    doc.three = slength;
    // Lines are written in the order of the list, which is the order of adding. A piece gets no
    // line of its own, because it is kept in its boss's list.
    for (const TagerData& r : Lis_TagerData)
        if (r.eTagerType != TagerType::Unlock && r.eTagerType != TagerType::None)
            if (const EditMoveTargetController* c = r.component.get()) doc.objects.push_back(c->ToLine());
    std::string json = map::ToPlainJson(doc);
    Log::Info(Str("EditMapEditor: ", json));
    return json;
}

// The line holds one message, so a new one replaces the last.
void EditMapEditor::Tell(const std::string& text) {
    if (Text* t = QelUtils::FindComponent<Text>(&gameObject(), "tx_tips")) t->SetText(text);
}

void EditMapEditor::CopyThisTool(bool isSave) {
    const std::string json = GetJson();
    gameObject().SetActive(false);
    if (SceneObject* art = Tran_Art.get()) art->SetActive(false);
    SceneObject* adaptive = Adaptive.get();
    // Remembered so that OnEndPreview brings the guide back only when it was showing.
    isOpenAdaptive = adaptive && adaptive->activeSelf();
    if (isOpenAdaptive) adaptive->SetActive(false);
    Ref<EditMapEditor> self(this);
    // The preview works on the text taken above and not on the objects, which are hidden by now.
    // Its end event and SaveSnapshoot both lead to OnEndPreview.
    sEditPreview = PanelManager::Create<EditPreview>(kPreview, SceneObject::Find("Canvas"), [self, json, isSave](EditPreview* p) {
        p->EventEndPreviwe += [self] { if (self) self->OnEndPreview(); };
        p->json = json;
        p->IsSave = isSave;
    });
}

// May run twice for one preview, from its end event and from SaveSnapshoot. The second time the
// guide's flag is down and the preview is forgotten, so it merely shows the panel and the objects
// that are visible already.
void EditMapEditor::OnEndPreview() {
    if (isOpenAdaptive) {
        if (SceneObject* a = Adaptive.get()) {
            a->SetActive(true);
            a->transform().SetAsLastSibling();
        }
        isOpenAdaptive = false;
    }
    gameObject().SetActive(true);
    if (SceneObject* art = Tran_Art.get()) art->SetActive(true);
    // At the end of the frame: the preview's own end button may be the caller.
    if (EditPreview* p = sEditPreview.get()) Destroy(&p->gameObject());
    sEditPreview = nullptr;
}

void EditMapEditor::OnClickSave() { StartSave(false); }

void EditMapEditor::StartSave(bool thenClose) {
    // Asked before anything is hidden, so on the early return the panel stands as it was and the
    // question can be seen. OnClickReplace takes the save up again.
    if (!mDamagedFile.empty()) {
        // The damaged file is replaced only on the designer's yes.
        mCloseAfterReplace = thenClose;
        if (Text* q = ReplaceTips ? QelUtils::FindComponent<Text>(ReplaceTips.get(), "question") : nullptr)
            q->SetText(Str(std::filesystem::path(mDamagedFile).filename().string(), " in the output folder ", mDamageReason,
                           ".\nReplace it with the map open here?"));
        if (SceneObject* tips = ReplaceTips.get()) tips->SetActive(true);
        else Tell("Not saved: the damaged file is kept");
        return;
    }
    if (thenClose) {
        // For this save only: it closes the panel once it worked, and a failed one drops it.
        const ED_Void::Listener close(this, &EditMapEditor::OnClickCloseAgain);
        // Removed before it is added, so that a listener left from an earlier attempt does not end
        // up in the event twice.
        OnClickSaveOver -= close;
        OnClickSaveOver += close;
    }
    CopyThisTool(true);
    // The panel is hidden now: the delayed calls run on a component that stays active.
    Ref<EditMapEditor> self(this);
    Tween::DelayedCall(kSaveDelay, [self] { if (self) self->SaveSnapshoot(); });
}

void EditMapEditor::OnClickReplace(bool yes) {
    if (SceneObject* tips = ReplaceTips.get()) tips->SetActive(false);
    // mDamagedFile stays set after a no, so the next save asks again.
    if (!yes) {
        Tell("Not saved: the damaged " + std::filesystem::path(mDamagedFile).filename().string() + " is kept as it is");
        return;
    }
    Log::Info(Str("EditMapEditor: the designer replaces the damaged ", mDamagedFile));
    // Cleared before StartSave, which would otherwise put the same question again. The log line
    // above needs the name and therefore comes first.
    mDamagedFile.clear();
    StartSave(mCloseAfterReplace);
}

// Writes the map and leaves the outcome in mSaveError, where Thumbnail reads it after the delay;
// empty means it worked.
void EditMapEditor::SaveSnapshoot() {
    const MapFields* row = Row();
    // An error left from an earlier save would make Thumbnail report this one as failed.
    mSaveError.clear();
    if (!row) {
        mSaveError = "no map row";
    } else if (!map::IsPlainName(row->MapConfigName)) {
        mSaveError = Str("the file name \"", row->MapConfigName, "\" is not a plain name");
    } else {
        // The text is built anew from the objects and written encrypted, the form OpenMapText
        // decrypts.
        ResourceManager::CreateFile(MapConfig, row->MapConfigName, EncryptHelper::DESEncrypt(GetJson(), ""), &mSaveError);
    }
    if (!mSaveError.empty()) Log::Error(Str("EditMapEditor: map not saved: ", mSaveError));
    // Runs after a failed save as well: the panel has to be visible again for the reason to be
    // read.
    OnEndPreview();
    // Hidden until Thumbnail has taken the picture; Thumbnail shows it again whether or not the
    // save worked.
    if (SceneObject* edit = mEdit.get()) edit->SetActive(false);
    Ref<EditMapEditor> self(this);
    Tween::DelayedCall(kThumbnailDelay, [self] { if (self) self->Thumbnail(); });
}

void EditMapEditor::Thumbnail() {
    // The map first, then its picture: a map whose picture is missing gets it at the next save.
    std::string thumbnailError;
    if (mSaveError.empty()) Snapshoot(&thumbnailError);
    if (SceneObject* edit = mEdit.get()) edit->SetActive(true);
    // Equal to the listener StartSave added, since it has the same object and method, so it can be
    // used to remove that one.
    const ED_Void::Listener close(this, &EditMapEditor::OnClickCloseAgain);
    if (!mSaveError.empty()) {
        // A failed save closes nothing: the designer's work stays open with the reason.
        OnClickSaveOver -= close;
        Tell("Not saved: " + mSaveError);
        return;
    }
    // The map is safe: a "Save and close" closes, and says what of the thumbnail was lost.
    const MapFields* row = Row();
    std::string note = "Saved " + (row ? row->MapConfigName : std::string());
    if (!thumbnailError.empty()) {
        Log::Error(Str("EditMapEditor: ", note, "; thumbnail not written: ", thumbnailError));
        note += "; thumbnail not written: " + thumbnailError;
    }
    Tell(note);
    // Set just for the time of the event, so that whoever closes the panel can still pass the
    // message on.
    mCloseNote = note;
    // A listener may close the panel and destroy it, so after the event the members are reached
    // only through this Ref.
    Ref<EditMapEditor> self(this);
    if (OnClickSaveOver) OnClickSaveOver();
    if (self) {
        self->mCloseNote.clear();
        // The wish to close holds for one save. Left in place, it would close the panel at the
        // next plain save.
        self->OnClickSaveOver -= close;
    }
}

// Writes the camera's view as a square PNG named after the map. False comes with the reason in
// `error`, and Thumbnail treats it as a note and not as a failed save.
bool EditMapEditor::Snapshoot(std::string* error) {
    const MapFields* row = Row();
    Camera* cam = Camera::main();
    if (!row || !cam) {
        if (error) *error = row ? "no camera for the thumbnail" : "no map row";
        return false;
    }
    const std::filesystem::path file = MapBrief + "/" + row->MapConfigName + ".png";
    std::string why;
    // Headless runs draw nothing each frame; the thumbnail still gets a real picture.
    if (!Graphics::EnsureContext(&why)) Log::Warning(Str("EditMapEditor: no OpenGL context for the thumbnail (", why, ")"));
    // Tried even when no context could be had above; only a picture that does not come counts as
    // the failure.
    auto picture = QelUtils::Snapshoot(*cam, kThumbnailSize, kThumbnailSize);
    if (!picture) {
        if (error) *error = "the thumbnail could not be drawn";
        return false;
    }
    // Written whole and flushed, then renamed over the old one, which stays until then.
    return picture->SavePNG(file, error);
}

void EditMapEditor::OnClickClose() {
    if (SceneObject* tips = CloseTips.get()) tips->SetActive(true);
}

void EditMapEditor::OnClickSaveAgain() {
    // Hidden first, because StartSave may bring up the question about a damaged file.
    if (SceneObject* tips = CloseTips.get()) tips->SetActive(false);
    StartSave(true);
}

void EditMapEditor::OnClickCloseAgain() {
    // With nobody listening the panel cannot be closed, so the guide is left alone too.
    if (!Event_CloseMapEditor) return;
    if (SceneObject* a = Adaptive.get()) a->SetActive(false);
    if (const MapFields* row = Row()) Log::Info(Str("EditMapEditor: ", row->MapConfigName, " closed"));
    // Comes last, because the listener may destroy this panel; no member may be used after it.
    Event_CloseMapEditor();
}
