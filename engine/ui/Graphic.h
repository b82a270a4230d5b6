// Graphics of the UI: the base Graphic (colour, raycast target, placement), Image (sprite with
// fill), RawImage (texture with uv rect) and Mask (clips the graphics below it).
#pragma once
#include <array>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"

namespace engine {

class Canvas;
class Camera;
class Texture;

class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;
    // Multiplied into the colour by selectables (pressed, disabled tints).
    Color tint = Color::white();

    RectTransform* rectTransform() { return RectTransform::Of(gameObject()); }
    Canvas* canvas() const;  // the root canvas above, or null

    // Placement for drawing: world corners, and screen corners through the canvas's camera
    // (bottom-left, top-left, top-right, bottom-right).
    std::array<Vector3, 4> WorldCorners();
    std::array<Vector2, 4> ScreenCorners();
    // colour x tint, with the canvas groups' alpha.
    Color DrawColor() const;
    // The screen rect that masks above this graphic leave visible; false when none clips it.
    bool ClipRect(Rect& screenRect);
    // Whether a screen point hits this graphic: inside its rect and every mask above it.
    virtual bool Raycast(Vector2 screen, const Camera* cam);

    void SetAlpha(float a) { color.a = a; }
    void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) override;
};

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public Graphic {
    COMPONENT(Image)
public:
    std::shared_ptr<const Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;  // Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top; radial: 0 bottom, 1 right, 2 top, 3 left
    bool fillClockwise = true;
    bool preserveAspect = false;

    float fillAmount() const { return mFill; }
    void SetFillAmount(float v) { mFill = Mathf::Clamp01(v); }
    // By atlas path and name ("UI/Atlas/Game/num_7"); a missing sprite keeps the current one.
    bool SetSprite(const std::string& atlasAndName);
    // The sprite's pixel size (for a native-size element).
    void SetNativeSize();

    void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) override;

private:
    float mFill = 1.0f;
};

class RawImage : public Graphic {
    COMPONENT(RawImage)
public:
    std::string texturePath;           // image path under the assets root, loaded by the renderer
    std::shared_ptr<Texture> texture;  // or a texture set in code (wins over the path)
    Rect uvRect{0, 0, 1, 1};

    void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) override;
};

class Mask : public Component {
    COMPONENT(Mask)
public:
    bool showMaskGraphic = true;
    // False for the graphic of a mask that hides its own graphic.
    static bool ShowsGraphic(const Graphic& g);
    void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) override;
};

// A mask by rectangle alone (no graphic needed).
class RectMask2D : public Component {
    COMPONENT(RectMask2D)
};

}  // namespace engine
