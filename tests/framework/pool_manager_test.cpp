/*
 * Tests the object pool and the file helpers of the resource manager. The pool builds an object
 * from a template on first use; a returned object is switched off and waits in a queue under its
 * name until the next request takes the oldest. Returns can be immediate or delayed, and delayed
 * ones are handled by a repeating check that stops once nothing is waiting. The pool tests use a
 * template written to a temporary folder, and the file tests work in such a folder too.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Engine.h"
#include "framework/PoolManager.h"
#include "framework/ResourceManager.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class FwPool : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The template's own name differs from the pool name, so a test can see that the new
        // object is renamed to "spark".
        WriteFile("assets/Effect/spark.prefab.json", R"({"name":"SparkTemplate"})");
        // Clears cached resources before the root changes, so that nothing loaded from another
        // root is used.
        Resources::ClearCache();
        Resources::SetRoot(tempDir() / "assets");
        parent = SceneObject::Create("Parent");
    }
    void TearDown() override {
        Resources::ClearCache();
        EngineTest::TearDown();
    }
    PoolManager* pool() { return Singleton<PoolManager>::Instance(); }
    SceneObject* parent = nullptr;
};

TEST_F(FwPool, ReturnedObjectIsHandedOutAgainUnderItsOwnParent) {
    SceneObject* a = pool()->CreatePool("spark", PoolType::Effect, &parent->transform());
    SceneObject* b = pool()->CreatePool("spark", PoolType::Effect, &parent->transform());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->name, "spark");
    EXPECT_EQ(a->parent(), parent);
    pool()->RecycleObj(a);
    EXPECT_FALSE(a->activeSelf());
    SceneObject* other = SceneObject::Create("Other");
    SceneObject* again = pool()->CreatePool("spark", PoolType::Effect, &other->transform());
    EXPECT_EQ(again, a);
    EXPECT_TRUE(again->activeSelf());
    // The parent argument matters only for a newly built object; a reused one stays where it was.
    EXPECT_EQ(again->parent(), parent);
}

TEST_F(FwPool, WarmedObjectsRestUnderTheirParentUntilTaken) {
    SceneObject* taken = pool()->CreatePool("spark", PoolType::Effect, nullptr);
    pool()->RecycleObj(taken);
    // The number is a target for how many should rest, not how many to add: one rests already, so
    // two are built, and only those two become children of the parent.
    pool()->Warm("spark", PoolType::Effect, &parent->transform(), 3);  // one rests already
    EXPECT_EQ(pool()->RestingCount("spark"), 3u);
    EXPECT_EQ(parent->transform().childCount(), 2);
    pool()->Warm("spark", PoolType::Effect, &parent->transform(), 2);  // enough rest
    EXPECT_EQ(pool()->RestingCount("spark"), 3u);
    EXPECT_EQ(pool()->CreatePool("spark", PoolType::Effect, nullptr), taken);  // oldest first
    SceneObject* warmed = pool()->CreatePool("spark", PoolType::Effect, nullptr);
    ASSERT_NE(warmed, nullptr);
    EXPECT_EQ(warmed->parent(), parent);
    EXPECT_TRUE(warmed->activeSelf());
    pool()->Warm("nothing", PoolType::Effect, nullptr, 2);
    // The first failure ends the warming, so asking for two objects logs a single line.
    EXPECT_EQ(log.Count("no object template for 'nothing'"), 1);  // tried once
    EXPECT_EQ(pool()->RestingCount("nothing"), 0u);
}

TEST_F(FwPool, ReturnedTwiceRestsOnce) {
    SceneObject* a = pool()->CreatePool("spark", PoolType::Effect, nullptr);
    pool()->RecycleObj(a);
    pool()->RecycleObj(a);
    EXPECT_EQ(pool()->RestingCount("spark"), 1u);
    EXPECT_TRUE(log.Contains("returned twice"));
    EXPECT_EQ(pool()->CreatePool("spark", PoolType::Effect, nullptr), a);
    // If the second return had queued the object again, both requests would hand out the same one.
    EXPECT_NE(pool()->CreatePool("spark", PoolType::Effect, nullptr), a);
}

// Objects of a pool destroyed elsewhere (a map's level objects go with their map) stop counting:
// the room kept for the resting ones follows the objects that exist, not all ever made.
TEST_F(FwPool, RoomFollowsTheObjectsThatExist) {
    // Builds and destroys 2000 objects, ten at a time. Room that grew with every object ever built
    // would end far above the limit of 64 checked below.
    for (int map = 0; map < 200; ++map) {
        SceneObject* root = SceneObject::Create("ObjParent");
        for (int i = 0; i < 10; ++i) ASSERT_TRUE(pool()->CreatePool("spark", PoolType::Effect, &root->transform()));
        DestroyImmediate(root);
    }
    EXPECT_LE(pool()->RestingRoom("spark"), 64u);
    std::vector<SceneObject*> out;
    for (int i = 0; i < 40; ++i) out.push_back(pool()->CreatePool("spark", PoolType::Effect, nullptr));
    // Measured while all 40 objects are out: the room must already be there, so that returning
    // them doesn't have to enlarge the queue.
    const size_t room = pool()->RestingRoom("spark");
    EXPECT_GE(room, 40u);
    for (SceneObject* o : out) pool()->RecycleObj(o);
    EXPECT_EQ(pool()->RestingRoom("spark"), room) << "all rest at once without growing the queue";
}

TEST_F(FwPool, DestroyedRestingObjectIsSkipped) {
    SceneObject* a = pool()->CreatePool("spark", PoolType::Effect, nullptr);
    pool()->RecycleObj(a);
    // The queue still refers to this object, so the next request must pass over it and build a new
    // one. The new object's parent proves that it was built.
    DestroyImmediate(a);
    SceneObject* fresh = pool()->CreatePool("spark", PoolType::Effect, &parent->transform());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->parent(), parent);
}

TEST_F(FwPool, MissingTemplateGivesNullEveryTime) {
    EXPECT_EQ(pool()->CreatePool("nothing", PoolType::Bullet, nullptr), nullptr);
    EXPECT_EQ(pool()->CreatePool("nothing", PoolType::Effect, nullptr), nullptr);
    // A failed lookup is not remembered, so each request tries again and logs again.
    EXPECT_EQ(log.Count("no object template for 'nothing'"), 2);
}

TEST_F(FwPool, FirstFolderOfANameSticks) {
    ASSERT_NE(pool()->CreatePool("spark", PoolType::Effect, nullptr), nullptr);
    // The template exists only in the Effect folder. The request for Map still succeeds because
    // the folder was fixed when the name was first used.
    EXPECT_NE(pool()->CreatePool("spark", PoolType::Map, nullptr), nullptr);
}

struct DelayCase {
    float timeScale;
    float dtime;
    double notYet;  // real seconds at which the object is still out
    double back;    // real seconds by which it has returned
};

class FwPoolDelay : public FwPool, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(FwPoolDelay, DelayedReturnCountsGameSeconds) {
    // Game time runs at the time scale: a delay of 2 at scale 0.5 takes 4 real seconds, so the
    // object is still out at 3.9 and back by 4.4. The slack after the due time allows for a check
    // that runs only at intervals.
    const DelayCase& c = GetParam();
    Time::SetTimeScale(c.timeScale);
    SceneObject* a = pool()->CreatePool("spark", PoolType::Effect, &parent->transform());
    // The last argument asks for the object to be detached on return, which the null parent below
    // confirms.
    pool()->RecyclePool(c.dtime, a, true);
    Frames(static_cast<int>(c.notYet / 0.05), 0.05);
    EXPECT_TRUE(a->activeSelf());
    Frames(static_cast<int>((c.back - c.notYet) / 0.05), 0.05);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_FALSE(pool()->IsInvoking("UpdateRecycleList"));
}

INSTANTIATE_TEST_SUITE_P(Cases, FwPoolDelay,
                         ::testing::Values(DelayCase{1.0f, 2.0f, 1.95, 2.2}, DelayCase{0.5f, 2.0f, 3.9, 4.4},
                                           DelayCase{1.0f, 0.0f, 0.0, 0.2}));

TEST_F(FwPool, RepeatingCheckRestartsWithTheNextDelayedReturn) {
    SceneObject* a = pool()->CreatePool("spark", PoolType::Effect, nullptr);
    pool()->RecyclePool(0.1f, a, false);
    Frames(10, 0.05);
    EXPECT_FALSE(pool()->IsInvoking("UpdateRecycleList"));
    a = pool()->CreatePool("spark", PoolType::Effect, nullptr);
    pool()->RecyclePool(0.1f, a, false);
    // The check has to start again with the call itself, before any frame has passed.
    EXPECT_TRUE(pool()->IsInvoking("UpdateRecycleList"));
    Frames(10, 0.05);
    EXPECT_FALSE(a->activeSelf());
}

// Delayed returns that come due together go back together; the ones between them keep waiting.
TEST_F(FwPool, DelayedReturnsDueTogetherLeaveTheOthersWaiting) {
    std::vector<std::pair<SceneObject*, float>> out;
    // Due and waiting entries are mixed, with two due ones side by side, so removing an entry
    // while walking the list must neither skip its neighbour nor drop one that still waits.
    for (float delay : {0.1f, 1.0f, 0.1f, 0.1f, 1.0f, 0.1f}) {
        SceneObject* fx = pool()->CreatePool("spark", PoolType::Effect, nullptr);
        pool()->RecyclePool(delay, fx, false);
        out.emplace_back(fx, delay);
    }
    // Six frames make 0.3 seconds, past the short delay but well before the long one. The twenty
    // frames after that bring it to 1.3, when all have returned.
    Frames(6, 0.05);
    for (auto& [fx, delay] : out) EXPECT_EQ(fx->activeSelf(), delay > 0.5f) << delay;
    Frames(20, 0.05);
    for (auto& [fx, delay] : out) EXPECT_FALSE(fx->activeSelf()) << delay;
    EXPECT_FALSE(pool()->IsInvoking("UpdateRecycleList"));
    EXPECT_EQ(pool()->RestingCount("spark"), out.size());
}

TEST_F(FwPool, DestroyAllObjEmptiesTheRestingLists) {
    SceneObject* a = pool()->CreatePool("spark", PoolType::Effect, nullptr);
    pool()->RecycleObj(a);
    pool()->DestroyAllObj();
    Frames(1);
    EXPECT_EQ(pool()->RestingCount("spark"), 0u);
    // The pool stays usable after being emptied and builds a new object from the template.
    EXPECT_NE(pool()->CreatePool("spark", PoolType::Effect, nullptr), nullptr);
}

class FwResourceFiles : public testing_support::EngineTest {};

TEST_F(FwResourceFiles, WriteReadDelete) {
    std::string dir = (tempDir() / "maps" / "a").string();
    // With only a path, the call creates the folder itself, and a repeat merely logs that it
    // exists. With a name and text it writes a file inside that folder.
    ResourceManager::CreateFile(dir);
    EXPECT_TRUE(log.Contains("Create File=" + dir));
    ResourceManager::CreateFile(dir);
    EXPECT_TRUE(log.Contains("This file is already exists!"));
    ASSERT_TRUE(ResourceManager::CreateFile(dir, "m1", "{\"k\":1}"));
    // Writing to an existing name replaces its content, so the read below must give 2.
    ASSERT_TRUE(ResourceManager::CreateFile(dir, "m1", "{\"k\":2}"));
    EXPECT_EQ(ResourceManager::LoadFile(dir, "m1"), std::optional<std::string>("{\"k\":2}"));
    EXPECT_TRUE(ResourceManager::DeleteFile(dir, "m1"));
    EXPECT_EQ(ResourceManager::LoadFile(dir, "m1"), std::nullopt);
    // Deleting a file that is already gone reports false and does not throw.
    EXPECT_FALSE(ResourceManager::DeleteFile(dir, "m1"));
    EXPECT_EQ(ResourceManager::LoadImageByte(dir, "none"), std::nullopt);
}

// Nothing throws, whatever stands in a file's place: no file reads as none without a reason, a
// folder as none with one.
TEST_F(FwResourceFiles, AFolderOrNothingInAFilesPlaceReadsAsNoneAndSaysWhichItWas) {
    const std::filesystem::path dir = tempDir() / "maps";
    // The loaders add the extension themselves, .json for text and .png for pictures, so each
    // needs its own folder to stand in the file's place.
    std::filesystem::create_directories(dir / "folder.json");
    std::filesystem::create_directories(dir / "folder.png");
    WriteFile("maps/plain", "not a folder");
    struct Case {
        const char* what;
        std::string path, name;
        bool image;
        const char* why;
    } cases[] = {
        {"a folder", dir.string(), "folder", false, "it is a folder"},
        {"a folder for a picture", dir.string(), "folder", true, "it is a folder"},
        {"no file", dir.string(), "gone", false, ""},
        {"no folder", (dir / "gone").string(), "m1", true, ""},
        {"a file for a folder", (dir / "plain").string(), "m1", false, ""},
    };
    for (const Case& c : cases) {
        // Starts out filled, so that the empty reason expected for a missing file proves that the
        // loader cleared it.
        std::string why = "left over";
        const bool none = c.image ? !ResourceManager::LoadImageByte(c.path, c.name, &why) : !ResourceManager::LoadFile(c.path, c.name, &why);
        EXPECT_TRUE(none) << c.what;
        EXPECT_EQ(why, c.why) << c.what;
    }
}

}  // namespace
