// HomePanel: the campaign home menu over a level before its first press: logo or level strip,
// level number, god gauge and button, the lobby button, the fold-out sound, music and vibration
// column and the gold counter. From level 6 it hands the player to the parking lobby.
//   home->ED_OnClickSkin += ED_Void::Listener(scene, &GameScene::OnClickSkin);
#pragma once
#include <vector>

#include "engine/core/Object.h"
#include "framework/EventDelegates.h"
#include "framework/ui/EffectWidget.h"

namespace engine {
class CanvasGroup;
class Image;
class ParticleSystem;
class SceneObject;
class Text;
class VerticalLayoutGroup;
}  // namespace engine
class MapTemplate;

class HomePanel : public EffectWidget {
    COMPONENT(HomePanel)
public:
    static constexpr int kLobbyLevel = 6;
    static constexpr int kHellHintLevel = 50;  // the Hell hint shows above this level
    static constexpr float kCounterGap = 24;    // between the gold and the gem counter

    // Set by the opener.
    bool IsFullAutomatic = false;
    std::vector<MapTemplate*> Lis_MapLis;
    int NowMapIndex = 0;
    int LevelNumber = 0;  // the level of the map on the board; 0: the stored campaign level
    bool IsShowLogo = true;
    float Score = 0;
    ED_Void_B ED_OnClickModel;
    ED_Void ED_OnClickGod;
    ED_Void ED_OnClickSkin;
    ED_Void ED_OnClickAchievement;
    ED_Void ED_OnClickGunList;  // the gun list button "btn_gun"

    void SetGod(float score);
    // Whether the current gun may use god mode.
    void SetNoGodBtn(bool isHave);
    // The "new" badge: a locked gun can be had now.
    void IsHaveNew();
    void IsHaveNewModel();
    void OverMapTemp(int level);
    // Opens the platform's leaderboard screen when the local user is signed in; bound by name.
    void OnClickRanking();

    void SuperOnAwake() override;
    void SuperOnStart() override;

private:
    void CreateCounters(engine::SceneObject* parent, bool withGems);
    void InitSetting();
    void RefreshSwitches();
    void ResetLevel();
    void SetLevelTx();
    void HandToLobby();
    void ShowHellHint();
    void OnClickCloseSetting();
    void OnClickSound();
    void OnClickMusic();
    void OnClickVibrate();
    void OnClickGod();
    void OnClickSkin();
    void OnClickModel();
    void OnClickAchievement();
    void OnClickGunList();

    bool IsHaveGod = true;
    bool IsOpen = false;
    float toGroup = 0;
    float toSpacing = 0;
    std::vector<engine::Ref<engine::SceneObject>> Lis_OverRect;

    engine::Ref<engine::Text> tx_jd, tx_level;
    engine::Ref<engine::Image> sp_logo, btn_god;
    engine::Ref<engine::SceneObject> plan, godGroup, gunGod, GuidanceGodPanel, newBadge, newModelBadge;
    engine::Ref<engine::CanvasGroup> settingGroup;
    engine::Ref<engine::VerticalLayoutGroup> settingLayout;
};
