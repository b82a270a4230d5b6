// SceneBase: the base of a playable scene's controller. When it wakes it raises ED_OnSceneAwake
// (the player archive sets itself up on it) and makes sure the run-long pool and timer services
// exist; each frame it ticks its scene-mode machine. A scene mode is a SceneModeProxy<Controller>
// on an object of its own:
//   AddSceneModeProxy<AimMode, GameScene>();   SwitchSceneMode<AimMode>();  // entered next frame
// Subclasses that override a lifecycle call call the base version.
#pragma once
#include <string>
#include <typeindex>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "framework/EventDelegates.h"
#include "framework/LiteFSM.h"

template <typename T>
class SceneModeProxy : public engine::Component {
public:
    T* Main() const { return mMain.get(); }
    void SetMain(T* main) { mMain = main; }
    bool IsRunning = false;

    virtual void Initialize() { IsRunning = false; }
    virtual void OnModeEnter(Qel::LiteFSMState*) { IsRunning = true; }
    virtual void OnModeUpdate(Qel::LiteFSMState*) {}
    virtual void OnModeExit(Qel::LiteFSMState*) { IsRunning = false; }

private:
    engine::Ref<T> mMain;
};

class SceneBase : public engine::Component {
public:
    // Raised first when a scene controller wakes; the player archive listens from the start.
    static ED_Void& ED_OnSceneAwake();

    void Awake() override;
    void Start() override {}
    void Update() override;
    void OnDestroy() override {}

    Qel::LiteFSM& sceneModeFSM() { return mSceneModeFSM; }

    // P derives SceneModeProxy<T>; T is this controller's class.
    template <typename P, typename T>
    P* AddSceneModeProxy() {
        auto* obj = engine::SceneObject::Create("SceneModeProxy");
        P* proxy = obj->AddComponent<P>();
        std::string name = proxy->TypeName();
        obj->name = name;
        mProxyNames[std::type_index(typeid(P))] = name;
        proxy->SetMain(static_cast<T*>(this));
        using Base = SceneModeProxy<T>;
        mSceneModeFSM.Add(name, Qel::LiteFSM::Callback(static_cast<Base*>(proxy), &Base::OnModeEnter),
                          Qel::LiteFSM::Callback(static_cast<Base*>(proxy), &Base::OnModeUpdate),
                          Qel::LiteFSM::Callback(static_cast<Base*>(proxy), &Base::OnModeExit));
        proxy->Initialize();
        return proxy;
    }

    template <typename P>
    void SwitchSceneMode() {
        auto it = mProxyNames.find(std::type_index(typeid(P)));
        if (it == mProxyNames.end()) {
            engine::Log::Warning("SceneBase: SwitchSceneMode to a mode that was never added");
            return;
        }
        mSceneModeFSM.SetNextState(it->second);
    }

protected:
    Qel::LiteFSM mSceneModeFSM;

private:
    std::unordered_map<std::type_index, std::string> mProxyNames;
};
