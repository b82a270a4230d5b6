// One frame drawn off-screen at 540 x 960: 300 lit meshes, then the same with a full canvas.
#include <benchmark/benchmark.h>

#include "bench/support/SceneRun.h"
#include "engine/Engine.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

// Builds a fixed scene of 300 primitives with a camera, a sun and fog, lays a canvas of 120 items
// over it on request, and times drawing it. Run keeps the order: the drawing context comes first,
// then BuildMeshes, which resets the engine and so must precede BuildCanvas, then one untimed
// frame. The engine is not ticked between frames, so the loop redraws an unchanged scene.
void BuildMeshes() {
    Engine::Instance().Reset();
    Screen::SetSize(540, 960);
    SceneObject* cam = SceneObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({0, 8, -22});
    // Aims from the current position, so the camera has to be placed first.
    cam->transform().LookAt({0, 0, 0});
    cam->AddComponent<Camera>();
    SceneObject* sun = SceneObject::Create("Sun");
    sun->transform().SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>();
    RenderSettings::fog = true;
    RenderSettings::fogEndDistance = 60;
    const PrimitiveType types[] = {PrimitiveType::Cube, PrimitiveType::Sphere, PrimitiveType::Cylinder, PrimitiveType::Capsule};
    for (int i = 0; i < 300; ++i) {
        SceneObject* o = CreatePrimitiveObject(types[i % 4]);
        // Three layers of 20 by 5, by integer division: i = 137 gives x = 17 - 9.5 = 7.5, y = 1 *
        // 1.5 and z = 1 * 2.
        o->transform().SetPosition({(i % 20) - 9.5f, (i / 100) * 1.5f, ((i / 20) % 5) * 2.0f});
        // Seven reds and five blues combine into 35 colours.
        o->GetComponent<MeshRenderer>()->material()->color = {0.2f + (i % 7) * 0.1f, 0.5f, 0.8f - (i % 5) * 0.1f, 1};
    }
}

void BuildCanvas() {
    SceneObject* root = SceneObject::Create("Canvas");
    auto* canvas = root->AddComponent<Canvas>();
    canvas->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    // Twice the screen's 540 x 960 on both axes, so the canvas scale is 0.5 whichever axis it
    // follows.
    canvas->referenceResolution = {1080, 1920};
    for (int i = 0; i < 120; ++i) {
        SceneObject* o = SceneObject::Create("Item", root);
        auto* rt = RectTransform::Of(*o);
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetSizeDelta({160, 90});
        rt->SetAnchoredPosition({90.0f + (i % 6) * 180.0f, 60.0f + (i / 6) * 95.0f});
        // Every third item is a text: 40 texts and 80 images.
        if (i % 3 == 2) {
            auto* t = o->AddComponent<Text>();
            t->fontSize = 36;
            t->alignment = TextAnchor::MiddleCenter;
            t->SetText("Gold " + std::to_string(i * 125));
        } else {
            auto* img = o->AddComponent<Image>();
            img->sprite = Sprite::Flat("tile", {0.9f, 0.7f, 0.2f, 1}, {160, 90}, i % 3 ? "" : "+");
            // Item 5 also passes this test but is already a text, so 20 of the 80 images are
            // filled.
            if (i % 4 == 1) {
                img->type = ImageType::Filled;
                img->SetFillAmount(0.7f);
            }
        }
    }
    Canvas::UpdateAll();
}

void Run(benchmark::State& state, bool withCanvas) {
    // Declared first so that it is destroyed last, after the engine's reset below.
    bench_support::DrawnFrames drawn;
    if (!drawn.ok()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    BuildMeshes();
    if (withCanvas) BuildCanvas();
    RenderSystem::Instance().RenderFrame();  // uploads and glyphs before timing
    Graphics::Finish();
    for (auto _ : state) {
        RenderSystem::Instance().RenderFrame();
        // Inside the timed loop, so an iteration pays for its own drawing and leaves no queued
        // work to the next.
        Graphics::Finish();
    }
    state.counters["draws"] = Graphics::stats().drawCalls;
    state.counters["triangles"] = Graphics::stats().triangles;
    Engine::Instance().Reset();
}

void BM_RenderFrame300Meshes(benchmark::State& state) { Run(state, false); }
void BM_RenderFrame300MeshesAndCanvas(benchmark::State& state) { Run(state, true); }

}  // namespace

BENCHMARK(BM_RenderFrame300Meshes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFrame300MeshesAndCanvas)->Unit(benchmark::kMillisecond);
