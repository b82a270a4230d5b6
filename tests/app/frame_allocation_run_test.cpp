// The real game played by a scripted finger allocates nothing in a steady frame: the home screen
// waiting for its tap, the first press of map 1 (its level display built while the scene
// loaded), aiming (a press and a drag, held), firing (the release and the bullet's flight, also
// of a bullet fired for the first time), the first hits' coins, effects and sounds (made while
// the scene loaded), a target breaking into pieces, also the first, the frames between two maps
// and after the next one has settled, the next map's first press, Hell mode's levels and the
// moves between them, and the parking lobby with free places and with a full board, its income
// ticking, and Bounty mode's sweep once its objects' spares have formed, its carnival and its
// result. Each path is played once, or made ready while the scene loaded, before it is
// measured, so the pools and the lists kept across frames have reached their size; the lobby's
// first uses (a drag, a merge's end, its dialogs, a gift box) are measured the first time, the
// lobby's load having made their room. The store's commits count like any other code (SQLite has
// memory of its own). A map tried again takes its objects from the pool: they start with fewer
// than 100 heap calls in all.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/common/ScriptActions.h"
#include "archive/GameArchives.h"
#include "bench/support/SceneRun.h"
#include "engine/core/AddressSanitizer.h"
#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "engine/services/PlayerPrefs.h"

namespace {

using namespace engine;

// Under AddressSanitizer its own allocator answers malloc, and the counter may miss calls.
constexpr bool kCounted = !kAddressSanitizer;

// The game as the executable starts it (its first scene, then the application object taking it
// to the game scene), headless, in a data folder of its own whose store starts with `store`, with
// `script` as its finger.
class ScriptedGame {
public:
    ScriptedGame(const std::vector<std::pair<const char*, int>>& store, const std::string& script,
                 const std::vector<std::pair<const char*, const char*>>& texts = {})
        : mData(std::filesystem::temp_directory_path() / ("goldshot-scripted-" + std::to_string(std::random_device()()))) {
        Engine::Instance().Reset();
        Log::SetEcho(false);
        Resources::SetRoot(GAME_SOURCE_DIR "/assets");
        Application::SetPersistentDataPath(mData);
        Application::SetHeadless(true);
        PlayerPrefs::Open(mData / "prefs.sqlite");
        for (const auto& [key, value] : store) PlayerPrefs::SetInt(key, value);
        for (const auto& [key, value] : texts) PlayerPrefs::SetString(key, value);
        GameArchives::CleanStoreOnce();
        app::AddScriptActions();
        mOk = Input::PlayScriptText(script, "frame test") && SceneManager::SceneExists(SceneManager::FirstSceneName());
        if (mOk) SceneManager::LoadScene(SceneManager::FirstSceneName());
    }
    ~ScriptedGame() {
        Engine::Instance().Reset();
        Input::Clear();
        PlayerPrefs::Close();
        Time::SetTimeScale(1.0f);
        std::error_code ec;
        std::filesystem::remove_all(mData, ec);
    }
    ScriptedGame(const ScriptedGame&) = delete;
    ScriptedGame& operator=(const ScriptedGame&) = delete;

    bool ok() const { return mOk; }
    double seconds() const { return mFrames / 60.0; }
    void Frame() {
        Engine::Instance().Tick(1.0 / 60.0);
        ++mFrames;
    }

private:
    std::filesystem::path mData;
    bool mOk = false;
    int mFrames = 0;
};

// A measured stretch of a run, in seconds since it started. A steady one makes no heap call; a
// map's rebuild (`rebuild`) makes fewer than kRebuildHeapCalls in all, SQLite's included.
struct Stretch {
    const char* what;
    double from, to;
    bool rebuild = false;
};
constexpr long kRebuildHeapCalls = 100;

struct RunCase {
    const char* what;
    std::vector<std::pair<const char*, int>> store;
    const char* script;
    std::vector<Stretch> measured;  // in order
    std::vector<std::pair<const char*, const char*>> texts = {};  // text keys of the store
};

void PrintTo(const RunCase& c, std::ostream* out) { *out << c.what; }

class ScriptedFrameAllocations : public ::testing::TestWithParam<RunCase> {};

TEST_P(ScriptedFrameAllocations, SteadyFramesAllocateNothing) {
    const RunCase& c = GetParam();
    ScriptedGame game(c.store, c.script, c.texts);
    ASSERT_TRUE(game.ok());
    for (const Stretch& s : c.measured) {
        while (game.seconds() < s.from) game.Frame();
        bench_support::FrameRecord record(static_cast<size_t>((s.to - s.from) * 60) + 1);
        while (game.seconds() < s.to) record.Measure([&] { game.Frame(); });
        if (!kCounted) continue;
        if (s.rebuild) {
            const long calls = std::lround(record.allocationsPerFrame() * static_cast<double>(record.frames()));
            EXPECT_LT(calls, kRebuildHeapCalls) << s.what << ": " << calls << " heap calls, up to "
                                                << record.mostAllocationsInAFrame() << " in one frame";
            continue;
        }
        EXPECT_EQ(record.framesThatAllocated(), 0)
            << s.what << ": " << record.allocationsPerFrame() << " heap calls a frame, up to "
            << record.mostAllocationsInAFrame()
            << " in one; in a debugger, alloc_count::AllocatedInWindow stops at each";
    }
}

// Campaign map 1 from a fresh start: a tap starts it, an aimed shot breaks each target and map 2
// follows by itself (built at about 15.4 s; its first press, at 24 s, starts it and opens again
// the level display kept from map 1). There a shot between the targets onto the backdrop, then
// the same shot again.
const char* kCampaign = R"(
0.0  seed 1
2.0  tap  270 240
3.0  down 270 240
3.2  move 245 268
3.4  move 220 297
5.0  up   220 297
9.0  down 270 240
9.2  move 298 270
9.4  move 326 300
11.0 up   326 300
24.0 down 270 240
24.2 move 270 255
24.4 move 270 270
26.0 up   270 270
30.0 down 270 240
30.2 move 270 255
30.4 move 270 270
32.0 up   270 270
)";

// Campaign level 6 opens the parking lobby: its hint, two guns bought and merged into one, the
// first lobby level's gifts and a third place, the new gun claimed; the first uses between those
// taps (the first drag, the merge's end, the dialogs the board opens and closes by itself, the
// first gift box) are measured too. Then the board has free places until gift boxes arrive by
// themselves and fill it.
const char* kLobby = R"(
0.0  seed 1
2.0  tap  270 440
3.0  tap  270 165
3.6  tap  270 165
4.5  down 215 610
4.6  move 190 611
4.7  move 150 611
4.8  move 112 610
5.0  up   106 610
6.5  tapon LevelUpBonus/Btn_free
8.5  tapon NewWeapon/btn_close
)";

// Hell mode from the parking lobby's Hell button (a store at campaign level 50): three levels
// won by aimed shots, the second's targets moving on their tracks.
const char* kHell = R"(
0.0   seed 1
3.0   tap  430 60
6.0   tap  270 240
8.0   down 270 240
8.2   move 245 268
8.4   move 220 297
10.0  up   220 297
11.0  down 270 240
11.2  move 298 270
11.4  move 326 300
13.0  up   326 300
18.0  down 270 240
18.2  move 245 268
18.4  move 220 297
20.0  up   220 297
21.0  down 270 240
21.2  move 298 270
21.4  move 326 300
23.0  up   326 300
29.0  down 270 240
29.2  move 245 268
29.4  move 220 297
31.0  up   220 297
32.0  down 270 240
32.2  move 298 270
32.4  move 326 300
34.0  up   326 300
)";

std::string ReadScript(const char* name) {
    std::ifstream in(std::filesystem::path(GAME_SOURCE_DIR "/tests/app/scripts") / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Bounty mode from the lobby with a minigun in hand, the round swept row by row to its target,
// the carnival's pigs shot down and the result shown (tests/app/scripts/bounty_win.txt). Its
// objects broken or across the screen rest among their kind's spares and come back as new;
// until each kind has enough of them (about 14.2 s here) a spawn may still build one.
const std::string kBountyWin = ReadScript("bounty_win.txt");

// Campaign map 1 lost and tried again (tests/app/scripts/lose_retry_map1.txt): the same map is
// built again from its own objects.
const std::string kRetry = ReadScript("lose_retry_map1.txt");

const RunCase kRuns[] = {
    {"campaign",
     {},
     kCampaign,
     {{"the home screen, waiting for the first tap", 1.0, 1.98},
      {"map 1's first press: the level starting, its display opening", 1.98, 2.0},
      {"map 1's first shot fired", 2.0, 2.02},
      {"map 1's first shot landing: its hit effect's first timed return, the bullet's first pairs", 2.02, 2.26},
      {"map 1's home screen destroyed after its fade", 2.26, 2.27},
      {"map 1's first shot landing, the next shot aimed", 2.3, 4.9},
      {"map 1's second shot, fired while the first bullet rests (a second bullet, made ready while the scene loaded), "
       "and the first game's hint ended in the store",
       4.9, 5.03},
      {"map 1's first centre hit: its coins thrown, the combo counter counting", 5.04, 5.06},
      {"map 1's first target breaking: its pieces joining the world and touching", 5.06, 5.2},
      {"map 1's first hit: its coins landing with their score marks, the next shot aimed", 5.2, 10.9},
      {"map 1's second hit, a perfect one, and bullet time", 11.04, 11.06},
      {"map 1's second target breaking: its pieces joining the world and falling", 11.06, 13.3},
      {"the level's won: its records written", 13.3, 14.0},
      {"the level's end, before map 2", 14.0, 15.4},
      {"map 2 built, before its first press", 16.0, 23.9},
      {"map 2's first press, its HUD fading in", 23.9, 26.0},
      {"map 2's shot onto the backdrop", 26.0, 30.0},
      {"aiming", 30.0, 32.0},
      {"firing", 32.0, 36.0}}},
    {"retry",
     {},
     kRetry.c_str(),
     {// Not measured: the try-again tap's frame, which makes the home screen and the aiming layer
      // anew and builds the map (its heap calls: tests/gameplay/scene_rebuild_test.cpp).
      {"map 1's objects starting again, with their models from the pool", 9.02, 10.0, true},
      {"map 1 again, before its first press", 10.0, 12.0}}},
    {"hell",
     {{GameArchives::kCleanKey, 1}, {"GA-LevelIndex", 50}, {"GA-FirstPlayGame", 1}, {"GA-UnlockParkingController", 1}},
     kHell,
     {{"the lobby, before its Hell button", 2.2, 2.95},
      {"Hell's first level up, before its first press", 3.2, 5.9},
      {"Hell's first level: its first press", 5.9, 6.1},
      {"Hell's first level: aimed shots, hits and breaks", 6.1, 13.0},
      {"Hell's first level won: its records written, the camera moving on", 13.0, 17.5},
      // Not measured between: the next level built.
      {"Hell's second level: aimed shots, hits, moving targets' stops", 18.0, 23.0},
      {"Hell's second level won, the camera moving on", 23.0, 28.0},
      {"Hell's third level", 28.5, 34.0}}},
    {"lobby",
     {{GameArchives::kCleanKey, 1}, {"GA-LevelIndex", 6}, {"GA-FirstPlayGame", 1}},
     kLobby,
     {{"the lobby's hint shown", 2.1, 2.9},
      {"the first buy: the store's first writes of its keys", 2.9, 3.5},
      {"the second buy, likewise", 3.55, 4.2},
      {"the first drag: the gun picked up and following the finger", 4.3, 4.95},
      {"the merge: its once-ever analytics events and its first store writes", 4.98, 5.0},
      {"the merge playing out: the merged gun's new look, the income's first tick", 5.05, 6.45},
      {"the level bonus's gifts taken", 6.5, 6.51},
      {"the level bonus closing, the new gun's dialog opening for the first time", 6.52, 8.45},
      {"the new gun claimed", 8.5, 8.51},
      {"the new gun's dialog closing, the gun chosen", 8.52, 8.84},
      {"the first gift box arriving", 8.85, 9.5},
      {"free places, income ticking", 9.5, 13.0},
      {"gift boxes arriving and opening", 13.0, 20.0},
      {"a full board, income ticking", 20.0, 60.0}}},
    {"bounty",
     {{GameArchives::kCleanKey, 1}, {"GA-LevelIndex", 12}, {"GA-FirstPlayGame", 1}, {"GA-UnlockParkingController", 1}},
     kBountyWin.c_str(),
     {// Not measured before: the count-in, the first spawns building their objects, the first
      // hits' effects and the bullets' pool growing under the held trigger.
      {"the sweep, every kind's spares formed: objects taken again, crossing, broken and resting", 14.25, 15.95},
      // Not measured between: the carnival's start, its gun, its first hits' effects and coins.
      {"the carnival: the pigs flying and hit", 25.0, 35.2},
      {"the round won: its result shown", 35.8, 60.0}},
     {{"GA-PlayerModel", "1005"}}},
};
INSTANTIATE_TEST_SUITE_P(Scripts, ScriptedFrameAllocations, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
