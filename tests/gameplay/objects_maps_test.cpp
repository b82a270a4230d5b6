// The map files of the campaign and of Hell mode: every map row names a file that decrypts and
// parses, each file is what its readable source compiles to, and every map can be won: the
// shots it needs (each counted target, and for a shielded boss each unlock piece and the
// shield) are fewer than its bullets, or it is a golden-pig map with pigs to shoot; every
// moving line can move.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "engine/core/JsonParse.h"
#include "framework/tables/HellModeTemplate.h"
#include "framework/tables/MapTemplate.h"
#include "gameplay/MapConfigFile.h"
#include "support/EngineTest.h"

namespace fs = std::filesystem;
namespace map = MapConfigFile;

namespace {

fs::path MapFile(const std::string& folder, const std::string& name) {
    return testing_support::AssetsDir() / folder / "MapConfig" / (name + ".txt");
}

// What a map asks of the player: shots at its targets and pieces, or its golden pigs.
struct MapNeeds {
    int shots = 0;
    bool pigs = false;
};

// A moving line reads its track and has a speed; a decoy track's model has the look to copy.
void ExpectCanMove(const map::MapLine& line, const std::string& where) {
    if (line.movetype == 0 || line.movetype == 7) return;
    EXPECT_GE(line.movetype, 1) << where;
    EXPECT_LE(line.movetype, 6) << where;
    EXPECT_GT(line.speed, 0) << where;
    EXPECT_FALSE(line.vec.empty()) << where;
    if (line.movetype >= 2 && line.movetype <= 4) {
        EXPECT_GE(line.vec.size(), 2u) << where;
    }
    if (line.movetype == 3) {
        EXPECT_EQ(line.name, map::kBoss) << where << ": decoys copy a boss's look";
        EXPECT_EQ(line.objname, "boss01S") << where;
    }
}

MapNeeds ReadNeeds(const std::string& folder, const std::string& name) {
    MapNeeds needs;
    std::string plain = map::DecryptText(testing_support::ReadFile(MapFile(folder, name)));
    EXPECT_FALSE(plain.empty()) << name << " is missing or does not decrypt";
    auto root = map::ParseRoot(plain, name);
    if (!root) {
        ADD_FAILURE() << name << " does not parse";
        return needs;
    }
    std::string why;
    const auto general = engine::ParseOrderedJson(plain, why);
    EXPECT_TRUE(general && general->contains("root") && general->at("root").dump() == root->dump())
        << name << " reads as the general JSON reader reads it";
    const map::MapDocument doc = map::ReadDocument(*root);
    if (doc.guide) {
        EXPECT_GT(doc.one, 0) << name << ": a pig map with pigs";
        EXPECT_GT(doc.two, 0) << name << ": pigs that a hit can kill";
        needs.pigs = true;
    }
    for (const auto& line : doc.objects) {
        ExpectCanMove(line, name + " " + line.objname);
        if (line.istarger != 1 || line.name == map::kObstacle || line.name == map::kPitfall) continue;
        needs.shots += 1;
        if (line.name == map::kBoss && line.shieldlevel >= 0) {
            needs.shots += static_cast<int>(line.unlock.size()) + 1;
            for (const auto& piece : line.unlock) ExpectCanMove(piece, name + " unlock piece");
        }
    }
    EXPECT_TRUE(needs.pigs || needs.shots > 0) << name << ": nothing to win it by";
    return needs;
}

// Every row of a map table names a winnable file; a pig map has no magazine to count.
// Gives the rows read.
template <typename Table>
int CheckRowsNameWinnableFiles(const std::string& folder) {
    std::map<std::string, MapNeeds> read;  // per file, read once
    int rows = 0;
    for (const Table* row : Table::Dic()) {
        if (row->IsNull) continue;
        ++rows;
        EXPECT_TRUE(map::IsPlainName(row->MapConfigName)) << row->key;
        auto it = read.find(row->MapConfigName);
        if (it == read.end()) it = read.emplace(row->MapConfigName, ReadNeeds(folder, row->MapConfigName)).first;
        if (it->second.pigs) continue;
        EXPECT_LT(it->second.shots, row->BulletCount) << "row " << row->key << " (" << row->MapConfigName << ")";
    }
    return rows;
}

void CheckFilesMatchSources(const std::string& sourcesName, const std::string& folder) {
    fs::path sources = testing_support::SourceDir() / "tools" / "maps" / sourcesName;
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(sources)) {
        if (entry.path().extension() != ".json") continue;
        ++seen;
        std::vector<std::string> errors;
        map::MapDocument doc = map::FromSource(nlohmann::json::parse(testing_support::ReadFile(entry.path())), errors);
        EXPECT_TRUE(errors.empty()) << entry.path() << ": " << (errors.empty() ? "" : errors[0]);
        std::string name = entry.path().stem().string();
        EXPECT_EQ(map::DecryptText(testing_support::ReadFile(MapFile(folder, name))), map::ToPlainJson(doc))
            << name << ": run tools/mapc on tools/maps/" << sourcesName;
    }
    EXPECT_GT(seen, 0);
}

class ObjMapsTest : public testing_support::EngineTest {};

TEST_F(ObjMapsTest, EveryMapRowNamesAWinnableFile) {
    EXPECT_GE(CheckRowsNameWinnableFiles<MapTemplate>("MapData"), 100);
    EXPECT_GE(CheckRowsNameWinnableFiles<HellModeTemplate>("HellData"), 30);
}

TEST_F(ObjMapsTest, CommittedFilesMatchTheirSources) {
    CheckFilesMatchSources("campaign", "MapData");
    CheckFilesMatchSources("hell", "HellData");
}

}  // namespace
