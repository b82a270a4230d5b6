// Hell mode: the endless ladder over the Hell map table (the table in order, then reshuffled
// copies), its display, the one revive of a run, the jump offer at the first level of a run and
// the coins of boss hits. The shared round flow (winning, losing and the camera move between
// maps) is GameScene_Round.cpp; golden-pig levels and their end, GameScene_Maps.cpp; the end
// of a run left for another mode, GameScene_Modes.cpp.
#include <algorithm>

#include "archive/GameArchives.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/QelUtils.h"
#include "framework/ZebTools.h"
#include "framework/tables/HellModeTemplate.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/tables/StringTemplate.h"
#include "framework/ui/UGUIAnimationEvent.h"
#include "gameplay/GameScene.h"
#include "panels/HellPanel.h"
#include "platform/GameApplication.h"

using namespace engine;

namespace {
constexpr int kJumpFromBest = 10;     // the best level from which a run may be offered the jump
constexpr int kJumpChancePercent = 21;
constexpr int kJumpGoldPerLevel = 10;  // the offer's gold figure (shown, never paid)
constexpr float kJumpRewardDelay = 0.3f;

void SetLabel(SceneObject* root, const char* name, const std::string& text) {
    if (auto* t = QelUtils::FindComponent<Text>(root, name)) t->SetText(text);
    else Log::Error(Str("GameScene: the jump offer has no text \"", name, "\""));
}
}  // namespace

bool GameScene::CanOfferHellJump(int bestLevel, int runLevel, bool offerShown) {
    return bestLevel >= kJumpFromBest && runLevel == 1 && !offerShown;
}

int GameScene::HellJumpLevel(int bestLevel) { return (bestLevel + 1) / 2; }

int GameScene::HellJumpIndex(int jumpLevel, int listSize) { return std::clamp(jumpLevel, 0, std::max(listSize - 1, 0)); }

void GameScene::SetUpHellPanel(HellPanel* panel) {
    panel->IsFullAutomatic = SkinTemp && SkinTemp->FullAutomatic;
    panel->HellPanelResetCount = HellPanelResetCount;
    panel->Score = static_cast<float>(GodScore) / AllGodScore;
    panel->HellLEvelIndex = MaxHellLevel;
    panel->BulletCount = BulletCount;
    panel->ED_OnClickGod += ED_Void::Listener(this, &GameScene::OnClickGod);
    panel->ED_OnClickNo += ED_Void::Listener(this, &GameScene::OnClickHellPanelNo);
    panel->ED_OnClickReset += ED_Void::Listener(this, &GameScene::OnClickHellPanelReset);
    panel->ED_OnClickAchievement += ED_Void::Listener(this, &GameScene::OnClickOpenAchievementPanel);
    panel->ED_OnClickSkin += ED_Void::Listener(this, &GameScene::OnClickSkin);
    panel->ED_OnClickModel += ED_Void_B::Listener(this, &GameScene::OnClickModel);
    panel->ShowLevelLine();  // a revive opens it mid-frame, drawn before it starts
}

void GameScene::OnEndHellModelLevel() { LoadUI(true, false, GameMode::HellMode); }

void GameScene::OnEndHellModelAllLevel() { LoadUI(false, false, GameMode::HellMode); }

void GameScene::OnClickHellPanelReset() {
    HellPanelResetCount += 1;
    LoadUI(true, false, GameMode::HellMode);
}

void GameScene::OnClickHellPanelNo() {
    EndHellRun();
    ED_OnModeEnded()();
    HellPanelResetCount = 0;
    MaxHellLevel = 1;
    IsOverHellModelMap = false;
    LoadUI(false, false, GameMode::HellMode);
}

void GameScene::HellModePopupScore(Vector3 vector, int count, bool isBoss) {
    // Only boss hits pay coins in Hell mode.
    if (count <= 0 || !isBoss) return;
    ThrowCoins(vector, count, true, kHellCoins);
}

void GameScene::ShowHellJumpOffer() {
    const int best = GameArchives::MaxHellLevelIndex();
    if (!CanOfferHellJump(best, MaxHellLevel, static_cast<bool>(HellJumpPanel))) return;
    if (ZebTools::RandomRange(0, 100) >= kJumpChancePercent) return;
    SceneObject* obj = QelUtils::InstantiateDump("UI/Prefabs/HellJumpPanel", SceneObject::Find("Canvas"));
    auto* offer = obj ? obj->GetComponent<UGUIAnimationEvent>() : nullptr;
    if (!offer) {
        Log::Error("GameScene: the jump offer \"UI/Prefabs/HellJumpPanel\" is missing or has no animation events");
        if (obj) Destroy(obj);
        return;
    }
    HellJumpPanel = offer;
    mIsHellJumpChosen = false;
    mIsHellJumpVideo = false;
    const int jump = HellJumpLevel(best);
    SetLabel(obj, "tx_level", ZebTools::Format(StringTemplate::TextOf("@1107"), std::to_string(best)));
    SetLabel(obj, "tx_jump", ZebTools::Format(StringTemplate::TextOf("@1108"), std::to_string(jump)));
    SetLabel(obj, "tx_gold", "X" + std::to_string(static_cast<long long>(jump) * kJumpGoldPerLevel));
    offer->SetCallBackEvent("HellJumpPanelClose", ED_Void(this, &GameScene::HellJumpPanelClose));
    if (auto* ads = QelUtils::FindComponent<Button>(obj, "Btn_ads"))
        ads->onClick += Event<>::Listener(this, &GameScene::OnClickHellJumpPanelAds);
    if (auto* no = QelUtils::FindComponent<Button>(obj, "Btn_no"))
        no->onClick += Event<>::Listener(this, &GameScene::OnClickHellJumpPanelNo);
}

void GameScene::PlayHellJumpClose() {
    if (UGUIAnimationEvent* offer = HellJumpPanel.get())
        if (auto* animator = offer->GetComponent<Animator>()) animator->Play("close");
}

// One choice per offer: once the jump is granted or the offer closes, its buttons do nothing.
// Closing stays open while a video is out, so a video that never reports back strands no one.
void GameScene::OnClickHellJumpPanelNo() {
    if (mIsHellJumpChosen) return;
    mIsHellJumpChosen = true;
    PlayHellJumpClose();
}

void GameScene::OnClickHellJumpPanelAds() {
    if (mIsHellJumpChosen || mIsHellJumpVideo) return;
    PlayRewardedVideo(&GameScene::mIsHellJumpVideo, "HellJumpPanel", {{"maxHellLevel", GameArchives::MaxHellLevelIndex()}},
                      [](GameScene& scene) {
                          if (scene.mIsHellJumpChosen) return;
                          scene.mIsHellJumpChosen = true;
                          GameApplication::Instance()->ReYunTrackEvent("event_11");
                          scene.Invoke("GetHellJumpPanelRaw", kJumpRewardDelay);
                      });
}

void GameScene::GetHellJumpPanelRaw() {
    GameApplication::Instance()->EngineAnalyticsCustom("HellJump", AnalyticsParams{{"jump", std::string("ok")}});
    PlayHellJumpClose();
    if (Lis_HellModeTemp.empty()) {
        Log::Error("GameScene: no Hell list to jump into; the run stays at its level");
        return;
    }
    // The level shown is the jump's; the map is the last of the list when the list is shorter.
    const int jump = HellJumpLevel(GameArchives::MaxHellLevelIndex());
    MaxHellLevel = jump;
    NowMapIndex = HellJumpIndex(jump, static_cast<int>(Lis_HellModeTemp.size()));
    LoadUI(true, false, GameMode::HellMode);
}

void GameScene::HellJumpPanelClose() {
    GameApplication::Instance()->EngineAnalyticsCustom("HellJump", AnalyticsParams{{"jump", std::string("close")}});
    if (UGUIAnimationEvent* offer = HellJumpPanel.get()) Destroy(&offer->gameObject());
    HellJumpPanel = nullptr;
}
