// Round flow: level objects registering, the win and loss checks, the camera move and the next map.
#include "gameplay/GameScene.h"

void GameScene::OnIsTarget(BrokenControl*) { NotBuiltYet("target registration"); }
void GameScene::OnIsObject(Obstacle*) { NotBuiltYet("obstacle registration"); }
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
