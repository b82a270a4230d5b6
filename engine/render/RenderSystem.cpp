#include "engine/render/RenderSystem.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ForeignHeap.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/CanvasDraw.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"

namespace engine {

RenderSystem& RenderSystem::Instance() {
    static RenderSystem system;
    return system;
}

RenderSystem::RenderSystem() { Engine::Instance().AddSystem(this); }

// Made before the first frame, so it never joins the engine's systems while they run.
static const bool kRenderSystemMade = (RenderSystem::Instance(), true);

void RenderSystem::Render() {
    if (drawEachFrame && Graphics::available()) RenderFrame();
}

void RenderSystem::OnReset() { RenderSettings::Reset(); }

void RenderSystem::OnQuit() {}

void RenderSystem::RenderFrame() {
    if (!Graphics::available()) return;
    ForeignHeap driver;  // the GPU driver's own heap calls
    Graphics::stats() = {};
    int w = std::max(1, Screen::width()), h = std::max(1, Screen::height());
    Camera::allCameras(mCameras);
    // Cameras with their own targets first, so the screen can show what they drew.
    for (size_t i = 0; i < mCameras.size(); ++i)
        if (mCameras[i]->targetTexture) DrawCamera(*mCameras[i], false);
    Graphics::BindTarget(nullptr, w, h);
    Graphics::Clear(true, true, Color::black());
    for (size_t i = 0; i < mCameras.size(); ++i)
        if (!mCameras[i]->targetTexture) DrawCamera(*mCameras[i], true);
    Graphics::BindTarget(nullptr, w, h);
    CanvasDraw::Draw(nullptr, w, h);
    Graphics::Present();
}

void RenderSystem::RenderCamera(Camera& camera) {
    if (!Graphics::available()) return;
    DrawCamera(camera, !camera.targetTexture);
}

void RenderSystem::DrawCamera(Camera& camera, bool toScreen) {
    int w = std::max(1, Screen::width()), h = std::max(1, Screen::height());
    if (toScreen) {
        camera.ClearTargetSize();
        Graphics::BindTarget(nullptr, w, h);
    } else {
        Graphics::BindTarget(camera.targetTexture.get(), 0, 0);
    }
    Rect px = camera.pixelRect();
    Graphics::SetViewport(static_cast<int>(px.x), static_cast<int>(px.y), static_cast<int>(px.width + 0.5f),
                          static_cast<int>(px.height + 0.5f));
    Graphics::SetScissor(px);
    switch (camera.clearFlags) {
    case CameraClearFlags::Skybox: Graphics::Clear(true, true, RenderSettings::skyboxColor); break;
    case CameraClearFlags::SolidColor: Graphics::Clear(true, true, camera.backgroundColor); break;
    case CameraClearFlags::Depth: Graphics::Clear(false, true, Color::black()); break;
    case CameraClearFlags::Nothing: break;
    }
    Graphics::SetScissor({});

    Graphics::ViewState view;
    view.view = camera.worldToCameraMatrix();
    view.projection = camera.projectionMatrix();
    view.cameraPosition = camera.transform().position();
    view.ambient = RenderSettings::ambientLight;
    if (Light* light = Light::Sun()) {
        view.lightDirection = light->transform().forward();
        view.lightColor = light->color * light->intensity;
    } else {
        view.lightColor = Color::black();
    }
    view.fog = RenderSettings::fog && RenderSettings::fogMode == FogMode::Linear;
    view.fogColor = RenderSettings::fogColor;
    view.fogStart = RenderSettings::fogStartDistance;
    view.fogEnd = RenderSettings::fogEndDistance;
    Graphics::SetView(view);

    // A camera drawing into a texture from a draw call gets a list of its own.
    std::vector<Item> nested;
    std::vector<Item>& items = mItemsInUse ? nested : mItems;
    mItemsInUse = true;
    items.clear();
    Vector3 eye = view.cameraPosition;
    for (Renderer* r : Renderer::Active()) {
        if (!((camera.cullingMask >> r->gameObject().layer()) & 1u)) continue;
        float d = r->queue() >= 2500 ? (r->bounds().center - eye).sqrMagnitude() : 0.0f;
        items.push_back({r, r->queue(), d, static_cast<int>(items.size())});
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.queue >= 2500) {
            if (a.renderer->sortingOrder != b.renderer->sortingOrder) return a.renderer->sortingOrder < b.renderer->sortingOrder;
            if (a.distance != b.distance) return a.distance > b.distance;
        }
        return a.order < b.order;
    });
    for (const Item& it : items)
        Engine::SafeCall("Draw", it.renderer, [&] { it.renderer->Draw(camera); });
    if (&items == &mItems) mItemsInUse = false;
    CanvasDraw::Draw(&camera, camera.pixelWidth(), camera.pixelHeight());
    if (!toScreen) camera.ClearTargetSize();
}

namespace ScreenCapture {

std::shared_ptr<Texture2D> CaptureScreenshotAsTexture() {
    if (!Graphics::available()) return nullptr;
    int w = std::max(1, Screen::width()), h = std::max(1, Screen::height());
    Graphics::BindTarget(nullptr, w, h);
    return Graphics::ReadTarget(0, 0, w, h);
}

bool CaptureScreenshot(const std::filesystem::path& file) {
    std::string why;
    if (!Graphics::EnsureContext(&why)) {
        Log::Error(Str("Cannot save the screenshot ", file.string(), ": no OpenGL context (", why, ")"));
        return false;
    }
    RenderSystem::Instance().RenderFrame();
    auto tex = CaptureScreenshotAsTexture();
    return tex && tex->SavePNG(file);
}

std::shared_ptr<Texture2D> RenderCamera(Camera& camera, int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (!Graphics::available()) {
        static bool said = false;
        if (!said) Log::Warning("No OpenGL context: camera pictures are the camera's clear colour");
        said = true;
        Color c = camera.clearFlags == CameraClearFlags::SolidColor ? camera.backgroundColor : RenderSettings::skyboxColor;
        return std::make_shared<Texture2D>(width, height, c);
    }
    auto saved = camera.targetTexture;
    auto target = std::make_shared<RenderTexture>(width, height);
    camera.targetTexture = target;
    RenderSystem::Instance().RenderCamera(camera);
    camera.targetTexture = saved;
    auto tex = target->ReadPixels();
    return tex ? tex : std::make_shared<Texture2D>(width, height, camera.backgroundColor);
}

}  // namespace ScreenCapture

}  // namespace engine
