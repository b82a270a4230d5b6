// ScoreUI: a non-negative number in up to six digit sprites ("num_01".."num_06", each with
// an "sp_num" image); slots past the number's length are hidden.
//   score->SetNum(42);   // shows "num_4", "num_2"
#pragma once
#include <string>
#include <vector>

#include "engine/Engine.h"

class UGUIAnimationEvent;

class ScoreUI : public engine::Component {
    COMPONENT(ScoreUI)
public:
    struct NumPre {
        int Num = 0;
        engine::Ref<engine::Image> Sp_Num;
        engine::Ref<UGUIAnimationEvent> An_Event;
        engine::Ref<engine::SceneObject> Slot;
    };
    static constexpr int kSlots = 6;

    bool NeedPlayAnimator = true;
    std::string NumTitile = "num_";

    // Fields: NeedPlayAnimator, NumTitile.
    void Deserialize(const nlohmann::json& fields, engine::TemplateContext& ctx) override;
    void Start() override;
    void SetNum(int nums);
    const std::vector<NumPre>& slots() const { return mLis_NumPre; }

private:
    engine::Ref<engine::Animator> An_Model;
    std::vector<NumPre> mLis_NumPre;
};
