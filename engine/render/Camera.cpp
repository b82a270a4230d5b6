/*
 * Works out a camera's matrices, converts points between world, viewport and screen space, and
 * lists the live cameras in drawing order. Pixel size feeds pixelRect, which feeds aspect, which
 * feeds the projection and the viewport conversions; nothing is cached, so a new target or rect
 * counts from the next call. The screen conversions are built on the viewport ones. Each camera is
 * in Instances<Camera> from construction to destruction, and main and allCameras look there.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Instances.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"

namespace engine {

REGISTER_COMPONENT(Camera);

Camera::Camera() { Instances<Camera>::Add(this); }
Camera::~Camera() { Instances<Camera>::Remove(this); }

Camera* Camera::main() {
    return Instances<Camera>::First([](Camera* c) { return c->gameObject().CompareTag("MainCamera"); });
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    allCameras(out);
    return out;
}

void Camera::allCameras(std::vector<Camera*>& out) {
    out.clear();
    for (Camera* c : Instances<Camera>::All())
        if (Instances<Camera>::Live(c)) out.push_back(c);
    // By depth, then in the scenes' order (the list is small).
    auto before = [](const Camera* a, const Camera* b) {
        // Equal depths fall through to Before, so two cameras at depth 0 still have a settled
        // order.
        return a->depth != b->depth ? a->depth < b->depth : Instances<Camera>::Before(a, b);
    };
    // Insertion sort in place: each camera moves left while it belongs before its neighbour, so a
    // list already in order takes one pass.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && before(out[j], out[j - 1]); --j) std::swap(out[j], out[j - 1]);
}

int Camera::pixelWidth() const {
    // The texture wins over a size from SetTargetSize, and that over the screen. A size with only
    // one side above zero counts as not set.
    return targetTexture ? targetTexture->width() : hasTargetSize() ? mTargetW : Screen::width();
}
int Camera::pixelHeight() const {
    return targetTexture ? targetTexture->height() : hasTargetSize() ? mTargetH : Screen::height();
}

void Camera::Render() { RenderSystem::Instance().RenderCamera(*this); }

Rect Camera::pixelRect() const {
    float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
    return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

float Camera::aspect() const {
    Rect r = pixelRect();
    // A rect of no height gives 1, so the projection never divides by zero here.
    return r.height > 0 ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::projectionMatrix() const {
    if (orthographic) {
        // A size of 5 at aspect 1.6 shows 8 units to each side and 5 up and down.
        float h = orthographicSize, w = h * aspect();
        return Matrix4x4::Ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    Matrix4x4 flip;
    flip.at(2, 2) = -1.0f;
    // Scale is left at one, so a scaled camera object does not stretch the view. The flip then
    // turns forward from +z to -z, as the projection expects: a point 10 ahead gets z = -10.
    Matrix4x4 camToWorld = Matrix4x4::TRS(transform().position(), transform().rotation(), Vector3::one());
    return flip * camToWorld.inverse();
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Vector3 cam = worldToCameraMatrix().MultiplyPoint3x4(world);
    Vector4 clip = projectionMatrix() * Vector4{cam.x, cam.y, cam.z, 1.0f};
    // Under perspective w is zero for a point level with the camera, so a tiny value stands in to
    // keep the division finite.
    float w = std::fabs(clip.w) > 1e-9f ? clip.w : 1e-9f;
    // Maps -1..1 to 0..1. The returned z is negative behind the camera, so test it before using x
    // and y.
    return {(clip.x / w) * 0.5f + 0.5f, (clip.y / w) * 0.5f + 0.5f, -cam.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 vp) const {
    // z is the distance in front of the camera.
    float ndcX = vp.x * 2.0f - 1.0f, ndcY = vp.y * 2.0f - 1.0f;
    Vector3 local;
    if (orthographic) {
        float h = orthographicSize, w = h * aspect();
        local = {ndcX * w, ndcY * h, vp.z};
    } else {
        // Half the view height at distance 1: about 0.577 for 60 degrees, so 5.77 at distance 10.
        float t = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
        local = {ndcX * t * aspect() * vp.z, ndcY * t * vp.z, vp.z};
    }
    return transform().position() + transform().rotation() * local;
}

Vector3 Camera::ViewportToScreenPoint(Vector3 vp) const {
    Rect r = pixelRect();
    return {r.x + vp.x * r.width, r.y + vp.y * r.height, vp.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
    Rect r = pixelRect();
    // An empty pixel rect gives 0 on that axis instead of dividing by zero.
    return {r.width > 0 ? (s.x - r.x) / r.width : 0.0f, r.height > 0 ? (s.y - r.y) / r.height : 0.0f, s.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }
Vector3 Camera::ScreenToWorldPoint(Vector3 s) const { return ViewportToWorldPoint(ScreenToViewportPoint(s)); }

Ray Camera::ViewportPointToRay(Vector2 vp) const {
    if (orthographic) {
        // Orthographic rays all run along forward, so only the start point depends on vp.
        Vector3 o = ViewportToWorldPoint({vp.x, vp.y, nearClipPlane});
        return Ray(o, transform().forward());
    }
    Vector3 far = ViewportToWorldPoint({vp.x, vp.y, 1.0f});
    Vector3 origin = transform().position();
    Ray r(origin, far - origin);
    // Moves the start along the ray onto the near plane. With near at 0.3 and a direction whose
    // forward part is 0.5, that is 0.6 along it. The floor of 1e-6 guards the division.
    r.origin = origin + r.direction * (nearClipPlane / std::max(1e-6f, Vector3::Dot(r.direction, transform().forward())));
    return r;
}

Ray Camera::ScreenPointToRay(Vector2 s) const {
    Vector3 vp = ScreenToViewportPoint({s.x, s.y, 0});
    return ViewportPointToRay({vp.x, vp.y});
}

void Camera::Deserialize(const nlohmann::json& j, TemplateContext&) {
    // A missing key keeps the current value, but value() throws when the key holds a type it can't
    // convert.
    fieldOfView = j.value("fieldOfView", fieldOfView);
    nearClipPlane = j.value("near", nearClipPlane);
    farClipPlane = j.value("far", farClipPlane);
    orthographic = j.value("orthographic", orthographic);
    orthographicSize = j.value("orthographicSize", orthographicSize);
    depth = j.value("depth", depth);
    // A negative or fractional mask is ignored and the old one stays.
    if (auto it = j.find("cullingMask"); it != j.end() && it->is_number_unsigned()) cullingMask = it->get<uint32_t>();
    if (auto it = j.find("clearFlags"); it != j.end() && it->is_string()) {
        std::string f = it->get<std::string>();
        // An unknown name selects Skybox, while a missing key leaves the flags alone.
        clearFlags = f == "SolidColor" ? CameraClearFlags::SolidColor
                     : f == "Depth"    ? CameraClearFlags::Depth
                     : f == "Nothing"  ? CameraClearFlags::Nothing
                                       : CameraClearFlags::Skybox;
    }
    if (auto it = j.find("backgroundColor"); it != j.end()) ReadColor(*it, backgroundColor);
    // A camera switched off draws only when asked (Render), as the share picture's does.
    if (auto it = j.find("enabled"); it != j.end() && it->is_boolean()) SetEnabled(it->get<bool>());
    // Taken only as a list of exactly four: x, y, width, height.
    if (auto it = j.find("rect"); it != j.end() && it->is_array() && it->size() == 4)
        rect = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(), (*it)[3].get<float>()};
}

}  // namespace engine
