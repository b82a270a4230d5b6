// PopupScorePanel: the combo counter, shown while a run of centre hits lasts: the combo word,
// up to three digits, a burst and a jump at each new count, flames as the combo grows (from 5,
// 10 and 15 on) and a gold sparkle at each count from 3 on. The game scene builds it once,
// shows it at the first centre hit of a combo as a new one shows (ShowAgain), calls SetScore at
// each hit and hides it when the combo breaks.
//   auto* combo = PanelManager::Create<PopupScorePanel>("UI/Prefabs/PopupScorePanel", canvas);
//   combo->SetScore(GameArchives::ComboCount);
#pragma once
#include <vector>

#include "engine/core/Object.h"
#include "framework/ui/EffectWidget.h"

namespace engine {
class Animator;
class Image;
class ParticleSystem;
class SceneObject;
}  // namespace engine

class PopupScorePanel : public EffectWidget {
    COMPONENT(PopupScorePanel)
public:
    struct NumData {
        engine::Ref<engine::Image> Icon;
        engine::Ref<engine::SceneObject> Sp_Num;  // the digit's parent, shown or hidden as a whole
        char char_Num = '0';
    };

    int Score = 0;
    std::vector<NumData> Lis_NumData;
    engine::Ref<engine::SceneObject> Effect_0, Effect_1, Effect_2;
    engine::Ref<engine::ParticleSystem> Effect_Pupou;
    engine::Ref<engine::Animator> sAnimator;

    void SuperOnAwake() override;
    void SuperOnStart() override {}
    void SetScore(int score);
    // Shown again as a new counter shows: no flames, the combo word in the current language,
    // drawn above the panels opened since. Hidden with the sparkles still playing in it.
    void ShowAgain();
    void Hide();
    // Animation events of the jump: the digit of place 0, 1 or 2 again from its stored character.
    void ChangeSprite0() { ChangeSprite(0); }
    void ChangeSprite1() { ChangeSprite(1); }
    void ChangeSprite2() { ChangeSprite(2); }

private:
    void ChangeSprite(size_t place);
    void SetWord();
    engine::Ref<engine::SceneObject> mBurstPoint;  // where the gold sparkle shows
    engine::Ref<engine::Image> mWord;
};
