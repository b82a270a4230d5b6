/*
 * Scrolls by shifting the origin of the image's UV rectangle each frame while measuring its size
 * afresh. Start finds the image and rectangle, sets the texture to repeat and gives the first
 * size; Update then measures and shifts. Measure hands its result over in width and heigth, so it
 * has to run before uvRect is written.
 */
#include "gameplay/objects/RawImageMove.h"

#include "engine/render/Texture.h"
#include "engine/ui/JsonFields.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

REGISTER_COMPONENT(RawImageMove);

void RawImageMove::Deserialize(const nlohmann::json& fields, TemplateContext&) {
    json_fields::Read(fields, "VerticalSpeed", VerticalSpeed);
    json_fields::Read(fields, "HorizontalSpeed", HorizontalSpeed);
    json_fields::Read(fields, "NeedMoveUV", NeedMoveUV);
    json_fields::Read(fields, "NeedSelfAdaption", NeedSelfAdaption);
}

void RawImageMove::Start() {
    mRawImage = GetComponent<RawImage>();
    mRectTran = RectTransform::Of(gameObject());
    RawImage* raw = mRawImage.get();
    if (!raw) {
        Log::Warning(Str("RawImageMove on ", gameObject().Path(), ": no RawImage, nothing scrolls"));
        return;
    }
    // A scrolling texture tiles: clamped, its edge pixels would smear across the rectangle.
    if (!raw->texture && !raw->texturePath.empty()) raw->texture = Texture2D::Load(raw->texturePath);
    if (raw->texture) raw->texture->wrapMode = TextureWrapMode::Repeat;
    Measure(false);
    raw->uvRect = {raw->uvRect.x, raw->uvRect.y, width, heigth};
}

void RawImageMove::Update() {
    RawImage* raw = mRawImage.get();
    if (!raw || !mRectTran) return;
    Measure(true);
    // With scrolling off, uvRect keeps the size it got in Start, as the new measure is only
    // written below.
    if (!NeedMoveUV) return;
    const float dt = Time::deltaTime();
    // At speed 5 and a frame of 0.02 s the x origin drops by 0.1, which moves the picture toward
    // larger x.
    raw->uvRect = {raw->uvRect.x - dt * VerticalSpeed, raw->uvRect.y - dt * HorizontalSpeed, width, heigth};
}

void RawImageMove::Measure(bool fromSize) {
    RectTransform* rt = mRectTran.get();
    RawImage* raw = mRawImage.get();
    if (!NeedSelfAdaption) {
        // A rect 400 wide gives 50 at start (400 * 0.125); a size delta of 400 gives 40
        // afterwards.
        width = fromSize ? rt->sizeDelta().x / 10.0f : rt->rect().width * 0.125f;
        heigth = 1;
        return;
    }
    std::shared_ptr<Texture> texture = raw->texture;
    if (!texture && !raw->texturePath.empty()) texture = Texture2D::Load(raw->texturePath);
    if (!texture || texture->width() <= 0 || texture->height() <= 0) {
        // Nothing to tile by: show the texture once rather than an endless UV rectangle.
        if (!mWarned) Log::Warning(Str("RawImageMove on ", gameObject().Path(), ": no texture to tile by"));
        // Update measures every frame, so the flag holds the warning to one per component.
        mWarned = true;
        width = heigth = 1;
        return;
    }
    const Rect r = rt->rect();
    // A rectangle 512 wide over a texture 128 wide gives 4 repeats; the check above has ruled out
    // a zero divisor.
    width = r.width / static_cast<float>(texture->width());
    heigth = r.height / static_cast<float>(texture->height());
}
