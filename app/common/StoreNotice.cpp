#include "app/common/StoreNotice.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/services/PlayerPrefs.h"
#include "framework/tables/StringTemplate.h"
#include "panels/PopupTipsPanel.h"

namespace app {
namespace {

constexpr const char* kNoticeKey = "@1990";

class StoreNoticeSystem : public engine::EngineSystem {
public:
    bool pending = false;
    const char* SystemName() const override { return "StoreNotice"; }
    void BeginFrame() override {
        if (!pending || !engine::SceneObject::Find("Canvas/TipsParent")) return;
        pending = false;
        const StringTemplate* row = StringTemplate::Tem(kNoticeKey);
        if (!row) {
            engine::Log::Warning(engine::Str("StoreNotice: no string ", kNoticeKey, "; no notice shown"));
            return;
        }
        engine::Log::Info("Notice: " + row->text);
        PopupTipsPanel::PopupTips(row->text);
    }
};

}  // namespace

void ShowStoreNoticeOnWriteFailure() {
    static StoreNoticeSystem system;
    engine::Engine::Instance().AddSystem(&system);
    engine::PlayerPrefs::SetWriteFailureHandler([] { system.pending = true; });
}

}  // namespace app
