// Canvas: the root of a UI tree, and CanvasGroup: alpha and touch switches for a subtree.
//
// Drawing the UI (for the renderer), after every camera:
//   for (Canvas* canvas : Canvas::All())            // root canvases, back to front
//     for (Graphic* g : canvas->Graphics())          // depth first, parents before children
//       - g->ScreenCorners(): bottom-left, top-left, top-right, bottom-right, in screen pixels
//         (origin bottom-left); for a world canvas use g->WorldCorners() with canvas->worldCamera
//       - g->DrawColor(): the colour with tint and every canvas group's alpha applied; skip at 0
//       - g->ClipRect(r): when true, clip to r (screen pixels) - the masks above the graphic
//       - Mask::ShowsGraphic(*g): false for a mask whose own graphic is hidden
//       - Image: sprite (texture path + uv(), or flat colour + label), type, fill method, origin,
//         amount and clockwise; RawImage: texture, else texturePath, and uvRect;
//         Text: Layout() gives the lines and Font::Default() the glyphs (see Font.h)
// Canvas::UpdateAll() has run in the frame's late phase, so positions and layouts are current.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTree.h"

namespace engine {

class Camera;
class Graphic;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class Canvas : public Component {
    COMPONENT(Canvas)
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera;  // screen-space-camera and world canvases
    float planeDistance = 100.0f;
    int sortingOrder = 0;
    // Scaling of a screen-space canvas.
    CanvasScaleMode scaleMode = CanvasScaleMode::ConstantPixelSize;
    Vector2 referenceResolution{800, 600};
    float matchWidthOrHeight = 0.0f;  // 0: match width, 1: match height
    float constantScaleFactor = 1.0f;

    // Enabled root canvases of active objects, in draw order (sorting order, then age).
    static std::vector<Canvas*> All();
    // The same into `out` (emptied first), which keeps its room.
    static void All(std::vector<Canvas*>& out);
    // Sizes every root canvas to the screen and applies layout groups where anything they read
    // changed; runs each frame.
    static void UpdateAll();

    bool isRootCanvas() const;
    Canvas* rootCanvas();
    float scaleFactor() const { return mScale; }
    // The camera that turns screen points into this canvas's space; null for overlay; the main
    // camera for a world canvas without a camera of its own.
    Camera* eventCamera() const;
    RectTransform* rectTransform() { return RectTransform::Of(gameObject()); }
    // Enabled graphics of active objects below this canvas, in draw order.
    std::vector<Graphic*> Graphics();
    // The same added to `out`.
    void Graphics(std::vector<Graphic*>& out);
    // The canvas's objects in draw order, current.
    UiTree& tree() {
        mTree.Update(gameObject());
        return mTree;
    }
    // The screen's safe area in this canvas's units (origin bottom-left of the canvas).
    Rect safeArea() const;
    // Sizes this root canvas and lays out its tree now (when anything layout reads changed).
    void Refresh();

    void OnEnable() override;
    void OnDisable() override;
    void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) override;

private:
    float ComputeScale(Vector2 pixels) const;
    float mScale = 1.0f;
    unsigned long mAge = 0;
    UiTree mTree;
    bool mLayoutSettled = false;  // the last layout pass changed nothing
};

class CanvasGroup : public Component {
    COMPONENT(CanvasGroup)
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // What the groups on obj and above it say (enabled groups only).
    static float AlphaOf(const SceneObject& obj);
    static bool AllowsRaycasts(const SceneObject& obj);
    static bool AllowsInteraction(const SceneObject& obj);

    void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) override;
};

}  // namespace engine
