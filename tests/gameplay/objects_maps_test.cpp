// The campaign's map files: every map row names a file that decrypts and parses, each file
// is what its readable source compiles to, and every map has fewer counted targets than
// bullets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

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

fs::path MapFile(const std::string& name) {
    return testing_support::AssetsDir() / "MapData" / "MapConfig" / (name + ".txt");
}

class ObjMapsTest : public testing_support::EngineTest {};

TEST_F(ObjMapsTest, EveryMapRowNamesAWinnableFile) {
    std::map<std::string, int> counted;  // per file, read once
    int rows = 0;
    for (const MapTemplate* row : MapTemplate::Dic()) {
        if (row->IsNull) continue;
        ++rows;
        auto it = counted.find(row->MapConfigName);
        if (it == counted.end()) {
            ASSERT_TRUE(map::IsPlainName(row->MapConfigName)) << row->key;
            std::string plain = map::DecryptText(ReadFile(MapFile(row->MapConfigName)));
            ASSERT_FALSE(plain.empty()) << row->MapConfigName << " is missing or does not decrypt";
            auto root = map::ParseRoot(plain, row->MapConfigName);
            ASSERT_TRUE(root.has_value()) << row->MapConfigName;
            int targets = 0;
            for (const auto& line : map::ReadDocument(*root).objects)
                targets += line.istarger == 1 && line.name != map::kObstacle && line.name != map::kPitfall;
            it = counted.emplace(row->MapConfigName, targets).first;
        }
        EXPECT_GT(it->second, 0) << row->MapConfigName;
        EXPECT_LT(it->second, row->BulletCount) << "row " << row->key << " (" << row->MapConfigName << ")";
    }
    EXPECT_GE(rows, 50);
}

TEST_F(ObjMapsTest, CommittedFilesMatchTheirSources) {
    fs::path sources = testing_support::SourceDir() / "tools" / "maps" / "campaign";
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(sources)) {
        if (entry.path().extension() != ".json") continue;
        ++seen;
        std::vector<std::string> errors;
        map::MapDocument doc = map::FromSource(nlohmann::json::parse(ReadFile(entry.path())), errors);
        EXPECT_TRUE(errors.empty()) << entry.path() << ": " << (errors.empty() ? "" : errors[0]);
        std::string name = entry.path().stem().string();
        EXPECT_EQ(map::DecryptText(ReadFile(MapFile(name))), map::ToPlainJson(doc))
            << name << ": run tools/mapc on tools/maps/campaign";
    }
    EXPECT_GT(seen, 0);
}

}  // namespace
