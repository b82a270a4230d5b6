/*
 * Raises the awake event before touching the two singletons, so its listeners run first and may
 * themselves be what creates either service.
 */
#include "framework/SceneBase.h"

#include "engine/core/Time.h"
#include "framework/PoolManager.h"
#include "framework/TimerManager.h"

using namespace engine;

ED_Void& SceneBase::ED_OnSceneAwake() {
    static ED_Void event;
    return event;
}

void SceneBase::Awake() {
    ED_OnSceneAwake()();
    if (PoolManager::Instance()) Log::Info("PoolManager");
    if (TimerManager::Instance()) Log::Info("TimerManager");
}

void SceneBase::Update() { mSceneModeFSM.Update(Time::deltaTime()); }
