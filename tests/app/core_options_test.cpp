// The command line of the executables.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "app/common/AppMain.h"

namespace {

// Builds an argv the way a shell would, with the program name in slot 0. The by-value args own the
// characters that argv points into, so they outlive the call.
app::Options Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "game");
    std::vector<char*> argv;
    // Pointers are taken only after the insert above, which moves the strings and would leave
    // earlier pointers dangling.
    for (auto& a : args) argv.push_back(a.data());
    return app::ParseOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(CoreOptions, ReadsEveryFlag) {
    auto o = Parse({"--headless", "--frames", "120", "--screenshot", "shot.png", "--data", "/tmp/d", "--assets", "a",
                    "--input", "in.txt", "--scene", "GameScene"});
    EXPECT_TRUE(o.errors.empty());
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.screenshot, "shot.png");
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.assetsDir, "a");
    EXPECT_EQ(o.inputFile, "in.txt");
    EXPECT_EQ(o.scene, "GameScene");
    EXPECT_FALSE(o.help);
    EXPECT_TRUE(Parse({"--help"}).help);
    EXPECT_TRUE(Parse({"-h"}).help);
    EXPECT_EQ(Parse({}).frames, 0);
}

TEST(CoreOptions, RejectsBadInput) {
    // Each case pairs a command line with a fragment its error must contain. 99999999999 is all
    // digits but exceeds a 32-bit int's 2147483647.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "ten"}, "'ten'"},
        {{"--frames", "-3"}, "'-3'"},
        {{"--frames", "12abc"}, "'12abc'"},
        {{"--frames", "99999999999"}, "'99999999999'"},
        {{"--data"}, "--data needs a value"},
        {{"--fullscreen"}, "unknown flag --fullscreen"},
    };
    for (const auto& [args, error] : cases) {
        auto o = Parse(args);
        // Stops the test here on a mismatch, because errors[0] is read next.
        ASSERT_EQ(o.errors.size(), 1u) << args.front();
        EXPECT_NE(o.errors[0].find(error), std::string::npos) << o.errors[0];
    }
}

TEST(CoreOptions, HelpListsTheFlags) {
    std::string help = app::HelpText("game");
    for (const char* flag : {"--headless", "--frames", "--screenshot", "--data", "--assets", "--input", "--scene", "--help"})
        EXPECT_NE(help.find(flag), std::string::npos) << flag;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // check.
    EXPECT_EQ(help.rfind("usage: game", 0), 0u);
}

// The layouts the game is found in: a source tree's build, a copied folder and an install.
TEST(CoreOptions, FindsTheGameDataNextToOrBelowTheExecutable) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at once out of each other's folders.
    const fs::path root = fs::temp_directory_path() / ("goldshot-find-assets-" + std::to_string(::getpid()));
    struct Case {
        const char* exe;
        const char* assets;
    } cases[] = {
        {"tree/build/app/game", "tree/assets"},
        {"copy/game", "copy/assets"},
        {"prefix/bin/game", "prefix/share/goldshot/assets"},
    };
    for (const Case& c : cases) {
        fs::create_directories(root / c.assets);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the lookup. The executable itself is never created.
        std::ofstream(root / c.assets / "Game.json") << "{}";
        EXPECT_EQ(fs::path(app::FindAssets("", (root / c.exe).c_str())), root / c.assets) << c.exe;
    }
    // A folder given by name wins, although the loop left a findable one for this executable.
    EXPECT_EQ(app::FindAssets("mine", (root / "prefix/bin/game").c_str()), "mine");
    fs::remove_all(root);
}

}  // namespace
