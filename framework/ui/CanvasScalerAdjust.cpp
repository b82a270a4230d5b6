/*
 * Fits an orthographic camera and its canvas to the screen. ResetCamera scales the canvas,
 * measures the view, picks the camera size and then sizes the canvas to the new view. The second
 * measurement must follow the camera change, or the canvas would get the old extent.
 */
#include "framework/ui/CanvasScalerAdjust.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/JsonFields.h"

using namespace engine;

REGISTER_COMPONENT(CanvasScalerAdjust);

namespace {
Vector3 ViewSize(const Camera& cam) {
    return cam.ViewportToWorldPoint({1, 1, 0}) - cam.ViewportToWorldPoint({0, 0, 0});
}
}  // namespace

void CanvasScalerAdjust::ResetCamera() {
    Canvas* canvas = GetComponent<Canvas>();
    Camera* cam = canvas ? canvas->worldCamera.get() : nullptr;
    if (!cam || Scale <= 0 || cam->orthographicSize <= 0) {
        Log::Warning(Str("CanvasScalerAdjust on \"", gameObject().name, "\": needs a canvas with a world camera"));
        return;
    }
    transform().SetLocalScale(Vector3::one() * Scale);
    // Canvas units shown per unit of orthographicSize: at aspect 9:16 and Scale 0.01 this is
    // (112.5, 200).
    Vector3 s = ViewSize(*cam) / (cam->orthographicSize * Scale);
    if (s.x <= 0 || s.y <= 0) return;
    // The larger need wins: max(768 / 112.5, 1280 / 200) = 6.83, which shows about 768 x 1365
    // units.
    cam->orthographicSize = std::max(MinWidth / s.x, MinHeight / s.y);
    Vector3 view = ViewSize(*cam) / Scale;
    canvas->rectTransform()->SetSizeDelta(
        {static_cast<float>(static_cast<int>(view.x + 0.5f)), static_cast<float>(static_cast<int>(view.y + 0.5f))});
}

void CanvasScalerAdjust::Deserialize(const nlohmann::json& f, TemplateContext&) {
    json_fields::Read(f, "Scale", Scale);
    json_fields::Read(f, "MinWidth", MinWidth);
    json_fields::Read(f, "MinHeight", MinHeight);
}
