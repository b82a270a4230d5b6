// The map files of the campaign and of Hell mode: every map row names a file that decrypts and
// parses, each file is what its readable source compiles to, and every map has fewer counted
// targets than bullets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "framework/tables/HellModeTemplate.h"
#include "framework/tables/MapTemplate.h"
#include "gameplay/MapConfigFile.h"
#include "support/EngineTest.h"

namespace fs = std::filesystem;
namespace map = MapConfigFile;

namespace {

std::string ReadFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

fs::path MapFile(const std::string& folder, const std::string& name) {
    return testing_support::AssetsDir() / folder / "MapConfig" / (name + ".txt");
}

// Every row of a map table names a file that decrypts and parses, with counted targets, and
// fewer of them than the row's bullets; a pig map has no magazine to count. Gives the rows read.
template <typename Table>
int CheckRowsNameWinnableFiles(const std::string& folder) {
    std::map<std::string, std::pair<int, bool>> read;  // per file, read once: counted targets, pig map
    int rows = 0;
    for (const Table* row : Table::Dic()) {
        if (row->IsNull) continue;
        ++rows;
        auto it = read.find(row->MapConfigName);
        if (it == read.end()) {
            EXPECT_TRUE(map::IsPlainName(row->MapConfigName)) << row->key;
            std::string plain = map::DecryptText(ReadFile(MapFile(folder, row->MapConfigName)));
            EXPECT_FALSE(plain.empty()) << row->MapConfigName << " is missing or does not decrypt";
            auto root = map::ParseRoot(plain, row->MapConfigName);
            if (!root) {
                ADD_FAILURE() << row->MapConfigName << " does not parse";
                continue;
            }
            const map::MapDocument doc = map::ReadDocument(*root);
            int targets = 0;
            for (const auto& line : doc.objects)
                targets += line.istarger == 1 && line.name != map::kObstacle && line.name != map::kPitfall;
            it = read.emplace(row->MapConfigName, std::make_pair(targets, doc.guide)).first;
        }
        const auto [targets, pigMap] = it->second;
        if (pigMap) continue;
        EXPECT_GT(targets, 0) << row->MapConfigName;
        EXPECT_LT(targets, row->BulletCount) << "row " << row->key << " (" << row->MapConfigName << ")";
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
        map::MapDocument doc = map::FromSource(nlohmann::json::parse(ReadFile(entry.path())), errors);
        EXPECT_TRUE(errors.empty()) << entry.path() << ": " << (errors.empty() ? "" : errors[0]);
        std::string name = entry.path().stem().string();
        EXPECT_EQ(map::DecryptText(ReadFile(MapFile(folder, name))), map::ToPlainJson(doc))
            << name << ": run tools/mapc on tools/maps/" << sourcesName;
    }
    EXPECT_GT(seen, 0);
}

class ObjMapsTest : public testing_support::EngineTest {};

TEST_F(ObjMapsTest, EveryMapRowNamesAWinnableFile) {
    EXPECT_GE(CheckRowsNameWinnableFiles<MapTemplate>("MapData"), 50);
    EXPECT_GE(CheckRowsNameWinnableFiles<HellModeTemplate>("HellData"), 30);
}

TEST_F(ObjMapsTest, CommittedFilesMatchTheirSources) {
    CheckFilesMatchSources("campaign", "MapData");
    CheckFilesMatchSources("hell", "HellData");
}

}  // namespace
