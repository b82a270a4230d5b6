/*
 * Turns an object's height above a flat ground plane into one dark textured quad lying on that
 * plane. bounds and Draw both take their numbers from Footprint, so the reported box and the drawn
 * quad agree on place, size and whether there is a shadow.
 */
#include "engine/render/BlobShadow.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/render/ParticleSystem.h"

namespace engine {

REGISTER_COMPONENT(BlobShadow);

namespace {
constexpr float kLift = 0.02f;     // above the ground, so it never fights it for depth
constexpr float kSpread = 0.05f;   // extra radius per unit of height
}  // namespace

BlobShadow::BlobShadow() {
    sharedMaterial = SoftDotMaterial();
    // Draw writes the corners by index, so the four must exist before the first draw.
    mVertices.resize(4);
}

// With the defaults, scale 1 and height 7, alpha is 0.45 * (1 - 7/14) = 0.225 and r is 1 + 7 *
// 0.05 = 1.35.
bool BlobShadow::Footprint(Vector3& centre, float& r, float& alpha) const {
    const Transform& t = gameObject().transform();
    Vector3 p = t.position();
    float height = p.y - groundHeight;
    float scale = std::fabs(t.lossyScale().x);
    // Must stay ahead of the division by fadeHeight below.
    if (height < 0 || scale <= 0 || fadeHeight <= 0) return false;
    alpha = opacity * Mathf::Clamp01(1.0f - height / fadeHeight);
    r = radius * scale * (1.0f + height * kSpread);
    centre = {p.x, groundHeight + kLift, p.z};
    return alpha > 0.001f && r > 0.001f;
}

Bounds BlobShadow::bounds() const {
    Vector3 centre;
    float r = 0, alpha = 0;
    // With no shadow the box shrinks to a point at the object.
    if (!Footprint(centre, r, alpha)) return Bounds(gameObject().transform().position(), Vector3::zero());
    return Bounds(centre, {r * 2, 0, r * 2});
}

void BlobShadow::Draw(const Camera&) {
    Vector3 c;
    float r = 0, alpha = 0;
    if (!Footprint(c, r, alpha)) return;
    Color ink{0, 0, 0, alpha};
    mVertices[0] = {{c.x - r, c.y, c.z - r}, {0, 0}, ink};
    mVertices[1] = {{c.x + r, c.y, c.z - r}, {1, 0}, ink};
    mVertices[2] = {{c.x + r, c.y, c.z + r}, {1, 1}, ink};
    mVertices[3] = {{c.x - r, c.y, c.z + r}, {0, 1}, ink};
    Graphics::DrawTriangles(mVertices, mIndices, sharedMaterial->mainTexture.get(), BlendMode::Transparent);
}

void BlobShadow::Deserialize(const nlohmann::json& j, TemplateContext& ctx) {
    Renderer::Deserialize(j, ctx);
    radius = j.value("radius", radius);
    opacity = j.value("opacity", opacity);
    groundHeight = j.value("groundHeight", groundHeight);
    fadeHeight = j.value("fadeHeight", fadeHeight);
}

}  // namespace engine
