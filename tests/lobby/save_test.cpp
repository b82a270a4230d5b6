// The save document "saved_list_planes": its exact text, what bad text does, and a board
// rebuilt from it.
#include <gtest/gtest.h>

#include "lobby/ParkingPlayerPrefs.h"
#include "framework/ZebTools.h"
#include "lobby/SaveObject.h"
#include "LobbyTest.h"

namespace {

using Parking::ParkingPlayerPrefs;

constexpr const char* kExample =
    R"({"listPlanes":[{"level":3,"parkingIndex":0},{"level":1,"parkingIndex":2}],"listBoxes":[{"level":2,"parkingIndex":1}],"listCaches":[{"level":4,"type":2}]})";

TEST(LobbySaveDocument, WritesTheStoredFormAndReadsItBack) {
    SaveObject save;
    save.listPlanes = {{3, 0}, {1, 2}};
    save.listBoxes = {{2, 1}};
    save.listCaches = {{4, 2}};
    EXPECT_EQ(save.ToJson(), kExample);
    EXPECT_EQ(SaveObject().ToJson(), SaveObject::kEmpty);
    auto back = SaveObject::Parse(kExample);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ToJson(), kExample);
}

TEST(LobbySaveDocument, BadTextIsNoDocumentAndBadEntriesAreSkipped) {
    struct Case { const char* text; bool document; int planes; int skipped; };
    const Case cases[] = {
        {"", false, 0, 0},
        {"not json", false, 0, 0},
        {R"([{"level":1}])", false, 0, 0},
        {R"({"listPlanes":[{"level":1,"parkingIndex":0})", false, 0, 0},
        {R"({"listPlanes":[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[)"
         R"([[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[)"
         R"([[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[)"
         R"(]})", false, 0, 0},  // nested past the reader's limit, unclosed or not
        {R"({})", true, 0, 0},
        {R"({"listPlanes":5,"listBoxes":null})", true, 0, 0},
        {R"({"listPlanes":[{"level":"2","parkingIndex":0},{"level":1.5,"parkingIndex":1},{"level":2},7,
            {"level":4,"parkingIndex":99999999999},{"level":2,"parkingIndex":3,"extra":true}]})", true, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int skipped = -1;
        auto save = SaveObject::Parse(c.text, &skipped);
        ASSERT_EQ(save.has_value(), c.document);
        if (!save) continue;
        EXPECT_EQ(static_cast<int>(save->listPlanes.size()), c.planes);
        EXPECT_EQ(skipped, c.skipped);
    }
}

class LobbySave : public LobbyTest {};

// Six open places. Saved: guns on places 0 and 2, one on place 9 (not open), one of a level
// the gun table lacks, a box on place 4, and a queue with an unknown type in it.
TEST_F(LobbySave, ABoardComesBackOnItsPlacesAndNothingOwnedIsLost) {
    ParkingPlayerPrefs::SetNumOfPlaces(6);
    ParkingPlayerPrefs::SetReturnedPlane();
    CPlayerPrefs::SetString("saved_list_planes",
                            R"({"listPlanes":[{"level":3,"parkingIndex":0},{"level":1,"parkingIndex":2},)"
                            R"({"level":2,"parkingIndex":9},{"level":99,"parkingIndex":1}],)"
                            R"("listBoxes":[{"level":2,"parkingIndex":4}],)"
                            R"("listCaches":[{"level":4,"type":1},{"level":5,"type":7},{"level":1,"type":2},)"
                            R"({"level":6,"type":1},{"level":7,"type":1}]})");
    Open();
    EXPECT_EQ(LevelAt(0), 3);
    EXPECT_EQ(LevelAt(2), 1);
    EXPECT_EQ(LevelAt(1), 2) << "the gun saved on a closed place takes the first free one";
    EXPECT_EQ(LevelAt(3), 4);
    ASSERT_NE(Place(4)->GetBox(), nullptr);
    ASSERT_NE(Place(5)->GetBox(), nullptr);
    EXPECT_TRUE(log.Contains("level 99, not in the gun table"));
    EXPECT_TRUE(log.Contains("type 7 is dropped"));
    Frames(36);  // a restored box opens at once: its gun stands there 0.5 s later
    EXPECT_EQ(LevelAt(4), 2);
    EXPECT_EQ(Committed("saved_list_planes"),
              R"({"listPlanes":[{"level":3,"parkingIndex":0},{"level":2,"parkingIndex":1},{"level":1,"parkingIndex":2},)"
              R"({"level":4,"parkingIndex":3},{"level":2,"parkingIndex":4}],"listBoxes":[{"level":1,"parkingIndex":5}],)"
              R"("listCaches":[{"level":6,"type":1},{"level":7,"type":1}]})");
}

TEST_F(LobbySave, AStoredTextThatIsNoBoardStartsAnEmptyBoard) {
    CPlayerPrefs::SetString("saved_list_planes", "{\"listPlanes\":[");
    Open();
    EXPECT_TRUE(log.Contains("is not a board"));
    EXPECT_EQ(lobby->parkingManager->GetEmptyPlace(), Place(0));
    EXPECT_EQ(lobby->EarningsSpeed, 0.0f);
}

// 50,000 levels deep (a crash on every start once): refused, kept under a key of its own for
// good, and the lobby starts with an empty board and goes on saving.
TEST_F(LobbySave, ADeepBoardIsKeptAsideAndTheBoardStartsEmpty) {
    std::string deep = R"({"listPlanes":)";
    deep += std::string(50000, '[') + std::string(50000, ']') + "}";
    CPlayerPrefs::SetString("saved_list_planes", deep);
    Open();
    EXPECT_TRUE(log.Contains("nested deeper than")) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(lobby->parkingManager->GetEmptyPlace(), Place(0));
    Spawn(2, 1);
    lobby->OnApplicationPause(true);
    EXPECT_EQ(Committed("saved_list_planes"), R"({"listPlanes":[{"level":2,"parkingIndex":1}],"listBoxes":[],"listCaches":[]})");
    std::string kept;
    for (long long t = 0; t < 3 && kept.empty(); ++t)  // the second may have turned since
        kept = Committed(engine::Str("saved_list_planes_refused_", static_cast<long long>(ZebTools::GetCurrentTime()) - t))
                   .value_or("");
    EXPECT_EQ(kept, deep);
}

TEST_F(LobbySave, PausingWritesTheBoardAndTheTimeOfLeaving) {
    Open();
    Spawn(2, 1);
    lobby->OnApplicationPause(true);
    EXPECT_EQ(Committed("saved_list_planes"), R"({"listPlanes":[{"level":2,"parkingIndex":1}],"listBoxes":[],"listCaches":[]})");
    EXPECT_DOUBLE_EQ(ParkingPlayerPrefs::GetActionTime("offline_earning"), engine::LocalClock::NowSeconds());
    EXPECT_TRUE(Committed("offline_earning_time").has_value());
}

}  // namespace
