#include "app/common/AppMain.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/common/Display.h"
#include "app/common/QuitSignals.h"
#include "app/common/StoreNotice.h"
#include "app/common/StoreWait.h"
#include "app/common/ScriptActions.h"
#include "app/common/SlowestFrame.h"
#include "archive/GameArchives.h"
#include "engine/Engine.h"
#include "engine/core/SdlLibrary.h"
#include "engine/input/Input.h"
#include "engine/services/DataFolderLock.h"
#include "engine/services/LocalClock.h"
#include "framework/tables/StringTemplate.h"
#include "framework/ui/CustomButton.h"
#include "platform/GameApplication.h"

// Where an installed game keeps its data, from the executable's folder.
#ifndef GAME_INSTALLED_ASSETS
#define GAME_INSTALLED_ASSETS "../share/goldshot/assets"
#endif

namespace app {

Options ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 < argc) out = argv[++i];
            else o.errors.push_back(a + " needs a value");
        };
        if (a == "--headless") o.headless = true;
        else if (a == "--frames") {
            std::string v;
            if (i + 1 >= argc) {
                o.errors.push_back("--frames needs a value");
                continue;
            }
            v = argv[++i];
            int n = 0;
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
            if (ec != std::errc() || end != v.data() + v.size() || v.empty() || n < 0)
                o.errors.push_back("--frames needs a whole number of 0 or more, not '" + v + "'");
            else o.frames = n;
        } else if (a == "--screenshot") value(o.screenshot);
        else if (a == "--data") value(o.dataDir);
        else if (a == "--assets") value(o.assetsDir);
        else if (a == "--input") value(o.inputFile);
        else if (a == "--scene") value(o.scene);
        else if (a == "--help" || a == "-h") o.help = true;
        else o.errors.push_back("unknown flag " + a);
    }
    return o;
}

std::string HelpText(const std::string& program) {
    return "usage: " + program + " [flags]\n"
           "  --headless         run with no window and no sound device\n"
           "  --frames N         stop after N frames (headless frames are 1/60 s of game time)\n"
           "  --screenshot FILE  save the last frame as a PNG\n"
           "  --data DIR         the player's data folder (default $XDG_DATA_HOME/goldshot\n"
           "                     or ~/.local/share/goldshot)\n"
           "  --assets DIR       the game data folder (default: ./assets)\n"
           "  --input FILE       scripted presses, moves, releases and keys\n"
           "  --scene NAME       start in this scene instead of the first one\n"
           "  --help             this text\n";
}

std::string FindAssets(const std::string& flag, const char* argv0) {
    namespace fs = std::filesystem;
    if (!flag.empty()) return flag;
    std::error_code ec;
    auto holdsAssets = [&](const fs::path& dir) { return fs::is_regular_file(dir / "Game.json", ec); };
    if (holdsAssets("assets")) return "assets";
    fs::path exe = fs::weakly_canonical(fs::path(argv0), ec).parent_path();
    for (fs::path p = exe; !p.empty() && p != p.root_path(); p = p.parent_path())
        if (holdsAssets(p / "assets")) return (p / "assets").string();
    if (fs::path installed = (exe / GAME_INSTALLED_ASSETS).lexically_normal(); holdsAssets(installed))
        return installed.string();
#ifdef GAME_SOURCE_DIR
    return GAME_SOURCE_DIR "/assets";
#else
    return "assets";
#endif
}

// GOLDSHOT_GAME_CLOCK=1: the game's clock moves with game time, for scripted runs. Only with a
// data folder of the run's own (--data): a player's own progress never sees a clock that runs fast.
void ApplyGameClockSetting(const Options& o, const std::string& program) {
    const char* setting = std::getenv("GOLDSHOT_GAME_CLOCK");
    if (!setting || std::string(setting) != "1") return;
    if (o.dataDir.empty()) {
        engine::Log::Warning(program + ": GOLDSHOT_GAME_CLOCK is only for a data folder of its own (--data); the clock stays real");
        return;
    }
    engine::LocalClock::FollowGameTime();
    engine::Log::Info(program + ": the clock follows game time");
}

Hooks& hooks() {
    static Hooks h;
    return h;
}

int Main(int argc, char** argv, const std::string& program, bool editor) {
    using namespace engine;
    Options o = ParseOptions(argc, argv);
    if (o.help) {
        std::cout << HelpText(program);
        return 0;
    }
    if (!o.errors.empty()) {
        for (auto& e : o.errors) std::cerr << program << ": " << e << "\n";
        std::cerr << HelpText(program);
        return 2;
    }
    Application::SetHeadless(o.headless);
    if (!o.dataDir.empty()) Application::SetPersistentDataPath(o.dataDir);
    Resources::SetRoot(FindAssets(o.assetsDir, argv[0]));
    Log::Info(Str(program, ": assets at ", Resources::Root().string(), ", data at ",
                  Application::persistentDataPath().string(), o.headless ? ", headless" : ""));
    if (std::string why; !DataFolderLock::Take(Application::persistentDataPath(), why)) {
        // Two runs on one folder would each write what they remember over the other's progress.
        const std::string text = StringTemplate::TextOf("@1994");
        Log::Error(Str(program, ": the data folder ", Application::persistentDataPath().string(), " is in use (", why,
                       "); not starting: ", text));
        if (const sdl::Library* sdl = o.headless ? nullptr : sdl::Open())
            sdl->ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, program.c_str(), text.c_str(), nullptr);
        return 3;
    } else if (!why.empty()) {
        Log::Warning(Str(program, ": the data folder ", Application::persistentDataPath().string(), ": ", why));
    }
    // After the check above: the editor shows the game's texts in Chinese, but the folder-in-use
    // message is the program's own and reads as in the game, in the player's language.
    Application::SetIsEditor(editor);
    WatchQuitSignals(program);
    ShowStoreNoticeOnWriteFailure();

    // The window first; a store another program holds locked is then waited for on the wait
    // screen, in short tries, so the window draws and a quit is answered all along.
    StartDisplay(o, program);
    Log::Info(Str(program, ": reading the settings store in ", Application::persistentDataPath().string()));
    PlayerPrefs::OpenTrying(Application::persistentDataPath() / "prefs.sqlite", StoreWait::kTryWait);
    const bool storeRead = PlayerPrefs::IsRead();
    // The one-time wipe of an old store comes before anything of the run reads or writes it.
    if (storeRead) GameArchives::CleanStoreOnce();
    AddScriptActions();
    if (!o.inputFile.empty() && !Input::PlayScript(o.inputFile)) return 1;
    for (auto& h : hooks().beforeStart)
        if (!h(o)) return 1;

    std::string first = !o.scene.empty() ? o.scene : SceneManager::FirstSceneName();
    if (!SceneManager::SceneExists(first)) {
        Log::Error(Str("The start scene '", first, "' does not exist under ", Resources::Root().string()));
        return 1;
    }
    Engine& engine = Engine::Instance();
    // Buttons vibrate through the application object.
    CustomButton::Vibrate = [](CustomButton::Taptic t) {
        if (auto* application = GameApplication::Instance())
            application->TapticImpact(t == CustomButton::Taptic::Light ? QelApplication::TapticImpactType::Light
                                                                        : QelApplication::TapticImpactType::Medium);
    };
    ApplyGameClockSetting(o, program);
    if (storeRead) {
        SceneManager::LoadScene(first);
    } else {
        // Never played as a new player: the game waits for the player's own progress.
        StoreWait::onRead = [first] {
            GameArchives::CleanStoreOnce();
            SceneManager::LoadScene(first);
        };
        SceneManager::LoadScene(StoreWait::kScene);
    }
    WatchFrames();
    int frames = engine.Run(o.frames, !Application::isHeadless());
    StopWatchingFrames(program);
    for (auto& h : hooks().afterRun) h(o);
    bool saved = SaveScreenshot(o);
    engine.Quit();
    // Tear the scenes down while every service is still alive, so OnDestroy runs as on a
    // real quit; anything written there is saved too.
    engine.Reset();
    PlayerPrefs::Close();
    Log::Info(Str(program, ": stopped after ", frames, " frames"));
    if (!saved) return 1;
    return QuitSignal() ? 128 + QuitSignal() : 0;  // as a shell reports a run a signal ended
}

}  // namespace app
