/*
 * Exercises the engine's static services: remote settings, the analytics record, log sinks, score
 * boards, the local clock and network reachability. Each test calls a service, then reads back
 * what it holds or what it wrote to the captured log. The services keep their state in statics and
 * not in objects, so several tests end with an engine reset and check that the record, sign-in,
 * clock mode or override is gone.
 */
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "bench/support/AllocationCounter.h"
#include "engine/core/AddressSanitizer.h"
#include "engine/services/Analytics.h"
#include "engine/services/LocalClock.h"
#include "engine/services/Network.h"
#include "engine/services/RemoteSettings.h"
#include "engine/services/Social.h"
#include "support/EngineTest.h"

using namespace engine;
using testing_support::EngineTest;

class ServicesRemote : public EngineTest {};

// Each fallback differs from the shipped value, so a pass means the setting itself was read. The
// last key does not exist, and there the fallback comes back.
TEST_F(ServicesRemote, ShippedDefaults) {
    EXPECT_FALSE(RemoteSettings::GetBool("EnableBanner", true));
    EXPECT_TRUE(RemoteSettings::GetBool("CanAdsByRemote", false));
    EXPECT_EQ(RemoteSettings::GetInt("show_interstitial_ads_time", 0), 1);
    EXPECT_TRUE(RemoteSettings::GetBool("show_interstitial_ads_mask", false));
    EXPECT_EQ(RemoteSettings::GetString("no_such_key", "d"), "d");
}

TEST_F(ServicesRemote, WrongTypeAndBadFileAnswerDefaults) {
    // A text stored under a key read as a bool is not converted: the caller's fallback is returned
    // and the mismatch is logged.
    RemoteSettings::Set("EnableBanner", "yes");
    EXPECT_TRUE(RemoteSettings::GetBool("EnableBanner", true));
    EXPECT_TRUE(log.Contains("'EnableBanner' has the wrong type"));

    WriteFile("assets/Config/RemoteSettings.json", "{ not json");
    // The root has to move before Reload, which looks for Config/RemoteSettings beneath it.
    Resources::SetRoot(tempDir() / "assets");
    RemoteSettings::Reload();
    EXPECT_TRUE(RemoteSettings::GetBool("CanAdsByRemote", true));
    // The shipped value of this key is true, the same as the fallback above, so only HasKey shows
    // that a malformed file leaves the old settings gone.
    EXPECT_FALSE(RemoteSettings::HasKey("CanAdsByRemote"));
    EXPECT_TRUE(log.Contains("Config/RemoteSettings is missing or malformed"));
}

class ServicesAnalytics : public EngineTest {};

TEST_F(ServicesAnalytics, KeepsEventsInOrderAndLogsEach) {
    Analytics::CustomEvent("first");
    Analytics::CustomEvent("second", AnalyticsParams{{"time", 12}, {"ok", true}, {"outLv", std::string("-1")}});
    const auto& sent = Analytics::Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].name, "first");
    // An event sent without a map is recorded as having none, which differs from an empty map.
    EXPECT_FALSE(sent[0].parameters.has_value());
    EXPECT_EQ(sent[1].name, "second");
    EXPECT_EQ(ParamsText(*sent[1].parameters), "time:12 ok:True outLv:-1 ");
    EXPECT_TRUE(log.Contains("Analytics event second : time:12 ok:True outLv:-1"));
}

TEST_F(ServicesAnalytics, InvariantText) {
    struct Case {
        AnalyticsValue value;
        const char* text;
    } cases[] = {
        {true, "True"}, {false, "False"}, {-7, "-7"}, {9000000000LL, "9000000000"},
        {2.5, "2.5"},   {0.1, "0.1"},     {std::string("a,b"), "a,b"}, {std::monostate{}, ""},
    };
    // If this locale is not installed, setlocale returns null and changes nothing, and the cases
    // still run under the old one.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // a comma-decimal locale must not leak in
    for (const auto& c : cases) EXPECT_EQ(ToInvariantText(c.value), c.text);
    // The numeric locale belongs to the whole process, so it is set back for the tests that
    // follow.
    std::setlocale(LC_NUMERIC, "C");
}

// Lines are made in kept room: a sink that logs gets its own line, and the sinks after it still
// the line they were called for, escaped as ever.
TEST_F(ServicesAnalytics, ALineLoggedBySinkLeavesTheOuterLineWhole) {
    std::vector<std::string> seen;
    // The check for "outer" keeps the sink from answering its own line, which would recurse
    // without end.
    const int echo = Log::AddSink([](LogLevel, const std::string& line) {
        if (line.rfind("outer", 0) == 0) Log::Info("inner, logged by a sink while the outer line is handed round");
    });
    // This sink is added after the echo, so the inner line has gone to every sink before the outer
    // line gets here. That is why seen starts with the inner one.
    const int record = Log::AddSink([&seen](LogLevel, const std::string& line) { seen.push_back(line); });
    const std::string outer = "outer " + std::string(300, 'x') + "\n";
    Log::Info(outer);
    Log::Info("after");
    // The sink holds a reference to seen, so it has to be removed before the test returns, also
    // when an assertion below ends it early.
    Log::RemoveSink(record);
    Log::RemoveSink(echo);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], "inner, logged by a sink while the outer line is handed round");
    EXPECT_EQ(seen[1], "outer " + std::string(300, 'x') + "\\n");
    EXPECT_EQ(seen[2], "after");
}

// Past 1000 the oldest go; what is kept stays in order, also read between sends.
TEST_F(ServicesAnalytics, KeepsTheNewestThousandInOrder) {
    // Entry count and text length vary with i, so leftovers from another event would show in the
    // comparison. For i = 8 there is one extra entry (8 % 7) with 20 letters (8 % 3 * 10).
    auto params = [](int i) {
        AnalyticsParams p{{"i", i}};
        for (int k = 0; k < i % 7; ++k) p.emplace_back("k" + std::to_string(k), std::string(i % 3 * 10, 'x'));
        return p;
    };
    for (int i = 0; i < 1600; ++i) {
        Analytics::CustomEvent("e" + std::to_string(i), i % 5 ? std::optional(params(i)) : std::nullopt);
        // By now 1201 events have been sent and the oldest 201, e0 to e200, have been dropped.
        if (i == 1200) {
            EXPECT_EQ(Analytics::Sent().front().name, "e201");
        }
    }
    const auto& sent = Analytics::Sent();
    ASSERT_EQ(sent.size(), 1000u);
    for (int i = 600; i < 1600; ++i) {
        const AnalyticsEvent& e = sent[static_cast<size_t>(i - 600)];
        ASSERT_EQ(e.name, "e" + std::to_string(i));
        ASSERT_EQ(e.parameters.has_value(), i % 5 != 0);
        if (e.parameters) {
            EXPECT_EQ(ParamsText(*e.parameters), ParamsText(params(i)));
        }
    }
}

// Room kept for the next events: recording a long name and text, an event with no map and one
// with more entries than the room makes no heap call, and each is recorded as sent.
TEST_F(ServicesAnalytics, EventsSentIntoKeptRoomAreRecordedWithoutHeapCalls) {
    // The name and both maps are built before counting starts, so their own allocations stay out
    // of the result. The name is long enough that an ordinary copy of it would need the heap.
    const std::string name = "HC-an-event-name-longer-than-a-short-text";
    const std::optional<AnalyticsParams> text = AnalyticsParams{{"data", std::string("a text longer than a short text's room")}};
    const std::optional<AnalyticsParams> two = AnalyticsParams{{"time", 12}, {"ok", true}};
    Analytics::CustomEvent("before");  // the log line and the record made
    // Room for the three events measured below; the one already sent stays in the record, which
    // therefore ends with four.
    Analytics::KeepRoom(3);
    // Only the record is measured: the test's log capture keeps its lines.
    const LogLevel level = Log::MinLevel();
    Log::SetMinLevel(LogLevel::Warning);
    const alloc_count::Totals before = alloc_count::ThisThread();
    Analytics::CustomEvent(name, text);
    Analytics::CustomEvent(name);
    Analytics::CustomEvent("short", two);
    const long calls = alloc_count::ThisThread().allocations - before.allocations;
    // The level is put back before the assertions, so a failing one can't leave the log muted.
    Log::SetMinLevel(level);
    if (!kAddressSanitizer) {
        EXPECT_EQ(calls, 0);
    }
    const auto& sent = Analytics::Sent();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[1].name, name);
    ASSERT_TRUE(sent[1].parameters.has_value());
    EXPECT_EQ(ParamsText(*sent[1].parameters), "data:a text longer than a short text's room ");
    EXPECT_FALSE(sent[2].parameters.has_value());
    ASSERT_TRUE(sent[3].parameters.has_value());
    EXPECT_EQ(ParamsText(*sent[3].parameters), "time:12 ok:True ");
}

TEST_F(ServicesAnalytics, EngineResetClearsTheRecord) {
    Analytics::CustomEvent("x");
    engine().Reset();
    EXPECT_TRUE(Analytics::Sent().empty());
}

class ServicesSocial : public EngineTest {};

TEST_F(ServicesSocial, NotAuthenticatedKeepsNothing) {
    // Starting from true, the false below can only come from the callback, which has therefore run
    // before Authenticate returns.
    bool answer = true;
    Social::Authenticate([&](bool ok) { answer = ok; });
    EXPECT_FALSE(answer);
    EXPECT_FALSE(Social::localUser().authenticated);
    Social::ReportScore(10, "board", [&](bool ok) { answer = ok; });
    EXPECT_FALSE(answer);
    EXPECT_TRUE(Social::LocalScores("board").empty());
}

TEST_F(ServicesSocial, LocalBoardsSortBestFirst) {
    Social::SetAuthenticated(true);
    // The last score does not fit in 32 bits, so it also checks that scores are kept and sorted as
    // 64-bit values.
    for (long long s : {5LL, 30LL, 10LL, 5000000000LL}) Social::ReportScore(s, "board");
    EXPECT_EQ(Social::LocalScores("board"), (std::vector<long long>{5000000000LL, 30, 10, 5}));
    Social::ReportProgress("ach", 50);
    // A lower report does not take back progress already made: 50 stays.
    Social::ReportProgress("ach", 20);
    EXPECT_EQ(Social::LocalProgress("ach"), 50);
    engine().Reset();
    EXPECT_FALSE(Social::localUser().authenticated);
}

class ServicesClock : public EngineTest {};

TEST_F(ServicesClock, FixedClockAdvancesAndDatesRollOver) {
    LocalClock::SetFixed({2024, 2, 28, 23, 59, 30});
    EXPECT_EQ(LocalClock::Now().ToString(), "2024-02-28 23:59:30");
    // 45 seconds after 23:59:30 is 00:00:15 the next day, and 2024 is a leap year, so that day is
    // 29 February.
    LocalClock::Advance(45);
    EXPECT_EQ(LocalClock::Now().ToString(), "2024-02-29 00:00:15");
    EXPECT_EQ(LocalClock::Now().AddDays(1).ToString(), "2024-03-01 00:00:15");
    // At replaces the time of day and keeps the date.
    EXPECT_EQ(LocalClock::Now().At(12, 15, 0).ToString(), "2024-02-29 12:15:00");
    EXPECT_EQ(LocalClock::Now().DayOfWeek(), 4);  // a Thursday
    EXPECT_EQ(LocalDateTime{}.WallSeconds(), 0.0);
    EXPECT_EQ(LocalDateTime::FromWallSeconds(-1).ToString(), "1969-12-31 23:59:59");
    // Ticks are steps of 100 nanoseconds from the start of year 1, and 1970 begins 62135596800
    // seconds after it.
    EXPECT_EQ((LocalDateTime{1970, 1, 1}).Ticks(), 621355968000000000LL);
    engine().Reset();
    EXPECT_FALSE(LocalClock::IsFixed());
}

// A scripted run's clock: it moves with the engine's unscaled time, frame by frame.
TEST_F(ServicesClock, AClockFollowingGameTimeMovesWithTheFrames) {
    LocalClock::FollowGameTime();
    ASSERT_TRUE(LocalClock::FollowsGameTime());
    const double start = LocalClock::NowSeconds();
    Frames(120);  // two seconds of game time, in no time at all
    EXPECT_NEAR(LocalClock::NowSeconds() - start, 2.0, 0.05);
    // Advance adds to the time followed so far: 2 seconds of frames and 60 more make 62.
    LocalClock::Advance(60);
    EXPECT_NEAR(LocalClock::NowSeconds() - start, 62.0, 0.05);
    engine().Reset();
    EXPECT_FALSE(LocalClock::FollowsGameTime());
}

class ServicesNetwork : public EngineTest {};

// The desktop reads its interfaces; an override stands until the next engine reset.
TEST_F(ServicesNetwork, ReachabilityHasTheEnginesNames) {
    // What the machine reports depends on its connection, so the answer is kept and compared with
    // itself after the reset.
    const NetworkReachability found = Network::InternetReachability();
    EXPECT_NE(found, NetworkReachability::ReachableViaCarrierDataNetwork) << "a desktop has no carrier network";
    Network::SetOverride(NetworkReachability::NotReachable);
    EXPECT_STREQ(Network::Name(Network::InternetReachability()), "NotReachable");
    Network::SetOverride(NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_STREQ(Network::Name(Network::InternetReachability()), "ReachableViaCarrierDataNetwork");
    engine().Reset();
    EXPECT_EQ(Network::InternetReachability(), found);
    EXPECT_STREQ(Network::Name(NetworkReachability::ReachableViaLocalAreaNetwork), "ReachableViaLocalAreaNetwork");
}
