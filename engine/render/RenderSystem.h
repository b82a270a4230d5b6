// The render system: at the end of each frame, every enabled camera in depth order draws the
// renderers on its culling mask (opaque first, then blended ones back to front) into its
// target texture or the screen buffer; then the screen canvases go on top and the frame is
// shown in the window. A sphere or capsule drawn small is drawn with a lighter mesh that looks
// the same at that size. With no GL context (headless, no display) nothing is drawn.
// ScreenCapture reads frames back for PNGs (test screenshots, editor thumbnails, sharing).
#pragma once
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Graphics.h"
#include "engine/render/Texture.h"

namespace engine {

class Camera;
class Mesh;
class Renderer;
struct Bounds;

class RenderSystem : public EngineSystem {
public:
    static RenderSystem& Instance();
    const char* SystemName() const override { return "Render"; }
    int Order() const override { return 1000; }
    void Render() override;
    void OnReset() override;
    void OnQuit() override;

    // One whole frame into the screen buffer (Screen::width x height) and the window.
    void RenderFrame();
    // One camera into its target texture, else the screen buffer.
    void RenderCamera(Camera& camera);
    // False in headless runs: frames are drawn only when asked (screenshots, tests).
    bool drawEachFrame = true;

private:
    RenderSystem();
    void DrawCamera(Camera& camera, bool toScreen);
    struct Item {
        Renderer* renderer;
        int queue;
        float distance;
        int order;  // place in the renderer list, for a sort that keeps it among equals
        const Mesh* mesh;  // the renderer's batchMesh()
        bool drawn;        // already drawn in the batch of an earlier item
    };
    void DrawItems(std::vector<Item>& items, Camera& camera);
    // How big a camera shows things: screen pixels per world unit at a model's place.
    struct Sizing {
        explicit Sizing(const Camera& camera);
        float PixelsPerUnit(const Matrix4x4& model) const;
        Vector3 eye, forward;
        bool orthographic;
        float pixels;  // per unit at depth 1 (perspective) or anywhere (orthographic)
    };
    // What a camera sees, as half-spaces: a box wholly outside one is out of view.
    struct Frustum {
        explicit Frustum(const Matrix4x4& viewProjection);
        bool Outside(const Bounds& box) const;
        Vector4 planes[5];
    };
    // Kept across frames.
    std::vector<Camera*> mCameras;
    std::vector<Item> mItems;
    std::vector<Graphics::MeshInstance> mInstances;
    bool mItemsInUse = false;
};

namespace ScreenCapture {
// The last frame of the screen buffer; null with no GL context or before the first frame.
std::shared_ptr<Texture2D> CaptureScreenshotAsTexture();
// Draws a fresh frame (making an off-screen context when there is none) and writes it as PNG.
bool CaptureScreenshot(const std::filesystem::path& file);
// The camera's view at width x height as a texture. Never null: with no GL context it is the
// camera's clear colour (and says so once).
std::shared_ptr<Texture2D> RenderCamera(Camera& camera, int width, int height);
}  // namespace ScreenCapture

}  // namespace engine
