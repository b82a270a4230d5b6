// GamePanel: the campaign level display: the five-map strip with its cleared marks and end icon,
// the level number, the bullets left, the god gauge and button, the gold counter, and the
// try-again mask of a lost map.
//   panel->SetGod(score / full, true);  if (panel->UseOneBullet()) ...;  panel->GameLose();
#pragma once
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "framework/EventDelegates.h"
#include "framework/ui/EffectWidget.h"
#include "panels/GodGauge.h"

namespace engine {
class Button;
class Image;
class ParticleSystem;
class RectTransform;
class SceneObject;
struct Sprite;
class Text;
}  // namespace engine
class GoldPanel;
class MapTemplate;

class GamePanel : public EffectWidget {
    COMPONENT(GamePanel)
public:
    static constexpr float kGodSeconds = 5.0f;

    // Set by the opener.
    bool IsFullAutomatic = false;
    float Score = 0;
    int NowMapIndex = 0;
    int LevelNumber = 0;  // the level of the map on the board; 0: the stored campaign level
    std::vector<MapTemplate*> Lis_MapLis;
    bool IsUseGod = false;
    int BulletCount = 0;  // -1: unlimited
    ED_Void_B ED_OnClickReset;
    ED_Void ED_OnClickGod;

    // The display is built once and kept between maps: Close fades it out and hides it, Rewind
    // puts back what a map and its opener changed, the opener sets the fields above, and Reopen
    // shows it again as a newly built display opens.
    void Close();
    void Rewind();
    void Reopen(float duration, Ease ease);

    void SetGod(float score, bool isTw);
    // Spends one bullet on the display; true when none is left.
    bool UseOneBullet();
    void OverMapTemp(int level, bool iseffect);
    void GameEnd();
    void GameLose();

    void SuperOnAwake() override;
    void SuperOnStart() override;

private:
    void ResetLevel();
    void SetLevelTx();
    void SetNowMapTemp();
    void ShowBullets();
    void DrainGauge(bool withId);
    void ShowGodGroup(bool on);
    void OnClickResetGame();
    void OnClickBack();
    void OnClickGod();
    void OnClickAds();

    std::vector<engine::Ref<engine::SceneObject>> Lis_OverRect;
    std::vector<engine::Ref<engine::SceneObject>> Lis_Bullet;
    std::vector<engine::Ref<engine::SceneObject>> Lis_Bulletb;
    engine::Ref<engine::Text> Tx_Level, Tx_Count;
    engine::Ref<engine::Image> sp_mask;
    GodGauge mGauge;
    engine::Ref<engine::SceneObject> GuidanceGodPanel;
    engine::Ref<engine::Image> mBoss;
    std::shared_ptr<const engine::Sprite> mBossSprite;  // the template's end icon
    engine::Ref<GoldPanel> mGold;
};
