// Whole-editor runs: the editor executable headless with a scripted finger and keyboard.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/services/PlayerPrefs.h"
#include "gameplay/MapConfigFile.h"

namespace fs = std::filesystem;

namespace {

class EditorRun : public ::testing::Test {
protected:
    void SetUp() override {
        mData = fs::temp_directory_path() / ("editor_run_" + std::to_string(::getpid()));
        fs::remove_all(mData);
        fs::create_directories(mData);
    }
    void TearDown() override {
        engine::PlayerPrefs::Close();
        fs::remove_all(mData);
    }

    // Runs the editor in the data folder (where typed relative folders land) and returns its log.
    std::string Editor(int frames, const std::string& script, const std::string& extra = "") {
        std::string cmd = "cd '" + mData.string() + "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                          EDITOR_EXECUTABLE + "' --headless --frames " + std::to_string(frames) + " --data '" +
                          mData.string() + "' --assets '" + GAME_SOURCE_DIR + "/assets' --input '" + GAME_SOURCE_DIR +
                          "/tests/app/scripts/" + script + "' " + extra + " 2>&1";
        std::string log;
        if (FILE* p = ::popen(cmd.c_str(), "r")) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) log.append(buf, n);
            mStatus = ::pclose(p);
        }
        return log;
    }

    // Reads the store the run left behind.
    void OpenStore() { engine::PlayerPrefs::Open(mData / "prefs.sqlite"); }

    fs::path mData;
    int mStatus = -1;
};

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The last document the editor logged before `before` (GetJson logs each one it makes).
std::string LastLoggedMap(const std::string& log, const std::string& before) {
    const std::string mark = "EditMapEditor: {";
    const size_t at = log.rfind(mark, log.find(before));
    if (at == std::string::npos) return "";
    const size_t from = at + mark.size() - 1;
    return log.substr(from, log.find('\n', from) - from);
}

// Saves build/screenshots/editor_map1.png: map 1 in the editor with the boss's panel open.
TEST_F(EditorRun, MapOneGetsAMovingTargetAndABossWithTwoPieces) {
    const fs::path shot = fs::path(SCREENSHOT_DIR) / "editor_map1.png";
    fs::create_directories(shot.parent_path());
    fs::remove(shot);
    const std::string log = Editor(400, "editor_map1.txt", "--screenshot '" + shot.string() + "'");
    EXPECT_EQ(mStatus, 0) << log;
    EXPECT_TRUE(fs::is_directory(mData / "maps" / "MapConfig")) << log;
    for (const char* line : {"opened from MapData/MapConfig/Map_01", "added Edit_Target_1", "added Edit_Target_2",
                             "Edit_Target_2: 3 track points", "added Edit_Boss_3", "added Edit_Shield_4",
                             "added Edit_Shield_5"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find("added Edit_Shield_6"), std::string::npos) << log;
    ASSERT_TRUE(fs::exists(shot)) << log;
    EXPECT_GT(fs::file_size(shot), 10000u);
}

// Saves build/screenshots/editor_playtest_map1.png: the game on map 2 after the play-test won map 1.
TEST_F(EditorRun, MapOneEditedSavedAndWonInAPlayTest) {
    const fs::path shot = fs::path(SCREENSHOT_DIR) / "editor_playtest_map1.png";
    fs::create_directories(shot.parent_path());
    fs::remove(shot);
    const std::string log = Editor(1500, "editor_playtest_map1.txt", "--screenshot '" + shot.string() + "'");
    EXPECT_EQ(mStatus, 0) << log;

    // The map file is the editor's document, encrypted as the game reads it.
    const std::string file = ReadAll(mData / "maps" / "MapConfig" / "Map_01.json");
    const std::string saved = LastLoggedMap(log, "MapLis: play-test");
    ASSERT_FALSE(saved.empty()) << log;
    EXPECT_EQ(MapConfigFile::DecryptText(file), saved);
    const auto lines = MapConfigFile::ParseRoot(saved, "the saved map");
    ASSERT_TRUE(lines.has_value());
    int counted = 0;
    for (const auto& line : *lines) counted += MapConfigFile::MemberInt(line, "istarger", -1) == 1;
    EXPECT_EQ(counted, 3) << saved;

    // The thumbnail: a PNG of 512 x 512, 8-bit RGBA.
    const std::string png = ReadAll(mData / "maps" / "MapBrief" / "Map_01.png");
    ASSERT_GT(png.size(), 26u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    auto be32 = [&](size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), 512);
    EXPECT_EQ(be32(20), 512);
    EXPECT_EQ(png[24], 8);  // bits per channel
    EXPECT_EQ(png[25], 6);  // RGBA

    // The play-test: the saved map with its third target, won, then the next map as shipped.
    for (const char* line : {"MapLis: play-test of maps 1, 2, 3, 4, 5",
                             "map maps/MapConfig/Map_01.json built 3 objects, 3 counted targets", "levelend",
                             "map MapData/MapConfig/Map_02 built"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    OpenStore();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("GA-OverMap-1", 0), 1);
    ASSERT_TRUE(fs::exists(shot)) << log;
}

// Saves build/screenshots/editor_save_close_unwritable.png: the editor still open on map 1 with
// the reason the save failed.
TEST_F(EditorRun, SaveAndCloseIntoAFolderThatCannotBeWrittenKeepsTheEditorOpen) {
    fs::create_directories(mData / "maps" / "MapConfig" / "Map_01.json.tmp");  // the map's file cannot be written
    const fs::path shot = fs::path(SCREENSHOT_DIR) / "editor_save_close_unwritable.png";
    fs::create_directories(shot.parent_path());
    fs::remove(shot);
    const std::string log = Editor(400, "editor_save_close_unwritable.txt", "--screenshot '" + shot.string() + "'");
    EXPECT_EQ(mStatus, 0) << log;
    for (const char* line : {"added Edit_Target_2", "map not saved: cannot write"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find("EditMapEditor: Map_01 closed"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(mData / "maps" / "MapConfig" / "Map_01.json"));
    ASSERT_TRUE(fs::exists(shot)) << log;
}

// Saves build/screenshots/editor_damaged_map.png: the shipped map 1 open in place of a saved
// file cut short, after a save that kept the damaged file.
TEST_F(EditorRun, ADamagedSavedMapIsToldAndLeftOnDisk) {
    const fs::path file = mData / "maps" / "MapConfig" / "Map_01.json";
    fs::create_directories(file.parent_path());
    MapConfigFile::MapDocument doc;
    doc.objects.resize(3);
    std::string error;
    ASSERT_TRUE(MapConfigFile::WriteFile(file, doc, error)) << error;
    const std::string whole = ReadAll(file);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() / 2);
    const std::string damaged = ReadAll(file);
    const fs::path shot = fs::path(SCREENSHOT_DIR) / "editor_damaged_map.png";
    fs::create_directories(shot.parent_path());
    fs::remove(shot);
    const std::string log = Editor(300, "editor_damaged_map.txt", "--screenshot '" + shot.string() + "'");
    EXPECT_EQ(mStatus, 0) << log;
    for (const char* line : {"Map_01.json does not decrypt", "the shipped map is open in its place"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(ReadAll(file), damaged) << "the damaged file is left as it was";
    ASSERT_TRUE(fs::exists(shot)) << log;
}

// Saves build/screenshots/editor_shield_retyped.png: a boss whose shield level 1 was typed over
// 3, with 310 refused.
TEST_F(EditorRun, AShieldLevelTypedOverAnOldOneReplacesItAndOnePastTheRangeIsRefused) {
    const fs::path shot = fs::path(SCREENSHOT_DIR) / "editor_shield_retyped.png";
    fs::create_directories(shot.parent_path());
    fs::remove(shot);
    const std::string log = Editor(400, "editor_shield_retyped.txt", "--screenshot '" + shot.string() + "'");
    EXPECT_EQ(mStatus, 0) << log;
    for (const char* line : {"added Edit_Boss_2", "added Edit_Shield_5", "Shield level 310 refused: 0 to 5"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find("added Edit_Shield_6"), std::string::npos) << "3, then 1: never 31 pieces\n" << log;
    ASSERT_TRUE(fs::exists(shot)) << log;
}

// Saves build/screenshots/editor_folder_in_map_place.png: map 1 opened over a folder where its
// saved file should be, with the file and the reason on screen and the shipped map open.
TEST_F(EditorRun, AFolderInTheSavedMapsPlaceIsNamedAndTheShippedMapOpens) {
    fs::create_directories(mData / "maps" / "MapConfig" / "Map_01.json");
    const fs::path shot = fs::path(SCREENSHOT_DIR) / "editor_folder_in_map_place.png";
    fs::create_directories(shot.parent_path());
    fs::remove(shot);
    const std::string log = Editor(200, "editor_folder_in_map_place.txt", "--screenshot '" + shot.string() + "'");
    EXPECT_EQ(mStatus, 0) << log;
    for (const char* line : {"Map_01.json cannot be read (it is a folder)", "the shipped map is open in its place",
                             "added Edit_Target_1"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find("Exception"), std::string::npos) << log;
    EXPECT_TRUE(fs::is_directory(mData / "maps" / "MapConfig" / "Map_01.json"));
    ASSERT_TRUE(fs::exists(shot)) << log;
}

// Saves build/screenshots/editor_playtest_folder_in_map_place.png: the game on map 2 after the
// play-test skipped map 1, whose saved file is a folder.
TEST_F(EditorRun, APlayTestSkipsAMapWithAFolderInItsFilesPlace) {
    const fs::path folder = mData / "maps" / "MapConfig" / "Map_01.json";
    fs::create_directories(folder);
    const fs::path shot = fs::path(SCREENSHOT_DIR) / "editor_playtest_folder_in_map_place.png";
    fs::create_directories(shot.parent_path());
    fs::remove(shot);
    const std::string log = Editor(500, "editor_playtest_folder_in_map_place.txt", "--screenshot '" + shot.string() + "'");
    EXPECT_EQ(mStatus, 0) << log;
    const std::string unread = folder.lexically_relative(mData).string() + " cannot be read: it is a folder";
    for (const std::string& line : std::vector<std::string>{"MapLis: play-test of maps 1, 2, 3, 4, 5", unread,
                                                             "map row 1 cannot be played", "map MapData/MapConfig/Map_02 built"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find("map MapData/MapConfig/Map_01 built"), std::string::npos) << "the shipped map does not stand in";
    EXPECT_EQ(log.find("Exception"), std::string::npos) << log;
    ASSERT_TRUE(fs::exists(shot)) << log;
}

// Saves build/screenshots/editor_thumbnail_unwritable.png: the map list after "Save and close",
// saying the map was saved and its thumbnail not.
TEST_F(EditorRun, AThumbnailThatCannotBeWrittenLeavesTheMapSavedAndSaveAndCloseCloses) {
    fs::create_directories(mData / "maps" / "MapBrief" / "Map_01.png.tmp");  // the thumbnail cannot be written
    const fs::path shot = fs::path(SCREENSHOT_DIR) / "editor_thumbnail_unwritable.png";
    fs::create_directories(shot.parent_path());
    fs::remove(shot);
    const std::string log = Editor(400, "editor_thumbnail_unwritable.txt", "--screenshot '" + shot.string() + "'");
    EXPECT_EQ(mStatus, 0) << log;
    for (const char* line : {"added Edit_Target_2", "Saved Map_01; thumbnail not written: cannot write", "EditMapEditor: Map_01 closed"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    const std::string saved = LastLoggedMap(log, "Map_01 closed");
    EXPECT_EQ(MapConfigFile::DecryptText(ReadAll(mData / "maps" / "MapConfig" / "Map_01.json")), saved);
    EXPECT_FALSE(fs::exists(mData / "maps" / "MapBrief" / "Map_01.png"));
    ASSERT_TRUE(fs::exists(shot)) << log;
}

// Saves build/screenshots/editor_reopened_map.png: map 1 reopened with a target and a brick added
// apart from the brick saved before.
TEST_F(EditorRun, TwoObjectsAddedToAReopenedMapAreSavedApart) {
    const fs::path shot = fs::path(SCREENSHOT_DIR) / "editor_reopened_map.png";
    fs::create_directories(shot.parent_path());
    fs::remove(shot);
    const std::string log = Editor(540, "editor_reopened_map.txt", "--screenshot '" + shot.string() + "'");
    EXPECT_EQ(mStatus, 0) << log;
    for (const char* line : {"added Edit_Obstacle_2", "opened from maps/MapConfig/Map_01.json", "added Edit_Target_3",
                             "added Edit_Obstacle_4"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    const auto lines = MapConfigFile::ParseRoot(MapConfigFile::DecryptText(ReadAll(mData / "maps" / "MapConfig" / "Map_01.json")), "map 1");
    ASSERT_TRUE(lines.has_value());
    std::vector<std::string> places;
    for (const auto& line : *lines)
        if (line.contains("linepos")) places.push_back(MapConfigFile::MemberText(line, "linepos", ""));
    ASSERT_EQ(places.size(), 5u) << "the shipped two, the brick saved first and the two added after";
    for (size_t i = 0; i < places.size(); ++i)
        for (size_t j = 0; j < i; ++j) EXPECT_NE(places[i], places[j]) << i << " on " << j;
    ASSERT_TRUE(fs::exists(shot)) << log;
}

// Saves build/screenshots/editor_refused_movetype.png: a target's panel refusing a movement type
// of 2.5, with the type that holds in its field.
TEST_F(EditorRun, ARefusedMovementTypeIsSaidOnThePanel) {
    const fs::path shot = fs::path(SCREENSHOT_DIR) / "editor_refused_movetype.png";
    fs::create_directories(shot.parent_path());
    fs::remove(shot);
    const std::string log = Editor(260, "editor_refused_movetype.txt", "--screenshot '" + shot.string() + "'");
    EXPECT_EQ(mStatus, 0) << log;
    for (const char* line : {"added Edit_Target_2", "movement type 2.5 is not a whole number; kept 0"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    ASSERT_TRUE(fs::exists(shot)) << log;
}

}  // namespace
