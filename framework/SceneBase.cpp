#include "framework/SceneBase.h"

#include "archive/GameArchives.h"
#include "engine/core/Time.h"
#include "framework/PoolManager.h"
#include "framework/TimerManager.h"

using namespace engine;

void SceneBase::Awake() {
    GameArchives::Init();
    if (PoolManager::Instance()) Log::Info("PoolManager");
    if (TimerManager::Instance()) Log::Info("TimerManager");
}

void SceneBase::Update() { mSceneModeFSM.Update(Time::deltaTime()); }
