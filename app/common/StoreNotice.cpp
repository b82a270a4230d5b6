/*
 * Turns trouble reported by the settings store into a toast. The store's handlers only note which
 * string is due; the system's BeginFrame shows it in the first frame that finds the toast's parent
 * object, so a report made before any scene is loaded is kept until then.
 */
#include "app/common/StoreNotice.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/services/PlayerPrefs.h"
#include "framework/tables/StringTemplate.h"
#include "panels/PopupTipsPanel.h"

namespace app {
namespace {

constexpr const char* kWriteFailedKey = "@1990";
constexpr const char* kMovedAsideKey = "@1991";

class StoreNoticeSystem : public engine::EngineSystem {
public:
    // One slot, null when nothing is due: a second report before the first is shown replaces it.
    const char* pending = nullptr;  // the string to show
    const char* SystemName() const override { return "StoreNotice"; }
    void BeginFrame() override {
        if (!pending || !engine::SceneObject::Find("Canvas/TipsParent")) return;
        const char* key = pending;
        // Cleared before the lookup, so a missing string is warned about once and not in every
        // frame.
        pending = nullptr;
        const StringTemplate* row = StringTemplate::Tem(key);
        if (!row) {
            engine::Log::Warning(engine::Str("StoreNotice: no string ", key, "; no notice shown"));
            return;
        }
        engine::Log::Info("Notice: " + row->text);
        PopupTipsPanel::PopupTips(row->text);
    }
};

}  // namespace

void ShowStoreNoticeOnWriteFailure() {
    // Static, as the engine and both handlers go on using it after this function returns.
    static StoreNoticeSystem system;
    engine::Engine::Instance().AddSystem(&system);
    engine::PlayerPrefs::SetWriteFailureHandler([] { system.pending = kWriteFailedKey; });
    // A fresh store in place of a damaged one is told once the first screen is up.
    engine::PlayerPrefs::SetMovedAsideHandler([] { system.pending = kMovedAsideKey; });
}

}  // namespace app
