// The crash-safe writer: a file's new bytes reach the disk before its name, its folder after,
// and a new folder's parent after it is made; any failure leaves the old file as it was.
#include <filesystem>
#include <functional>
#include <vector>

#include "ScratchDisk.h"
#include "engine/core/FileWrite.h"
#include "support/EngineTest.h"

using namespace engine;
using testing_support::ReadFile;
namespace fs = std::filesystem;

namespace {
// A file's bytes, or a mark for a folder standing at its name.
std::string Content(const fs::path& p) { return fs::is_directory(p) ? "<folder>" : ReadFile(p); }

// Notes each flush the writer makes: which path, and what the target file held at that moment.
// Comparing both lists shows the order of flush and rename, which the final files can't show.
class FileWriteTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        FileWrite::SetSyncObserver([this](const fs::path& p) {
            flushed.push_back(p);
            // What the target holds at the moment each flush happens.
            seenAtFlush.push_back(Content(target));
        });
    }
    void TearDown() override {
        // The observer holds a pointer to this fixture, so it must be taken out before the fixture
        // goes away.
        FileWrite::SetSyncObserver(nullptr);
        EngineTest::TearDown();
    }
    fs::path target;
    std::vector<fs::path> flushed;
    std::vector<std::string> seenAtFlush;
};
}  // namespace

TEST_F(FileWriteTest, TheNewBytesAreOnDiskBeforeTheRenameAndTheFolderIsFlushedAfterIt) {
    target = WriteFile("maps/Map_01.json", "old");
    std::string why;
    ASSERT_TRUE(FileWrite::Replace(target, "new", why)) << why;
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_FALSE(fs::exists(target.string() + ".tmp"));
    // Two flushes are expected, the temporary file and then the folder. The rename lies between
    // them, which is why the target reads "old" at the first and "new" at the second.
    ASSERT_EQ(flushed.size(), 2u);
    EXPECT_EQ(flushed[0], fs::path(target.string() + ".tmp"));
    EXPECT_EQ(seenAtFlush[0], "old") << "the temporary file is flushed while the old file still stands";
    EXPECT_EQ(flushed[1], target.parent_path());
    EXPECT_EQ(seenAtFlush[1], "new") << "the folder is flushed once the new name is in place";
}

TEST_F(FileWriteTest, AWriteThatFailsKeepsTheOldFileAndSaysWhy) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> spoil;
        const char* reason;
    };
    // The first case fails while opening the temporary file, as a folder has its name. The second
    // gets as far as the rename, which can't put a file over a folder.
    const Case cases[] = {
        {"the temporary name is taken", [](const fs::path& f) { fs::create_directories(f.string() + ".tmp"); }, "cannot write"},
        {"a folder stands at the name", [](const fs::path& f) { fs::remove(f); fs::create_directories(f / "x"); }, "cannot replace"},
    };
    for (const Case& c : cases) {
        target = tempDir() / c.what / "Map_01.json";
        WriteFile((fs::path(c.what) / "Map_01.json").string(), "old");
        c.spoil(target);
        // Taken after the spoiling, since the second case has turned the file into a folder; what
        // stands there must then stay as it is.
        const std::string before = Content(target);
        std::string why;
        EXPECT_FALSE(FileWrite::Replace(target, "new", why)) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
        EXPECT_EQ(Content(target), before) << c.what;
    }
    std::string why;
    // Replace does not make missing folders, and its reason includes the path.
    EXPECT_FALSE(FileWrite::Replace(tempDir() / "no such folder" / "Map_01.json", "new", why));
    EXPECT_NE(why.find("no such folder"), std::string::npos) << why;
}

TEST_F(FileWriteTest, AFullDiskKeepsTheOldFileWhole) {
    // A small disk of 64 KiB that can really be filled. Where the machine can't provide one, the
    // test is skipped with the reason.
    ScratchDisk disk(tempDir() / "disk", 64 * 1024);
    if (!disk.ok()) GTEST_SKIP() << disk.why();
    target = disk.folder() / "Map_01.json";
    std::string why;
    ASSERT_TRUE(FileWrite::Replace(target, "old", why)) << why;
    disk.Fill();
    // The first write worked, so the failure here comes from the lack of room. The half-written
    // temporary file must be removed as well.
    EXPECT_FALSE(FileWrite::Replace(target, std::string(32 * 1024, 'n'), why));
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_FALSE(fs::exists(target.string() + ".tmp"));
}

TEST_F(FileWriteTest, EachNewFolderHasItsParentFlushedOutermostFirst) {
    const fs::path out = tempDir() / "out";
    std::string why;
    // The slash at the end must not count as one more folder. Two folders are made, so two parents
    // are flushed: the temporary folder for "out", then "out" for "MapConfig".
    ASSERT_TRUE(FileWrite::CreateFolders(out.string() + "/MapConfig/", why)) << why;
    EXPECT_TRUE(fs::is_directory(out / "MapConfig"));
    EXPECT_EQ(flushed, (std::vector<fs::path>{tempDir(), out}));

    flushed.clear();
    EXPECT_TRUE(FileWrite::CreateFolders(out / "MapConfig", why)) << "a folder that exists is fine";
    // Nothing was made, so there is no new entry to bring to the disk.
    EXPECT_TRUE(flushed.empty());

    WriteFile("blocker", "a file where a folder should be");
    EXPECT_FALSE(FileWrite::CreateFolders(tempDir() / "blocker" / "MapConfig", why));
    EXPECT_FALSE(why.empty());
}
