#include "app/common/StoreWait.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/services/PlayerPrefs.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/tables/StringTemplate.h"

namespace app {

using namespace engine;

REGISTER_COMPONENT(StoreWait);

namespace {
constexpr auto kRetryEvery = std::chrono::milliseconds(500);
// Each try waits this long for a lock, so the screen keeps answering taps.
constexpr auto kTryWait = std::chrono::milliseconds(250);
}  // namespace

std::function<void()> StoreWait::onRead;

void StoreWait::Awake() {
    auto setText = [&](const char* path, const char* key) {
        SceneObject* o = gameObject().FindChild(path);
        if (auto* text = o ? o->GetComponent<Text>() : nullptr) text->SetText(StringTemplate::TextOf(key));
    };
    setText("tx_message", "@1992");
    setText("btn_quit/tx_quit", "@1993");
    SceneObject* quit = gameObject().FindChild("btn_quit");
    if (auto* button = quit ? quit->GetComponent<Button>() : nullptr)
        button->onClick.Add([] {
            Log::Info("The player quits before the settings store could be read; nothing is written");
            Application::Quit();
        });
    mNextTry = std::chrono::steady_clock::now() + kRetryEvery;
}

void StoreWait::Update() {
    if (mDone || std::chrono::steady_clock::now() < mNextTry) return;
    if (!PlayerPrefs::ReadAgain(kTryWait)) {
        mNextTry = std::chrono::steady_clock::now() + kRetryEvery;
        return;
    }
    mDone = true;
    if (onRead) onRead();
}

}  // namespace app
