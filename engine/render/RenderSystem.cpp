#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
    // Room for every renderer the list has room for: a frame that sees more of them than any
    // before does not grow the list.
    const std::vector<Renderer*>& renderers = Renderer::Active();
    items.reserve(renderers.capacity());
    Vector3 eye = view.cameraPosition;
    const Sizing sizing(camera);
    const Frustum frustum(view.projection * view.view);
    for (Renderer* r : renderers) {
        if (!((camera.cullingMask >> r->gameObject().layer()) & 1u)) continue;
        const Mesh* mesh = r->batchMesh();
        const bool sorted = r->queue() >= 2500;  // drawn back to front
        const Bounds bounds = mesh || sorted ? r->bounds() : Bounds();
        // A mesh wholly outside the view is not sent (lines and trails are always drawn).
        if (mesh && frustum.Outside(bounds)) continue;
        float d = sorted ? (bounds.center - eye).sqrMagnitude() : 0.0f;
        if (mesh && !mesh->lighter.empty())
            mesh = &mesh->ForPixelsPerUnit(sizing.PixelsPerUnit(r->transform().localToWorldMatrix()));
        items.push_back({r, r->queue(), d, static_cast<int>(items.size()), mesh, false});
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.queue >= 2500) {
            if (a.renderer->sortingOrder != b.renderer->sortingOrder) return a.renderer->sortingOrder < b.renderer->sortingOrder;
            if (a.distance != b.distance) return a.distance > b.distance;
        }
        return a.order < b.order;
    });
    DrawItems(items, camera);
    if (&items == &mItems) mItemsInUse = false;
    CanvasDraw::Draw(&camera, camera.pixelWidth(), camera.pixelHeight());
    if (!toScreen) camera.ClearTargetSize();
}

// The four side planes of the view and the plane through the eye, from the rows of the view
// and projection matrix: a point p is inside a plane (a, b, c, d) when a p.x + b p.y + c p.z + d >= 0.
RenderSystem::Frustum::Frustum(const Matrix4x4& viewProjection) {
    auto row = [&](int r) {
        return Vector4{viewProjection.at(r, 0), viewProjection.at(r, 1), viewProjection.at(r, 2), viewProjection.at(r, 3)};
    };
    auto add = [](Vector4 a, Vector4 b, float k) { return Vector4{a.x + k * b.x, a.y + k * b.y, a.z + k * b.z, a.w + k * b.w}; };
    const Vector4 x = row(0), y = row(1), w = row(3);
    planes[0] = add(w, x, 1);
    planes[1] = add(w, x, -1);
    planes[2] = add(w, y, 1);
    planes[3] = add(w, y, -1);
    planes[4] = w;
}

bool RenderSystem::Frustum::Outside(const Bounds& b) const {
    for (const Vector4& p : planes) {
        const float reach = std::fabs(p.x) * b.extents.x + std::fabs(p.y) * b.extents.y + std::fabs(p.z) * b.extents.z;
        if (p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w + reach < 0) return true;
    }
    return false;
}

RenderSystem::Sizing::Sizing(const Camera& camera)
    : eye(camera.transform().position()), forward(camera.transform().forward()), orthographic(camera.orthographic) {
    const float height = camera.pixelRect().height;
    pixels = orthographic ? height / (2.0f * std::max(camera.orthographicSize, 1e-6f))
                          : height / (2.0f * std::tan(camera.fieldOfView * Mathf::Deg2Rad * 0.5f));
}

float RenderSystem::Sizing::PixelsPerUnit(const Matrix4x4& model) const {
    // The longest of the model's axes, at the depth of its origin.
    float scale = 0;
    for (int column = 0; column < 3; ++column)
        scale = std::max(scale, Vector3{model.at(0, column), model.at(1, column), model.at(2, column)}.sqrMagnitude());
    scale = std::sqrt(scale);
    if (orthographic) return scale * pixels;
    const float depth = Vector3::Dot(Vector3{model.at(0, 3), model.at(1, 3), model.at(2, 3)} - eye, forward);
    return depth > scale ? scale * pixels / depth : std::numeric_limits<float>::infinity();  // close up: in full
}

namespace {
// Whether two materials draw alike but for their colours, which each copy in a batch brings.
bool DrawAlike(const Material& a, const Material& b) {
    return a.mainTexture == b.mainTexture && a.mainTextureScale == b.mainTextureScale &&
           a.mainTextureOffset == b.mainTextureOffset && a.blend == b.blend && a.lit == b.lit &&
           a.smoothness == b.smoothness && a.isPlaceholder == b.isPlaceholder;
}
}  // namespace

// Meshes drawn alike go in one call. Among opaque meshes the order shows only where depths tie,
// so a batch takes the alike meshes of the whole run of opaque meshes it starts; among blended
// ones, and past any other draw, it takes only the alike meshes right after it.
void RenderSystem::DrawItems(std::vector<Item>& items, Camera& camera) {
    for (size_t i = 0; i < items.size(); ++i) {
        Item& first = items[i];
        if (first.drawn) continue;
        if (!first.mesh) {
            Engine::SafeCall("Draw", first.renderer, [&] { first.renderer->Draw(camera); });
            continue;
        }
        const Material& material = *first.renderer->sharedMaterial;
        const Matrix4x4& model = first.renderer->transform().localToWorldMatrix();
        bool mirrored = Graphics::Mirrors(model);
        mInstances.clear();
        mInstances.push_back({model, material.color, material.emission});
        for (size_t j = i + 1; j < items.size(); ++j) {
            Item& other = items[j];
            if (other.drawn) continue;
            const Material* m = other.mesh ? other.renderer->sharedMaterial.get() : nullptr;
            if (m && other.mesh == first.mesh && other.queue == first.queue && DrawAlike(material, *m)) {
                const Matrix4x4& at = other.renderer->transform().localToWorldMatrix();
                if (Graphics::Mirrors(at) == mirrored) {
                    mInstances.push_back({at, m->color, m->emission});
                    other.drawn = true;
                    continue;
                }
            }
            if (material.transparent() || !m || m->transparent() || other.queue != first.queue) break;
        }
        Graphics::DrawMeshInstances(*first.mesh, mInstances.data(), mInstances.size(), material);
    }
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
