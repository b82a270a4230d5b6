// A steady frame of the game allocates nothing: the campaign's busiest maps, Hell mode and a
// Bounty round at its cap of objects under automatic fire, once the pools and the lists kept
// across frames have reached their size.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "bench/support/SceneRun.h"

namespace {

using bench_support::Fire;

struct FrameCase {
    const char* what;
    std::function<std::unique_ptr<bench_support::ShootingScene>()> make;
};

class FrameAllocations : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameAllocations, SteadyFramesAllocateNothing) {
    auto shooting = GetParam().make();
    ASSERT_TRUE(shooting->error().empty()) << shooting->error();
    shooting->WarmUp();
    bench_support::FrameRecord record(240);
    for (int i = 0; i < 240; ++i) record.Measure([&] { shooting->Frame(); });
    EXPECT_EQ(record.framesThatAllocated(), 0)
        << "up to " << record.mostAllocationsInAFrame()
        << " allocations in a frame; in a debugger, alloc_count::AllocatedInWindow stops at each";
}

const FrameCase kCases[] = {
    {"map_50_ten_in_flight", [] { return std::make_unique<bench_support::CampaignUnderFire>(50); }},
    {"map_100_at_the_guns_rate",
     [] { return std::make_unique<bench_support::CampaignUnderFire>(100, Fire::AtTheGunsRate); }},
    {"hell_ten_in_flight", [] { return std::make_unique<bench_support::HellUnderFire>(); }},
    {"bounty_at_its_cap_ten_in_flight", [] { return std::make_unique<bench_support::BountyUnderFire>(); }},
};
INSTANTIATE_TEST_SUITE_P(Scenes, FrameAllocations, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
