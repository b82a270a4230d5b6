/*
 * Checks the ZebTools helpers against small inputs with known answers: random picks, number and
 * time texts, scaling by powers of ten, angles, outlines, JSON reads, colours and the clock.
 * Random results are tested over repeated rounds by properties that must hold for every draw, so
 * no seed is needed. Tests that create scene objects, read the log or set the clock run on the
 * FwZeb fixture; the others call the helpers with no engine behind them.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/Engine.h"
#include "engine/services/LocalClock.h"
#include "engine/ui/Text.h"
#include "framework/ZebTools.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class FwZeb : public testing_support::EngineTest {};

TEST(FwZebRandom, RandomListKeepsTheFirstElementLast) {
    // The order is random, so each round checks what no draw may change: 'A', the first element
    // passed, comes out last, and the multisets match, which would show a lost or doubled element.
    for (int i = 0; i < 50; ++i) {
        auto out = ZebTools::GetRandomList(std::vector<char>{'A', 'B', 'C'});
        ASSERT_EQ(out.size(), 3u);
        EXPECT_EQ(out.back(), 'A');
        EXPECT_EQ(std::multiset<char>(out.begin(), out.end()), (std::multiset<char>{'A', 'B', 'C'}));
    }
    EXPECT_EQ(ZebTools::GetRandomList(std::vector<int>{7}), std::vector<int>{7});
    EXPECT_TRUE(ZebTools::GetRandomList(std::vector<int>{}).empty());
}

TEST_F(FwZeb, RandomPicks) {
    for (int i = 0; i < 20; ++i) {
        // Three bars separate the choices, so no bar may be left in the result.
        std::string s = ZebTools::GetRandomString("a|||b");
        EXPECT_TRUE(s == "a" || s == "b") << s;
    }
    EXPECT_EQ(ZebTools::GetRandomString("a"), "a");
    EXPECT_EQ(ZebTools::GetRandomString(""), "");
    EXPECT_EQ(ZebTools::GetRandom(std::vector<int>{4}), 4);
    // An empty list gives int's zero instead of failing, and by now the log must hold a line about
    // it.
    EXPECT_EQ(ZebTools::GetRandom(std::vector<int>{}), 0);
    EXPECT_TRUE(log.Contains("empty list"));
}

TEST(FwZebText, NumberAndTimeTexts) {
    struct Case {
        float number;
        const char* prefix;
        const char* text;
    };
    // Values from a thousand up are scaled and keep one decimal, even a zero: 2000000 becomes
    // "2.0M". A prefix is a pattern whose {0} takes the number; an empty one leaves the number
    // alone.
    const Case numbers[] = {{999, "", "999"}, {1500, "", "1.5K"}, {2000000, "", "2.0M"},
                            {1500, "x{0}", "x1.5K"}, {3.1e9f, "", "3.1B"}, {12.5f, "", "12.5"}};
    for (const auto& c : numbers) EXPECT_EQ(ZebTools::NumberText(c.number, c.prefix), c.text) << c.number;
    // Only minutes and seconds are shown, and whole hours drop out: 3700 s is 1 h 1 min 40 s and
    // reads "01:40".
    const std::pair<int, const char*> times[] = {{59, "00:59"}, {3600, "00:00"}, {3700, "01:40"}, {75, "01:15"}};
    for (const auto& [seconds, text] : times) EXPECT_EQ(ZebTools::TimeText(seconds), text) << seconds;
}

TEST_F(FwZeb, SetTextTurnsEscapedBreaksIntoLines) {
    auto* go = SceneObject::Create("label");
    auto* text = go->AddComponent<Text>();
    // The literal holds a backslash and an n as two characters, which the label must receive as
    // one line break.
    ZebTools::SetText(go, "a\\nb");
    EXPECT_EQ(text->text(), "a\nb");
    ZebTools::SetTimeText(text, "T ", 61);
    EXPECT_EQ(text->text(), "T 01:01");
    ZebTools::SetText(SceneObject::Create("plain"), "ignored");  // no label: nothing happens
}

TEST(FwZebNumbers, ScientificCountAndPower) {
    float n = 0;
    int p = 0;
    // -2500 is -2.5 times 10 to the 3: the power comes from the size, and the sign stays on the
    // number.
    ZebTools::ToScientificCount(-2500.0f, n, p);
    EXPECT_EQ(p, 3);
    EXPECT_FLOAT_EQ(n, -2.5f);
    // Zero has no logarithm, so it needs its own answer. Both outputs still hold the last result
    // here, which shows that they are overwritten.
    ZebTools::ToScientificCount(0.0f, n, p);
    EXPECT_EQ(p, 0);
    EXPECT_EQ(n, 0.0f);
    ZebTools::ToPower(1500.0f, 3, n);
    EXPECT_FLOAT_EQ(n, 1.5f);
    // One millionth is not kept as a tiny fraction: the result must be exactly zero.
    ZebTools::ToPower(1.0f, 6, n);
    EXPECT_EQ(n, 0.0f);
}

TEST(FwZebAngles, SignedAngles) {
    struct Case {
        Vector3 a, b, c;
        float min, max;
    };
    // The angle is taken at b. GetAngleMax tells going straight on (180) from turning back (0),
    // while GetAngleMin gives 180 for both and shows the side of a turn by its sign.
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, 180.0f, 180.0f},   // straight on
        {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, 180.0f, 0.0f},     // straight back
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, 90.0f, 90.0f},     // left turn in the xy plane
        {{0, 0, 0}, {1, 0, 0}, {1, -1, 0}, -90.0f, 90.0f},   // right turn
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(ZebTools::GetAngleMin(c.a, c.b, c.c), c.min, 1e-3f);
        // Only the size is compared here; the sign of GetAngleMax is checked below, on turns in
        // the xz plane.
        EXPECT_NEAR(std::fabs(ZebTools::GetAngleMax(c.a, c.b, c.c)), std::fabs(c.max), 1e-3f);
    }
    EXPECT_NEAR(ZebTools::GetAngleMax({0, 0, 0}, {0, 0, 1}, {1, 0, 1}), 90.0f, 1e-3f);
    EXPECT_NEAR(ZebTools::GetAngleMax({0, 0, 0}, {0, 0, 1}, {-1, 0, 1}), -90.0f, 1e-3f);
}

TEST(FwZebGeometry, ScreenCornersAndTopDown) {
    Vector3 p{0, 0, 0}, r{1, 0, 0}, u{0, 1, 0}, f{0, 0, 1};
    // At distance 10, half of 90 degrees gives a half height of 10 * tan 45 = 10, and the aspect
    // of 2 makes the half width 20. Corner 0 is top left and corner 3 bottom right.
    auto c = ZebTools::GetScreenCorners(p, r, u, f, 90.0f, 2.0f, 10.0f);
    EXPECT_NEAR(c[0].x, -20.0f, 1e-3f);
    EXPECT_NEAR(c[0].y, 10.0f, 1e-3f);
    EXPECT_NEAR(c[3].x, 20.0f, 1e-3f);
    EXPECT_NEAR(c[3].y, -10.0f, 1e-3f);
    EXPECT_NEAR(c[3].z, 10.0f, 1e-3f);
    // The three extra arguments turn the vertical order over: corner 0 moves from y = 10 to y =
    // -10.
    auto swapped = ZebTools::GetScreenCorners(p, r, u, f, 90.0f, 2.0f, 10.0f, 1.0f, 1.0f, 0.0f);
    EXPECT_NEAR(swapped[0].y, -10.0f, 1e-3f);
    EXPECT_NEAR(swapped[2].y, 10.0f, 1e-3f);
    // Four steps of 90 degrees give seven points, because the ring runs on past its start: point 6
    // repeats point 2.
    auto circle = ZebTools::GetDrawCircleCollider(2.0f, 4);
    ASSERT_EQ(circle.size(), 7u);
    EXPECT_NEAR(circle[0].y, 2.0f, 1e-5f);
    EXPECT_NEAR(circle[1].x, 2.0f, 1e-5f);  // clockwise from the top
    EXPECT_NEAR(circle[6].x, circle[2].x, 1e-5f);
}

TEST(FwZebGeometry, LineOutline) {
    // A single point has no direction to widen, so there is no outline.
    EXPECT_FALSE(ZebTools::TrajectoryCreatePolygonCollider({{0, 0, 0}}, 2.0f).has_value());
    // Width 2 puts each side 1 away from the line. The outline goes along one side and returns
    // along the other, so point i faces point 5 - i.
    auto open = ZebTools::TrajectoryCreatePolygonCollider({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, 2.0f);
    ASSERT_TRUE(open.has_value());
    ASSERT_EQ(open->size(), 6u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(std::fabs((*open)[i].y), 1.0f, 1e-4f);
        EXPECT_NEAR((*open)[i].y, -(*open)[5 - i].y, 1e-4f);  // the sides mirror each other
        EXPECT_NEAR((*open)[i].x, (*open)[5 - i].x, 1e-4f);
    }
    // A closed line has five points a side, one more than the corners passed, hence 10.
    auto loop = ZebTools::TrajectoryCreatePolygonCollider({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, 2.0f, 1.0f, true);
    ASSERT_TRUE(loop.has_value());
    EXPECT_EQ(loop->size(), 10u);
}

TEST(FwZebJson, TypedReadsWithFallback) {
    // Numbers may be stored as strings or as plain numbers. Text that is no number, a missing key,
    // null, or a document that is not an object gives the fallback.
    auto line = nlohmann::json::parse(R"({"n":"12","f":"1.5","bad":"abc","num":7,"nul":null})");
    EXPECT_EQ(ZebTools::JsonTryGetData<int>(line, "n", -1), 12);
    EXPECT_EQ(ZebTools::JsonTryGetData<int>(line, "bad", -1), -1);
    EXPECT_EQ(ZebTools::JsonTryGetData<int>(line, "missing", -1), -1);
    EXPECT_EQ(ZebTools::JsonTryGetData<int>(line, "nul", -1), -1);
    EXPECT_EQ(ZebTools::JsonTryGetData<int>(line, "num", -1), 7);
    EXPECT_FLOAT_EQ(ZebTools::JsonTryGetData<float>(line, "f", 0.0f), 1.5f);
    EXPECT_EQ(ZebTools::JsonTryGetData<std::string>(line, "bad", "x"), "abc");
    EXPECT_EQ(ZebTools::JsonTryGetData<int>(nlohmann::json::array(), "n", 3), 3);
}

TEST(FwZebColour, HtmlColoursFallBackToBlue) {
    EXPECT_EQ(ZebTools::ColorHx16toRGB("#FF0000"), Color(1, 0, 0, 1));
    EXPECT_EQ(ZebTools::ColorHx16toRGB("not a colour"), Color(0, 0, 1, 1));
}

TEST_F(FwZeb, CurrentTimeReadsTheLocalClock) {
    LocalDateTime t;
    t.year = 2026;
    t.month = 12;
    t.day = 18;
    t.hour = 10;
    LocalClock::SetFixed(t);
    EXPECT_DOUBLE_EQ(ZebTools::GetCurrentTime(), t.WallSeconds());
    LocalClock::Advance(3600);
    EXPECT_DOUBLE_EQ(ZebTools::GetCurrentTime(), t.WallSeconds() + 3600);
    EXPECT_DOUBLE_EQ(ZebTools::GetCurrentTimeInMills(), (t.WallSeconds() + 3600) * 1000.0);
    // The fixed time is shared by the whole process, so it is cleared here to keep it from later
    // tests.
    LocalClock::ClearOverride();
}

}  // namespace
