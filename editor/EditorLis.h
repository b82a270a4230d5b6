// EditorLis: the property panel of one editable object (see EditMoveTargetController.h). It
// parses what the designer types and raises one event per value; the object listens and shows
// its current values back through the label setters (the greyed placeholder of each input).
// Numbers are read the way map files write them ("." decimals, any locale); text that does not
// parse raises nothing, so the object keeps its value.
#pragma once
#include <string>

#include "engine/core/Object.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "framework/EventDelegates.h"
#include "framework/ui/EffectWidget.h"

enum class TagerType : int { None = 0, GoldTarget = 1, Obstacle = 2, Target = 3, Boss = 4, Pitfall = 5, Unlock = 6 };

class EditorLis : public EffectWidget {
    COMPONENT(EditorLis)
public:
    ED_Void_F ED_ChangeRectObj_01;  // depth ("objz")
    ED_Void_F ED_ChangeRectObj_02;  // speed
    ED_Void_I ED_SetDirection_01;   // target flag, -1 or 1
    ED_Void_F ED_ChangeLineWidth;
    ED_Void ED_Centered;
    ED_Void ED_Mirroring;
    ED_Void ED_Copy;
    ED_Void_F ED_ChangeDirection;  // movement type
    ED_Void_F ED_Changed_Float_1;  // delay
    ED_Void_F ED_Changed_Float_2;  // interval
    ED_Void_F ED_Changed_Float_3;  // load level
    ED_Void_F ED_Changed_Float_4;  // shield level
    ED_Void_F ED_ChangeTime;
    ED_Void_S ED_ChangedName;  // model name

    TagerType EditorTypr = TagerType::None;
    int ValueDirection_01 = -1;

    // The values as the object reports them, into each input's "Placeholder".
    void UpdateLabelChangeInput01(float v);
    void UpdateLabelChangeInput02(float v);
    void UpdateLabelDirection(const std::string& text);
    void UpdateLabelTime(const std::string& text);
    void UpdateLabelName(const std::string& text);
    void UpdateLabel_Float_1(const std::string& text);
    void UpdateLabel_Float_2(const std::string& text);
    void UpdateLabel_Float_3(const std::string& text);
    void UpdateLabel_Float_4(const std::string& text);
    // Shows the target toggle: "false" for -1, "true" for 1, neither otherwise.
    void SetDirection01(int value);
    void SetLineWidth(float v);
    // Says on the panel why a typed value was refused (empty: clears it).
    void Refuse(const std::string& text);

    // The controls' handlers (public so scripted tests and templates can drive them).
    void OnValueChanged01(const std::string& text);
    void OnValueChanged02(const std::string& text);
    void OnEndEdit01(const std::string& text);
    void OnEndEdit02(const std::string& text);
    void OnDirectionChanged(const std::string& text);
    void OnTimeChanged(const std::string& text);
    void OnChangedFloat_1(const std::string& text);
    void OnChangedFloat_2(const std::string& text);
    void OnChangedFloat_3(const std::string& text);
    void OnChangedFloat_4(const std::string& text);
    void OnNameChanged(const std::string& text);
    void OnClickDirection01();
    void OnClickCopy();
    void OnClickCentered();
    void OnClickMirroring();
    void OnClicLineWidth(float v);

    void SuperOnAwake() override;
    void SuperOnStart() override;

    engine::InputField* Input(const char* name) const;
    bool GroupShown(const char* group) const;

private:
    static void RaiseIfNumber(ED_Void_F& event, const std::string& text);
    static void SetPlaceholder(engine::InputField* field, const std::string& text);
    // Empties the input and keeps the typed text greyed in its placeholder.
    static void KeepAsPlaceholder(engine::InputField* field, const std::string& text);
    void Show(const char* name, bool on);

    engine::Ref<engine::Button> mCentered, mMirroring, mCopy, mSetDirection;
    engine::Ref<engine::Slider> mLineWidth;
};
