// UI, tween and animator costs per frame: the pointer ray-cast over a canvas of 500 elements,
// 1,000 running tweens, 100 animators.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"

namespace {
using namespace engine;

// Times three per-frame services by calling them directly, the event system's ray-cast, the tween
// update and the animators' Advance, so the rest of an engine tick is not counted. Each benchmark
// calls Fresh for an empty engine and a 1080 x 1920 screen, builds its objects outside the timed
// loop and resets the engine at the end.
void Fresh() {
    Log::SetEcho(false);
    Engine::Instance().Reset();
    Screen::SetSize(1080, 1920);
}

// 500 images in rows of 20, half of them raycast targets, under a few panels.
void BM_UiPointerRaycast500(benchmark::State& state) {
    Fresh();
    SceneObject* root = SceneObject::Create("Canvas");
    root->AddComponent<Canvas>()->Refresh();
    SceneObject* panel = nullptr;
    for (int i = 0; i < 500; ++i) {
        // A new panel every 50 items makes ten. Anchors at opposite corners with a zero size delta
        // stretch each one over the whole canvas, so the items' positions count from the same
        // corner in all of them.
        if (i % 50 == 0) {
            panel = SceneObject::Create("Panel", root);
            auto* rt = RectTransform::Of(*panel);
            rt->SetAnchors({0, 0}, {1, 1});
            rt->SetSizeDelta({0, 0});
        }
        SceneObject* o = SceneObject::Create("Item", panel);
        auto* rt = RectTransform::Of(*o);
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetSizeDelta({50, 50});
        // The 52-unit step leaves 2 units between items of 50: i = 47 is column 7, row 2, at (391,
        // 131).
        rt->SetAnchoredPosition({27.0f + (i % 20) * 52.0f, 27.0f + (i / 20) * 52.0f});
        o->AddComponent<Image>()->raycastTarget = i % 2 == 0;
    }
    // One vector serves all the ray-casts, so its storage can be used again.
    std::vector<RaycastResult> hits;
    PointerEventData data;
    float x = 0;
    for (auto _ : state) {
        data.position = {x, 600};
        EventSystem::current().RaycastAll(data, hits);
        benchmark::DoNotOptimize(hits.data());
        // Sweeps x through 0, 7, 14 up to 1001, then starts again, at a height that runs through
        // the row at y = 599. Even and odd columns alternate, so the pointer passes over raycast
        // targets and non-targets.
        x = x > 1000 ? 0 : x + 7;
    }
    Engine::Instance().Reset();
}
BENCHMARK(BM_UiPointerRaycast500)->Unit(benchmark::kMicrosecond);

void BM_Tweens1000OneFrame(benchmark::State& state) {
    Fresh();
    std::vector<SceneObject*> objs;
    std::vector<float> values(250);
    for (int i = 0; i < 250; ++i) objs.push_back(SceneObject::Create("T"));
    for (int i = 0; i < 1000; ++i) {
        // There are 250 tweens of each kind, and every object index comes up four times. Index 0
        // gets i = 0 and 500 as moves and i = 250 and 750 as rotations, so two tweens of one kind
        // share a target.
        Transform& t = objs[i % 250]->transform();
        switch (i % 4) {
        case 0: Tween::LocalMove(t, {100, 0, 0}, 5.0f).SetLoops(-1, LoopType::Yoyo); break;
        case 1: Tween::Scale(t, 2.0f, 3.0f).SetEase(Ease::OutBack).SetLoops(-1); break;
        case 2: Tween::LocalRotate(t, {0, 180, 0}, 4.0f).SetLoops(-1); break;
        default: {
            // The vector has its full size from the start and never grows, so this pointer stays
            // valid for the endless tween that reads and writes through it.
            float* f = &values[i % 250];
            Tween::To([f] { return *f; }, [f](float v) { *f = v; }, 1.0f, 2.0f).SetLoops(-1).SetId(f);
            break;
        }
        }
    }
    for (auto _ : state) Tween::UpdateAll(1.0f / 60, 1.0f / 60);
    state.counters["tweens"] = Tween::ActiveCount();
    Engine::Instance().Reset();
}
BENCHMARK(BM_Tweens1000OneFrame)->Unit(benchmark::kMicrosecond);

void BM_Animators100OneFrame(benchmark::State& state) {
    Fresh();
    auto clip = AnimationClip::Parse(nlohmann::json::parse(R"({"name": "Pulse", "length": 1, "loop": true,
      "curves": [{"path": "", "property": "localScale", "keys": [[0, 1, 1, 1], [0.5, 1.2, 1.2, 1.2], [1, 1, 1, 1]]},
                 {"path": "Icon", "property": "localEulerAngles.z", "keys": [[0, 0], [1, 360]]},
                 {"path": "Icon", "property": "color", "keys": [[0, 1, 1, 1, 1], [1, 1, 0.5, 0.5, 1]]}],
      "events": [{"time": 0.5, "function": "Beat", "int": 1}]})"),
                                     "bench");
    // All 100 animators share this controller and its clip.
    auto ctl = std::make_shared<AnimatorController>();
    AnimatorState s;
    s.name = "pulse";
    s.clip = clip;
    ctl->states.push_back(s);
    std::vector<Animator*> anims;
    for (int i = 0; i < 100; ++i) {
        SceneObject* o = SceneObject::Create("Anim");
        // The name has to match the "Icon" path in the clip's curves, and the Image gives the
        // colour curve something to write to.
        SceneObject::Create("Icon", o)->AddComponent<Image>();
        // An empty receiver for the clip's event, which comes up once per second of clip time, or
        // every 60 steps.
        o->AddComponent<Component>()->RegisterMessage("Beat", [](const MessageArg&) {});
        auto* a = o->AddComponent<Animator>();
        a->SetController(ctl);
        anims.push_back(a);
    }
    for (auto _ : state)
        for (Animator* a : anims) a->Advance(1.0f / 60);
    Engine::Instance().Reset();
}
BENCHMARK(BM_Animators100OneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
