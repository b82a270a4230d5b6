// One shot's launch: the cast along the flight line through a full map's worth of targets,
// the sort of the hits and the scheduling of each on the timer service.
#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "gameplay/GameSetting.h"
#include "gameplay/objects/BrokenControl.h"
#include "gameplay/objects/Fracture.h"
#include "gameplay/objects/Warhead.h"

using namespace engine;

namespace {

// A target: an intact box over a 3 x 3 grid of chunks, layer 17.
void Target(Vector3 at) {
    SceneObject* root = SceneObject::Create("Target");
    root->SetLayer(17);
    root->transform().SetPosition(at);
    root->AddComponent<BoxCollider>()->size = {2.4f, 2.4f, 0.2f};
    for (int i = 0; i < 9; ++i) {
        SceneObject* c = SceneObject::Create("Chunk", root);
        c->transform().SetLocalPosition({(i % 3 - 1) * 0.8f, (i / 3 - 1) * 0.8f, 0});
        c->AddComponent<BoxCollider>()->size = {0.8f, 0.8f, 0.2f};
        c->AddComponent<FracturedChunk>();
    }
    root->AddComponent<FracturedObject>();
    root->AddComponent<BrokenControl>();
}

void BM_BulletLaunch(benchmark::State& state) {
    Engine::Instance().Reset();
    SceneObject* backdrop = SceneObject::Create("Backdrop");
    backdrop->SetLayer(8);
    backdrop->transform().SetPosition({0, 0, 60});
    backdrop->AddComponent<BoxCollider>()->size = {100, 100, 1};
    // Ten targets on the line, twenty beside it.
    for (int i = 0; i < 30; ++i) Target({i < 10 ? 0.0f : (i % 2 ? 5.0f : -5.0f), 0, 5.0f + (i % 10) * 5.0f});
    SceneObject* go = SceneObject::Create("Bullet");
    go->AddComponent<Rigidbody>()->SetUseGravity(false);
    auto* bullet = go->AddComponent<Warhead>();
    Engine::Instance().Tick(1.0 / 60.0);
    for (auto _ : state) {
        bullet->transform().SetPosition(Vector3::zero());
        bullet->ResetFier(2, {0, 0, 40});
        benchmark::DoNotOptimize(bullet->generation());
    }
    Engine::Instance().Reset();
    GameSetting::Unload();  // read here with no game around it: later benchmarks read their own
}
BENCHMARK(BM_BulletLaunch)->Unit(benchmark::kMicrosecond);

}  // namespace
