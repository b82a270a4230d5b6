// Camera: projection and the conversions between world, viewport and screen points.
// Screen points are pixels with the origin at the bottom-left; z is the distance in front.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class RenderTexture;

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Component {
    COMPONENT(Camera)
public:
    Camera();
    ~Camera() override;

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view height in world units
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    uint32_t cullingMask = 0xFFFFFFFFu;
    float depth = 0.0f;          // cameras draw in rising depth order
    Rect rect{0, 0, 1, 1};       // normalized viewport
    // Draw into this texture instead of the screen (editor thumbnails, the share picture).
    std::shared_ptr<RenderTexture> targetTexture;

    // The main camera: the first enabled, active camera tagged "MainCamera".
    static Camera* main();
    // Every enabled, active camera, in depth order.
    static std::vector<Camera*> allCameras();
    // The same into `out` (emptied first), which keeps its room.
    static void allCameras(std::vector<Camera*>& out);

    // Pixel size: a render target's when one is set, else the screen's.
    int pixelWidth() const;
    int pixelHeight() const;
    void SetTargetSize(int width, int height) { mTargetW = width; mTargetH = height; }
    void ClearTargetSize() { mTargetW = mTargetH = 0; }
    bool hasTargetSize() const { return mTargetW > 0 && mTargetH > 0; }
    Rect pixelRect() const;
    float aspect() const;

    // OpenGL-style matrices (the view looks down -Z in camera space).
    Matrix4x4 projectionMatrix() const;
    Matrix4x4 worldToCameraMatrix() const;

    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    Ray ViewportPointToRay(Vector2 viewport) const;
    Ray ScreenPointToRay(Vector2 screen) const;

    // Draws this camera now, into targetTexture or the screen buffer (nothing with no GL context).
    void Render();

    void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) override;

private:
    int mTargetW = 0, mTargetH = 0;
};

}  // namespace engine
