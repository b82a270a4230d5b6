/*
 * Keeps trying to read the settings store while its scene is up, then hands over to onRead, which
 * Main sets before it loads the scene. Awake fills in the texts and plans the first retry, Update
 * makes the tries, and Tell picks the message from the lock state.
 */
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
}  // namespace

std::function<void()> StoreWait::onRead;

void StoreWait::Awake() {
    if (SceneObject* o = gameObject().FindChild("btn_quit/tx_quit"))
        if (auto* text = o->GetComponent<Text>()) text->SetText(StringTemplate::TextOf("@1993"));
    Tell();
    SceneObject* quit = gameObject().FindChild("btn_quit");
    if (auto* button = quit ? quit->GetComponent<Button>() : nullptr)
        button->onClick.Add([] {
            Log::Info("The player quits before the settings store could be read; nothing is written");
            Application::Quit();
        });
    // Counted from the end of a try: if one waits its full 100 ms, the next starts about 600 ms
    // after it did.
    mNextTry = std::chrono::steady_clock::now() + kRetryEvery;
}

void StoreWait::Update() {
    if (mDone || std::chrono::steady_clock::now() < mNextTry) return;
    if (!PlayerPrefs::ReadAgain(kTryWait)) {
        mNextTry = std::chrono::steady_clock::now() + kRetryEvery;
        Tell();
        return;
    }
    // Set before the call, so an Update that still comes afterwards cannot start the game twice.
    mDone = true;
    if (onRead) onRead();
}

void StoreWait::Tell() {
    const int locked = PlayerPrefs::IsLocked() ? 1 : 0;
    // mTold begins at -1, which matches neither state, so the call from Awake gets through; later
    // ones do so only when the state flips.
    if (locked == mTold) return;
    mTold = locked;
    const std::string store = PlayerPrefs::FilePath().string();
    if (locked)
        Log::Info(Str("Settings store ", store, " is locked by another program; waiting for it on screen, trying again ",
                      "every ", kRetryEvery.count() / 1000.0, " s"));
    else
        Log::Error(Str("Settings store ", store, " cannot be read and no wait mends that; the player is told so ",
                       "and can quit"));
    SceneObject* o = gameObject().FindChild("tx_message");
    if (auto* text = o ? o->GetComponent<Text>() : nullptr) text->SetText(StringTemplate::TextOf(locked ? "@1992" : "@1995"));
}

}  // namespace app
