// The content check (tools/content/ContentRuns.h) as ctest cases: every shipped campaign and Hell
// map readable on three screens and won by an aiming bot within its bullets, pigs in view and
// shot, and every gun breaking a target and a boss within map 1's bullets. `contentcheck` runs
// the same check from the command line.
#include <gtest/gtest.h>

#include <string>

#include "framework/tables/ConfigManager.h"
#include "support/AppInScene.h"
#include "support/EngineTest.h"
#include "tools/content/ContentRuns.h"

using namespace content_check;

namespace {

class ContentCheck : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ConfigManager::Initialize();
        app.Make();
    }
    void TearDown() override {
        ConfigManager::Reset();
        EngineTest::TearDown();
    }
    testing_support::AppInScene app;
};

class ContentCheckMap : public ContentCheck, public ::testing::WithParamInterface<MapCase> {};

TEST_P(ContentCheckMap, IsReadableAndWinnable) {
    const MapCase& c = GetParam();
    for (const std::string& fault : CheckMap(c)) ADD_FAILURE() << c.File() << ": " << fault;
}

INSTANTIATE_TEST_SUITE_P(Shipped, ContentCheckMap, ::testing::ValuesIn(AllMaps()),
                         [](const auto& info) { return info.param.File(); });

class ContentCheckGun : public ContentCheck, public ::testing::WithParamInterface<std::string> {};

TEST_P(ContentCheckGun, BreaksAPlainTargetAndABossWithMapOnesBullets) {
    for (const std::string& fault : CheckGun(GetParam(), tempDir())) ADD_FAILURE() << "gun " << GetParam() << ": " << fault;
}

INSTANTIATE_TEST_SUITE_P(Shipped, ContentCheckGun, ::testing::ValuesIn(AllGuns()),
                         [](const auto& info) { return "Gun_" + info.param; });

// A file that names no shipped map is told apart from every shipped one.
TEST(ContentCheckMaps, AreNamedByTheirFiles) {
    const struct {
        const char* file;
        bool found;
        bool hell;
        int number;
    } cases[] = {{"Map_01", true, false, 1}, {"Map_100", true, false, 100}, {"Hell_40", true, true, 40},
                 {"Map_101", false, false, 0}, {"Hell_41", false, false, 0}, {"Map_1", false, false, 0}, {"", false, false, 0}};
    for (const auto& c : cases) {
        MapCase m;
        EXPECT_EQ(ParseMap(c.file, m), c.found) << c.file;
        if (!c.found) continue;
        EXPECT_EQ(m.hell, c.hell) << c.file;
        EXPECT_EQ(m.number, c.number) << c.file;
    }
}

}  // namespace
