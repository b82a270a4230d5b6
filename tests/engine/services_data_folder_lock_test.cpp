// One game per data folder, whatever happens to game.lock while the first one plays: deleted,
// renamed or replaced, the folder stays locked and a second process is refused. A child process
// stands for the second game.
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "engine/services/DataFolderLock.h"
#include "support/EngineTest.h"
#include "support/LockFileChanges.h"

using namespace engine;

namespace {

class DataFolderLockTest : public testing_support::EngineTest {
protected:
    // Takes the folder's lock in a process of its own: 0 when taken, 3 when refused as in use.
    static int TakeElsewhere(const std::filesystem::path& folder) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            DataFolderLock::Release();  // the parent's lock is not the child's
            std::string why;
            const bool taken = DataFolderLock::Take(folder, why);
            ::_exit(taken ? 0 : why == "another game or editor is playing on it" ? 3 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(DataFolderLockTest, TheFolderStaysLockedWhateverBecomesOfItsLockFile) {
    const auto folder = tempDir() / "data";
    const auto lockFile = folder / "game.lock";
    std::vector<testing_support::LockFileChange> cases = {{"left as it is", [](const std::filesystem::path&) {}}};
    for (const auto& change : testing_support::LockFileChanges()) cases.push_back(change);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        ASSERT_TRUE(DataFolderLock::Take(folder, why)) << why;
        EXPECT_EQ(why, "");
        c.change(lockFile);
        EXPECT_EQ(TakeElsewhere(folder), 3);
        DataFolderLock::Release();
        EXPECT_EQ(TakeElsewhere(folder), 0) << "free once let go";
    }
}

}  // namespace
