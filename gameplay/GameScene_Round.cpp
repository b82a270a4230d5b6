// Round flow: level objects registering, the win and loss checks, the camera move and the next map.
#include "gameplay/GameScene.h"

#include "gameplay/objects/BrokenControl.h"
#include "gameplay/objects/Obstacle.h"
#include "panels/TouchPanel.h"

// Pooled objects come back with the listeners of their last map: each is removed before it is added.
void GameScene::OnIsTarget(BrokenControl* control) {
    TargetCount -= 1;
    if (control) {
        ED_2Param<FracturedObject*, BrokenControl*>::Listener l(this, &GameScene::OnTargetPieces);
        control->ED_OnPieces -= l;
        control->ED_OnPieces += l;
        Lis_BrokenControl.emplace_back(control);
    }
    if (TargetCount <= 0)
        if (TouchPanel* touch = sTouchPanel.get()) touch->IsLevelEnd = false;
}

void GameScene::OnIsObject(Obstacle* control) {
    ObjectCount -= 1;
    if (!control) return;
    ED_Void::Listener l(this, &GameScene::OnHitSomething);
    control->ED_OnBreakToPieces -= l;
    control->ED_OnBreakToPieces += l;
    Lis_ObjectControl.emplace_back(control);
}

void GameScene::OnIsPitfall(BrokenControl*) { NotBuiltYet("pitfalls"); }
bool GameScene::IsTBroken() { return false; }
bool GameScene::IsAllBroken() { return false; }
void GameScene::OnHitSomething() { NotBuiltYet("the win check"); }
void GameScene::OnNoAmmo() { NotBuiltYet("the out-of-ammo check"); }
void GameScene::MissTagert() { NotBuiltYet("the miss check"); }
void GameScene::LoadNextMapTemp() { NotBuiltYet("the next map"); }
void GameScene::GameOverManage() { NotBuiltYet("the end codes"); }
void GameScene::DoGameOverManage(const std::string&) { NotBuiltYet("the end codes"); }
void GameScene::RotateStart() { NotBuiltYet("the camera move"); }
void GameScene::CameraUpEnd() { NotBuiltYet("the camera move"); }
void GameScene::RotateEnd() { NotBuiltYet("the camera move"); }
void GameScene::InvokeInitObject() { InitOject(); }
void GameScene::GameStartTweenEnd() { InitOject(); }
void GameScene::GameEndTweenEnd() { NotBuiltYet("the end banners"); }
void GameScene::OnEndLevel() { NotBuiltYet("the next map"); }
void GameScene::OnEndAllLevel() { NotBuiltYet("the next group"); }
void GameScene::OnGamePanel_ClickReset(bool) { NotBuiltYet("retry"); }
