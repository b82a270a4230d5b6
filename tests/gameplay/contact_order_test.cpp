// The contact calls of a map with breaking bricks (map 50: bricks, targets that break into coins,
// coins landing on the ground) under fire, frame by frame, against the record kept in
// tests/fixtures/gameplay/contact_calls_map_50_COMPILER.txt. Each compiler's floating-point code
// moves the pieces a little differently, so each has its record. Within a step the calls follow
// the colliders' places in memory, which differ between builds, so a frame's calls are compared
// sorted. CONTACT_CALLS_RECORD=1 writes this compiler's record anew from this run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/SceneRun.h"
#include "engine/Engine.h"
#include "engine/physics/Collider.h"
#include "framework/ZebTools.h"
#include "gameplay/GameScene.h"

using namespace engine;

namespace {

constexpr unsigned kSeed = 5;
constexpr int kFrames = 900;
constexpr int kFramesPerShot = 6;
#ifdef __clang__
const char* const kRecord = GAME_SOURCE_DIR "/tests/fixtures/gameplay/contact_calls_map_50_clang.txt";
#else
const char* const kRecord = GAME_SOURCE_DIR "/tests/fixtures/gameplay/contact_calls_map_50_gcc.txt";
#endif

std::vector<std::string>* gCalls = nullptr;
int gFrame = 0;

void Note(const Component& receiver, const char* call, const Collider& other) {
    gCalls->push_back(std::to_string(gFrame) + " " + receiver.TypeName() + " on " + receiver.gameObject().name + " " +
                      call + " " + other.gameObject().name);
}

// Each frame's calls sorted, the frames in order.
std::vector<std::string> SortedByFrame(std::vector<std::string> calls) {
    auto frameOf = [](const std::string& line) { return std::stoi(line.substr(0, line.find(' '))); };
    std::stable_sort(calls.begin(), calls.end(), [&](const std::string& a, const std::string& b) {
        const int fa = frameOf(a), fb = frameOf(b);
        return fa != fb ? fa < fb : a < b;
    });
    return calls;
}

std::vector<std::string> Play() {
    std::vector<std::string> calls;
    gCalls = &calls;
    ZebTools::RandomSource().seed(kSeed);
    bench_support::CampaignUnderFire map(50, bench_support::Fire::None);
    EXPECT_EQ(map.error(), "");
    GameScene* scene = map.scene();
    if (!scene || !map.error().empty()) return calls;
    Physics::contactCallWatcher = &Note;
    // Shots at each level object in turn, bricks and targets, until the map is won.
    size_t next = 0;
    for (gFrame = 0; gFrame < kFrames; ++gFrame) {
        Transform* objects = scene->Tran_ObjParent.get();
        if (objects && objects->childCount() > 0 && gFrame % kFramesPerShot == 0 && scene->Obj_SightTager) {
            Transform* object = objects->GetChild(static_cast<int>(next++ % static_cast<size_t>(objects->childCount())));
            if (Collider* aim = object->gameObject().GetComponentInChildren<Collider>()) {
                scene->Obj_SightTager->transform().SetPosition(aim->transform().TransformPoint(aim->center));
                scene->OnTouchFire(0);
            }
        }
        map.Frame();
    }
    Physics::contactCallWatcher = nullptr;
    gCalls = nullptr;
    return calls;
}

TEST(ContactOrder, AMapWithBreakingBricksMakesTheRecordedCallsInTheRecordedSteps) {
    const std::vector<std::string> calls = Play();
    ASSERT_FALSE(calls.empty()) << "no contact call was made";
    if (std::getenv("CONTACT_CALLS_RECORD")) {
        std::ofstream out(kRecord);
        for (const std::string& line : calls) out << line << "\n";
        ASSERT_TRUE(out.good()) << "cannot write " << kRecord;
        return;
    }
    std::ifstream in(kRecord);
    ASSERT_TRUE(in.good()) << "no record at " << kRecord;
    std::vector<std::string> recorded;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) recorded.push_back(line);
    const std::vector<std::string> now = SortedByFrame(calls), then = SortedByFrame(recorded);
    const auto [a, b] = std::mismatch(now.begin(), now.end(), then.begin(), then.end());
    EXPECT_TRUE(a == now.end() && b == then.end())
        << "first difference: now \"" << (a == now.end() ? "(none)" : *a) << "\", recorded \""
        << (b == then.end() ? "(none)" : *b) << "\"; " << now.size() << " calls now, " << then.size() << " recorded";
}

}  // namespace
