// InputField: a one-line (or multi-line) text box. A press focuses it; typed text (Input's
// inputString), Backspace, Delete, the arrows, Home and End edit at the caret; Return submits
// a one-line field, Escape gives the text back as it was; losing focus ends the edit. With
// onFocusSelectAll, focusing selects the whole text, so typing (or Backspace) replaces it.
//   field->onEndEdit += [this](const std::string& s) { Rename(s); };
#pragma once
#include <string>
#include <vector>

#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

class InputField : public Selectable, public IPointerClickHandler, public IUpdateSelectedHandler, public ISubmitHandler {
    COMPONENT(InputField)
public:
    enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Pin, Password };
    enum class LineType { SingleLine, MultiLineNewline };
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    ContentType contentType = ContentType::Standard;
    LineType lineType = LineType::SingleLine;
    int characterLimit = 0;  // code points; 0: none
    bool onFocusSelectAll = false;
    Event<const std::string&> onValueChanged, onEndEdit, onSubmit;

    const std::string& text() const { return mText; }
    void SetText(const std::string& t) { Assign(t, true); }
    void SetTextWithoutNotify(const std::string& t) { Assign(t, false); }
    bool isFocused() const { return mFocused; }
    int caretPosition() const { return mCaret; }  // in code points
    bool isAllSelected() const { return mAllSelected; }
    void SetCaretPosition(int p);

    void ActivateInputField();
    void DeactivateInputField();

    void Start() override { Show(); }
    void OnPointerClick(PointerEventData& e) override;
    void OnUpdateSelected(BaseEventData& e) override;
    void OnSubmit(BaseEventData& e) override;
    void OnSelect(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;
    void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) override;

private:
    void Assign(const std::string& t, bool notify);
    bool Accepts(uint32_t cp, const std::vector<uint32_t>& text, int at) const;
    void Insert(const std::string& typed);
    void Show();
    void Changed();

    std::string mText, mOriginal;
    int mCaret = 0;
    bool mFocused = false;
    bool mAllSelected = false;
};

}  // namespace engine
