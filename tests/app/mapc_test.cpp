// The map tool: the campaign's readable sources compile to the shipped map files byte for byte,
// and a source folder that is not there is an error.
#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "GameProcess.h"
#include "support/EngineTest.h"

namespace fs = std::filesystem;

namespace {

// Each test runs the map tool as a child process through Run, then judges it by its exit status,
// its log and the files it leaves in mOut.
class Mapc : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(mOut); }
    // Removes the per-process folder above mOut; removing mOut alone would leave that parent
    // behind.
    void TearDown() override { fs::remove_all(mOut.parent_path()); }
    ProcessRun Run(const fs::path& sources) {
        std::string cmd = "'" MAPC_EXECUTABLE "' '";
        return RunCommand(cmd.append(sources.string()).append("' '").append(mOut.string()).append("'"));
    }
    // The process id keeps test processes running at the same time out of each other's output.
    fs::path mOut = fs::temp_directory_path() / ("goldshot-mapc-" + std::to_string(::getpid())) / "out";
};

TEST_F(Mapc, TheCampaignSourcesGiveTheShippedMaps) {
    const fs::path shipped = fs::path(GAME_SOURCE_DIR) / "assets/MapData/MapConfig";
    ProcessRun run = Run(fs::path(GAME_SOURCE_DIR) / "tools/maps/campaign");
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(run.Logged(", 0 failed")) << run.log;
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(mOut)) {
        EXPECT_EQ(testing_support::ReadFile(entry.path()), testing_support::ReadFile(shipped / entry.path().filename()))
            << entry.path().filename();
        ++compared;
    }
    // The loop checks only files that were written, so without this floor an empty output folder
    // would pass.
    EXPECT_GE(compared, 50);
}

TEST_F(Mapc, AMissingSourceFolderIsAnError) {
    // SetUp creates only "out" under this parent, so the sibling cannot exist.
    ProcessRun run = Run(mOut.parent_path() / "no-such-folder");
    EXPECT_EQ(run.status, 1) << run.log;
    EXPECT_TRUE(run.Logged("does not exist")) << run.log;
    EXPECT_FALSE(run.Logged("maps written")) << run.log;
}

}  // namespace
