// Physics costs: 1,000 ray casts with every hit against 200 colliders, and one step of
// 100 rigid bodies piled on a floor.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace {

// 200 colliders in a 5 x 5 x 8 grid of boxes, spheres and capsules on the bullet's layers.
void BuildGrid() {
    for (int i = 0; i < 200; ++i) {
        SceneObject* o = SceneObject::Create("C" + std::to_string(i));
        o->SetLayer(8 + i % 14);
        o->transform().SetPosition({(i % 5) * 1.5f, ((i / 5) % 5) * 1.5f, (i / 25) * 1.5f});
        switch (i % 3) {
        case 0: o->AddComponent<BoxCollider>()->size = {0.9f, 0.9f, 0.9f}; break;
        case 1: o->AddComponent<SphereCollider>()->radius = 0.5f; break;
        default: o->AddComponent<CapsuleCollider>()->height = 1.4f; break;
        }
    }
}

void BM_RaycastAll1000Rays200Colliders(benchmark::State& state) {
    Engine::Instance().Reset();
    BuildGrid();
    size_t hits = 0;
    for (auto _ : state) {
        for (int r = 0; r < 1000; ++r) {
            // From in front of the grid through it, lengthwise: each ray crosses several colliders.
            float x = static_cast<float>(r % 25) * 0.25f, y = static_cast<float>(r / 25 % 25) * 0.25f;
            Ray ray({x, y, -5.0f}, {0.02f * static_cast<float>(r % 7 - 3), 0.02f * static_cast<float>(r % 5 - 2), 1.0f});
            hits += Physics::RaycastAll(ray, 100.0f, 0x3FF900).size();
        }
    }
    state.counters["hits/ray"] = static_cast<double>(hits) / (static_cast<double>(state.iterations()) * 1000.0);
    Engine::Instance().Reset();
}
BENCHMARK(BM_RaycastAll1000Rays200Colliders)->Unit(benchmark::kMillisecond);

void BM_Step100Bodies(benchmark::State& state) {
    Engine::Instance().Reset();
    SceneObject* floor = SceneObject::Create("Floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = {40, 1, 40};
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 100; ++i) {
        SceneObject* o = SceneObject::Create("B" + std::to_string(i));
        if (i % 2) o->AddComponent<SphereCollider>()->radius = 0.5f;
        else o->AddComponent<BoxCollider>();
        bodies.push_back(o->AddComponent<Rigidbody>());
    }
    auto drop = [&] {
        for (int i = 0; i < 100; ++i) {
            bodies[i]->transform().SetPosition({static_cast<float>(i % 5) * 1.05f, 0.5f + static_cast<float>(i / 25) * 1.1f,
                                                static_cast<float>((i / 5) % 5) * 1.05f});
            bodies[i]->SetVelocity({0, -1, 0});
        }
    };
    drop();
    int steps = 0;
    for (auto _ : state) {
        Physics::Simulate(0.02f);
        if (++steps % 100 == 0) {  // a fresh pile before it settles and sleeps
            state.PauseTiming();
            drop();
            state.ResumeTiming();
        }
    }
    Engine::Instance().Reset();
}
BENCHMARK(BM_Step100Bodies)->Unit(benchmark::kMicrosecond);

}  // namespace
