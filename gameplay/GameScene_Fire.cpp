// Firing, god mode and bullet time.
#include "gameplay/GameScene.h"

void GameScene::OnTouchFireDown() { NotBuiltYet("firing"); }
void GameScene::OnTouchDown() { NotBuiltYet("firing"); }
void GameScene::OnTouchUp() { NotBuiltYet("firing"); }
void GameScene::OnTouchFire(int) { NotBuiltYet("firing"); }
void GameScene::OnAddSpeed(int) {}
void GameScene::OnTouchMove(engine::Vector3) { NotBuiltYet("aiming"); }
void GameScene::OnTouchEnd() { NotBuiltYet("aiming"); }
void GameScene::AddGodScore(int) { NotBuiltYet("the god gauge"); }
void GameScene::BasicModePopupGold(engine::Vector3, int, bool) { NotBuiltYet("campaign coins"); }
void GameScene::OnGoldHide(Gold*) { NotBuiltYet("campaign coins"); }
void GameScene::OnClickGod() { NotBuiltYet("god mode"); }
void GameScene::EnterGod() { NotBuiltYet("god mode"); }
void GameScene::ExitGod() { NotBuiltYet("god mode"); }
void GameScene::ExitGod_Rskkkk() { NotBuiltYet("god mode"); }
void GameScene::BulletTime() { NotBuiltYet("bullet time"); }
void GameScene::SpeedTime() { NotBuiltYet("fast time"); }
void GameScene::OutSpeedTime() { NotBuiltYet("fast time"); }
