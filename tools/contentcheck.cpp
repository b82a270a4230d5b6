// contentcheck: the content check from the command line (the ctest cases run the same one).
//   contentcheck [--assets DIR] [--gun KEY] [NAME...]
// NAME is a map file (Map_13, Hell_02) or a gun key (1007); with none, every shipped map and every
// gun. `--gun KEY` plays the maps with that gun (the first gun, 1001, by default). Prints a line
// per fault of a failing map or gun and a summary; exits 1 when any fails.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "framework/tables/ConfigManager.h"
#include "framework/tables/SkinTemplate.h"
#include "platform/GameApplication.h"
#include "tools/content/ContentRuns.h"

namespace fs = std::filesystem;
using namespace content_check;

namespace {

// A fresh engine over `assets`, a data folder and store of its own, the tables and the
// application, for one map or gun; all undone when it goes.
class Session {
public:
    Session(const fs::path& assets, const fs::path& scratch) : mScratch(scratch) {
        fs::create_directories(mScratch / "data");
        engine::Engine::Instance().Reset();
        engine::Resources::SetRoot(assets);
        engine::Application::SetPersistentDataPath(mScratch / "data");
        engine::Application::SetHeadless(true);
        engine::PlayerPrefs::Open(mScratch / "data" / "prefs.sqlite");
        ConfigManager::Initialize();
        GameApplication::StartupScene = "";
        GameApplication::Instance();
    }
    ~Session() {
        ConfigManager::Reset();
        engine::Engine::Instance().Reset();
        engine::PlayerPrefs::Close();
        engine::Time::SetTimeScale(1.0f);
        std::error_code ec;
        fs::remove_all(mScratch, ec);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

private:
    fs::path mScratch;
};

int Usage() {
    std::cerr << "usage: contentcheck [--assets DIR] [--gun KEY] [Map_NN|Hell_NN|GUN_KEY...]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::Log::SetEcho(std::getenv("GAME_TOOL_LOG") != nullptr);
    fs::path assets = fs::path(GAME_SOURCE_DIR) / "assets";
    std::string gun = "1001";
    std::vector<MapCase> maps;
    std::vector<std::string> guns;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        MapCase m;
        if (a == "--assets" && i + 1 < argc) assets = argv[++i];
        else if (a == "--gun" && i + 1 < argc) gun = argv[++i];
        else if (ParseMap(a, m)) maps.push_back(m);
        else if (!a.empty() && a.find_first_not_of("0123456789") == std::string::npos) guns.push_back(a);
        else return Usage();
    }
    if (maps.empty() && guns.empty()) maps = AllMaps(), guns = AllGuns();
    if (!fs::exists(assets / "Game.json")) {
        std::cerr << "contentcheck: no game data in " << assets.string() << "\n";
        return 1;
    }

    const fs::path scratch = fs::temp_directory_path() / ("contentcheck-" + std::to_string(std::random_device{}()));
    int passed = 0, failed = 0;
    auto report = [&](const std::string& what, const std::vector<std::string>& faults) {
        for (const std::string& fault : faults) std::cout << what << ": " << fault << "\n";
        (faults.empty() ? passed : failed) += 1;
    };
    for (const MapCase& m : maps) {
        Session session(assets, scratch);
        if (!SkinTemplate::Tem(gun)) {
            std::cerr << "contentcheck: no gun row " << gun << "\n";
            return 1;
        }
        report(m.File(), CheckMap(m, gun));
    }
    for (const std::string& key : guns) {
        Session session(assets, scratch);
        report("gun " + key, CheckGun(key, scratch));
    }
    std::cout << "content check: " << passed << " passed, " << failed << " failed\n";
    return failed == 0 ? 0 : 1;
}
