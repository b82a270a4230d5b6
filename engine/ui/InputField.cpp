/*
 * Edits a line or block of text held as UTF-8 in mText, with a caret counted in code points, so
 * key handling decodes the text, changes it and encodes it again. ActivateInputField starts an
 * edit and remembers the text for Escape; OnUpdateSelected then applies the frame's keys while the
 * field is focused; DeactivateInputField ends the edit and raises onEndEdit. Text set from code
 * and typed text both pass through Accepts, and Show brings the text component and placeholder in
 * line afterwards.
 */
#include "engine/ui/InputField.h"

#include <cctype>

#include "engine/core/Resources.h"
#include "engine/input/Input.h"
#include "engine/ui/JsonFields.h"
#include "engine/ui/Utf8.h"

namespace engine {

REGISTER_COMPONENT(InputField);

namespace {
// Counts code points, not bytes: "é" takes two bytes in UTF-8 but has length 1. The caret and
// characterLimit use the same unit.
int Length(const std::string& s) { return static_cast<int>(utf8::Decode(s).size()); }

// Each listener gets the text as it was when the event came, though one may change the field
// (an end of edit that empties it would otherwise hand the listeners after it nothing).
void Raise(Event<const std::string&>& event, const std::string& text) {
    const std::string copy = text;
    event(copy);
}
}  // namespace

// Filters the new text one code point at a time, judging each against those already kept, so
// "1.2.3" in a DecimalNumber field becomes "1.23". With a characterLimit, the rest is dropped once
// the limit is reached.
void InputField::Assign(const std::string& t, bool notify) {
    auto cps = utf8::Decode(t);
    std::vector<uint32_t> kept;
    for (uint32_t cp : cps) {
        if (characterLimit > 0 && static_cast<int>(kept.size()) >= characterLimit) break;
        if (Accepts(cp, kept, static_cast<int>(kept.size()))) kept.push_back(cp);
    }
    std::string clean = utf8::Encode(kept);
    // The filtered text is compared, so input that filters down to the present text raises no
    // event.
    bool changed = clean != mText;
    mText = clean;
    mAllSelected = false;
    // The caret keeps its place unless the text is now too short for it.
    mCaret = std::min(mCaret, static_cast<int>(kept.size()));
    Show();
    if (changed && notify) Raise(onValueChanged, mText);
}

// `text` is what is already there and `at` the index where cp would go in; the rules for the minus
// sign and decimal point depend on both.
bool InputField::Accepts(uint32_t cp, const std::vector<uint32_t>& text, int at) const {
    // A carriage return is refused even in a multi-line field, so "\r\n" leaves a single '\n'.
    if (cp == '\n' || cp == '\r') return lineType == LineType::MultiLineNewline && cp == '\n';
    if (cp < 0x20 || cp == 0x7F) return false;
    bool digit = cp >= '0' && cp <= '9';
    switch (contentType) {
    case ContentType::IntegerNumber:
        return digit || (cp == '-' && at == 0 && (text.empty() || text[0] != '-'));
    case ContentType::DecimalNumber:
        if (cp == '.') {
            for (uint32_t c : text)
                if (c == '.') return false;
            return true;
        }
        return digit || (cp == '-' && at == 0 && (text.empty() || text[0] != '-'));
    case ContentType::Pin:
        return digit;
    case ContentType::Alphanumeric:
        // The ASCII test comes first because std::isalpha is undefined for values beyond the
        // unsigned char range.
        return digit || (cp < 0x80 && std::isalpha(static_cast<int>(cp)));
    default:
        return true;
    }
}

void InputField::SetCaretPosition(int p) { mCaret = Mathf::Clamp(p, 0, Length(mText)); }

// mFocused is set before the object is selected, so a call that comes back through OnSelect does
// not take the original text and caret a second time.
void InputField::ActivateInputField() {
    if (!IsInteractable()) return;
    if (!mFocused) {
        mFocused = true;
        mOriginal = mText;
        mCaret = Length(mText);
        mAllSelected = onFocusSelectAll && !mText.empty();
    }
    if (EventSystem::current().currentSelectedGameObject() != &gameObject())
        EventSystem::current().SetSelectedGameObject(&gameObject());
}

// The flag is cleared before the event goes out, so a listener that deactivates the field again
// returns at the first test and onEndEdit is not repeated.
void InputField::DeactivateInputField() {
    if (!mFocused) return;
    mFocused = false;
    mAllSelected = false;
    Raise(onEndEdit, mText);
}

void InputField::OnSelect(BaseEventData& e) {
    Selectable::OnSelect(e);
    ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& e) {
    DeactivateInputField();
    Selectable::OnDeselect(e);
}

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }

// While the field is focused, Return is handled in OnUpdateSelected; here a submit just starts an
// edit.
void InputField::OnSubmit(BaseEventData&) {
    if (!mFocused) ActivateInputField();
}

// Puts the accepted code points in at the caret, which moves along with them: "xy" typed into "ab"
// at caret 1 gives "axyb" and caret 3. A refused code point is skipped and the rest still go in.
// mCaret must lie within the text; redrawing and events are left to the caller.
void InputField::Insert(const std::string& typed) {
    auto cps = utf8::Decode(mText);
    for (uint32_t cp : utf8::Decode(typed)) {
        if (characterLimit > 0 && static_cast<int>(cps.size()) >= characterLimit) break;
        if (!Accepts(cp, cps, mCaret)) continue;
        cps.insert(cps.begin() + mCaret, cp);
        ++mCaret;
    }
    mText = utf8::Encode(cps);
}

void InputField::OnUpdateSelected(BaseEventData& e) {
    if (!mFocused) return;
    e.Use();  // keys go to the field, not to navigation
    std::string before = mText;
    if (Input::GetKeyDown(KeyCode::Escape)) {
        // The remembered text goes back directly, and onValueChanged comes before the onEndEdit
        // raised by DeactivateInputField.
        mText = mOriginal;
        mCaret = Length(mText);
        Show();
        if (mText != before) Raise(onValueChanged, mText);
        DeactivateInputField();
        return;
    }
    if (Input::GetKeyDown(KeyCode::Return) && lineType == LineType::SingleLine) {
        const std::string submitted = mText;  // as typed, whatever the end of the edit does to it
        DeactivateInputField();
        onSubmit(submitted);
        return;
    }
    auto cps = utf8::Decode(mText);
    int n = static_cast<int>(cps.size());
    if (mAllSelected) {
        const bool erase = Input::GetKeyDown(KeyCode::Backspace) || Input::GetKeyDown(KeyCode::Delete);
        if (erase || !Input::inputString().empty()) {
            // The selection goes: what is typed takes its place, an erase key only empties it.
            cps.clear();
            mText.clear();
            mCaret = 0;
            mAllSelected = false;
            if (erase) {
                Changed();
                return;
            }
        } else if (Input::GetKeyDown(KeyCode::LeftArrow) || Input::GetKeyDown(KeyCode::RightArrow) ||
                   Input::GetKeyDown(KeyCode::Home) || Input::GetKeyDown(KeyCode::End)) {
            // Dropping the selection does not use up the key: with the caret at the end of "abcd",
            // Left still moves it to 3 below.
            mAllSelected = false;
        }
    }
    if (Input::GetKeyDown(KeyCode::Backspace) && mCaret > 0) {
        cps.erase(cps.begin() + --mCaret);
        // mText is brought up to date at once because Insert starts from mText, not from cps.
        mText = utf8::Encode(cps);
    }
    if (Input::GetKeyDown(KeyCode::Delete) && mCaret < static_cast<int>(cps.size())) {
        cps.erase(cps.begin() + mCaret);
        mText = utf8::Encode(cps);
    }
    // Counted again after the erasures, as Right and End stop at this length.
    n = static_cast<int>(cps.size());
    if (Input::GetKeyDown(KeyCode::LeftArrow)) mCaret = std::max(0, mCaret - 1);
    if (Input::GetKeyDown(KeyCode::RightArrow)) mCaret = std::min(n, mCaret + 1);
    if (Input::GetKeyDown(KeyCode::Home)) mCaret = 0;
    if (Input::GetKeyDown(KeyCode::End)) mCaret = n;
    if (Input::GetKeyDown(KeyCode::Return) && lineType == LineType::MultiLineNewline) Insert("\n");
    if (!Input::inputString().empty()) Insert(Input::inputString());
    // Comparing with the text from the start of the call makes several edits in one frame raise a
    // single event, and edits that cancel out raise none.
    if (mText != before) Changed();
}

void InputField::Changed() {
    Show();
    Raise(onValueChanged, mText);
}

// A password shows one asterisk per code point while mText keeps the real text. The placeholder is
// active just while the text is empty.
void InputField::Show() {
    if (Text* t = textComponent.get())
        t->SetText(contentType == ContentType::Password ? std::string(static_cast<size_t>(Length(mText)), '*') : mText);
    if (Graphic* p = placeholder.get()) p->gameObject().SetActive(mText.empty());
}

void InputField::Deserialize(const nlohmann::json& f, TemplateContext& ctx) {
    using namespace json_fields;
    Selectable::Deserialize(f, ctx);
    static const char* const types[] = {"Standard", "IntegerNumber", "DecimalNumber", "Alphanumeric", "Pin", "Password"};
    ReadEnum(f, "contentType", types, contentType);
    static const char* const lines[] = {"SingleLine", "MultiLineNewline"};
    ReadEnum(f, "lineType", lines, lineType);
    Read(f, "characterLimit", characterLimit);
    Read(f, "onFocusSelectAll", onFocusSelectAll);
    std::string t;
    Read(f, "text", t);
    // Stored without raising an event; Start calls Show to display it.
    mText = t;
    Ref<InputField> self(this);
    if (auto* p = Find(f, "textComponent"))
        ctx.Resolve(*p, [self](SceneObject* o) { if (self && o) self->textComponent = o->GetComponent<Text>(); });
    if (auto* p = Find(f, "placeholder"))
        ctx.Resolve(*p, [self](SceneObject* o) { if (self && o) self->placeholder = o->GetComponent<Graphic>(); });
}

}  // namespace engine
