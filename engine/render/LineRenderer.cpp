/*
 * Draws lines and motion trails as flat strips turned towards the camera. Both renderers produce a
 * list of world points and pass it to DrawStrip, which spreads width and colour along it, has
 * BuildStrip make the triangles and hands them to Graphics. The working lists live in one shared
 * scratch object, so a point list taken from it holds good just until the next strip fills it. A
 * trail also records its points in LateUpdate and leaves that phase once it has stopped emitting
 * and run empty.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"

namespace engine {

REGISTER_COMPONENT(LineRenderer);
REGISTER_COMPONENT(TrailRenderer);

namespace {

// One material serves all lines and trails that were given no other, so changing it in place
// changes them all.
std::shared_ptr<Material> StripMaterial() {
    static std::shared_ptr<Material> m = [] {
        auto mat = std::make_shared<Material>();
        mat->name = "Strip";
        mat->lit = false;
        mat->blend = BlendMode::Transparent;
        return mat;
    }();
    return m;
}

Bounds BoundsOf(const std::vector<Vector3>& points) {
    Bounds b;
    if (points.empty()) return b;
    // Starts from the first point and not from a default box, which would pull its own centre into
    // the result.
    b.SetMinMax(points[0], points[0]);
    for (const Vector3& p : points) b.Encapsulate(p);
    return b;
}

// Lists the strips of a frame are built in, kept for their room (drawing is one thread).
struct StripScratch {
    std::vector<Vector3> points;
    std::vector<float> widths;
    std::vector<Color> colors;
    std::vector<DynamicVertex> vertices;
    std::vector<uint32_t> indices;
};
StripScratch& Scratch() {
    static StripScratch s;
    return s;
}

void DrawStrip(const Renderer& r, const Camera& camera, const std::vector<Vector3>& points, const StripStyle& style,
               bool closed) {
    // One point has no direction, and the division by size - 1 below needs at least two.
    if (points.size() < 2 || !r.sharedMaterial) return;
    StripScratch& s = Scratch();
    s.widths.resize(points.size());
    s.colors.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        // Runs from 0 to 1 by point number, not by distance: with 5 points the third gets t = 2 /
        // 4 = 0.5 however far apart they lie.
        float t = static_cast<float>(i) / static_cast<float>(points.size() - 1);
        s.widths[i] = style.startWidth + (style.endWidth - style.startWidth) * t;
        s.colors[i] = Color::Lerp(style.startColor, style.endColor, t) * r.sharedMaterial->color;
    }
    // BuildStrip appends, so the last strip's triangles must go first; clear() keeps the memory
    // for reuse.
    s.vertices.clear();
    s.indices.clear();
    BuildStrip(points, s.widths, s.colors, camera.transform().position(), closed, s.vertices, s.indices);
    Graphics::DrawTriangles(s.vertices, s.indices, r.sharedMaterial->mainTexture.get(), r.sharedMaterial->blend);
}

}  // namespace

void StripStyle::Read(const nlohmann::json& j, const std::string& origin) {
    startWidth = j.value("startWidth", startWidth);
    endWidth = j.value("endWidth", endWidth);
    // Read after the two separate widths, so a numeric "width" overrides both of them.
    if (auto it = j.find("width"); it != j.end() && it->is_number()) startWidth = endWidth = it->get<float>();
    for (auto [key, out] : {std::pair{"startColor", &startColor}, std::pair{"endColor", &endColor}})
        if (auto it = j.find(key); it != j.end() && !ReadColor(*it, *out))
            Log::Warning(Str(origin, ": '", key, "' is malformed"));
}

void BuildStrip(const std::vector<Vector3>& points, const std::vector<float>& widths, const std::vector<Color>& colors,
                Vector3 eye, bool closed, std::vector<DynamicVertex>& vertices, std::vector<uint32_t>& indices) {
    size_t n = points.size();
    if (n < 2) return;
    // Indices count from the vertices already in the list, so several strips can be appended to
    // one pair of lists.
    uint32_t base = static_cast<uint32_t>(vertices.size());
    // A closed strip visits its first point twice, giving the end of the texture its own vertices:
    // 4 points make 5 pairs, 10 vertices and 4 quads.
    size_t count = closed ? n + 1 : n;
    for (size_t k = 0; k < count; ++k) {
        size_t i = k % n;
        // The tangent averages the neighbouring segments; the side is across it, facing the eye.
        Vector3 prev = closed ? points[(i + n - 1) % n] : points[i > 0 ? i - 1 : 0];
        // An open strip clamps at its ends, so the first and last tangents come from a single
        // segment.
        Vector3 next = closed ? points[(i + 1) % n] : points[std::min(i + 1, n - 1)];
        Vector3 tangent = (next - prev).normalized();
        Vector3 side = Vector3::Cross(tangent, (eye - points[i]).normalized());
        // Both vectors have unit length, so the cross product's length is the sine of the angle
        // between them. Below about 0.0001 the line points at the eye and gives no usable side; up
        // stands in, and right covers a line that is vertical as well.
        if (side.sqrMagnitude() < 1e-8f) side = Vector3::Cross(tangent, Vector3::up());
        if (side.sqrMagnitude() < 1e-8f) side = Vector3::right();
        side = side.normalized() * (widths[i] * 0.5f);
        float v = static_cast<float>(k) / static_cast<float>(count - 1);
        vertices.push_back({points[i] - side, {v, 0}, colors[i]});
        vertices.push_back({points[i] + side, {v, 1}, colors[i]});
    }
    // Pair k holds vertices 2k and 2k + 1, and each quad joins it to the next pair: for k = 1 and
    // base 0 the triangles are 2, 3, 5 and 2, 5, 4.
    for (uint32_t k = 0; k + 1 < count; ++k) {
        uint32_t a = base + k * 2;
        indices.insert(indices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
    }
}

LineRenderer::LineRenderer() { sharedMaterial = StripMaterial(); }

void LineRenderer::SetPosition(int index, Vector3 p) {
    if (index >= 0 && index < positionCount()) mPositions[index] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && index < positionCount() ? mPositions[index] : Vector3::zero();
}

const std::vector<Vector3>& LineRenderer::WorldPoints() const {
    // World points are returned as they are, without a copy; local ones go through the scratch
    // list, which DrawStrip leaves alone while it reads them.
    if (useWorldSpace) return mPositions;
    std::vector<Vector3>& out = Scratch().points;
    out.clear();
    const Matrix4x4& m = gameObject().transform().localToWorldMatrix();
    for (const Vector3& p : mPositions) out.push_back(m.MultiplyPoint3x4(p));
    return out;
}

Bounds LineRenderer::bounds() const { return BoundsOf(WorldPoints()); }

// Two points cannot form a loop: both neighbours of a point would be the same one and the tangent
// would vanish.
void LineRenderer::Draw(const Camera& camera) { DrawStrip(*this, camera, WorldPoints(), style, loop && mPositions.size() > 2); }

void LineRenderer::Deserialize(const nlohmann::json& j, TemplateContext& ctx) {
    Renderer::Deserialize(j, ctx);
    style.Read(j, ctx.origin());
    useWorldSpace = j.value("useWorldSpace", useWorldSpace);
    loop = j.value("loop", loop);
    if (auto it = j.find("positions"); it != j.end() && it->is_array()) {
        // A "positions" array replaces the old points even if some of its entries are rejected.
        mPositions.clear();
        for (auto& p : *it) {
            Vector3 v;
            if (ReadVector3(p, v)) mPositions.push_back(v);
            else Log::Warning(Str(ctx.origin(), ": LineRenderer position ", p.dump(), " is not [x,y,z]"));
        }
    }
}

TrailRenderer::TrailRenderer() {
    sharedMaterial = StripMaterial();
    mPoints.reserve(32);  // a short trail never needs more
}

void TrailRenderer::OnEnable() {
    Renderer::OnEnable();
    // Points from before it was disabled would otherwise be joined to the new place by a long
    // streak.
    mPoints.clear();
}

void TrailRenderer::SetEmitting(bool emitting) {
    mEmitting = emitting;
    // LateUpdate may have been given up while the trail was at rest, so emitting has to ask for it
    // again.
    if (emitting) Engine::Instance().WakeFor(this, Phase::LateUpdate);
}

void TrailRenderer::LateUpdate() {
    float now = Time::time();
    // Expiry runs before the emitting test, so a stopped trail still shrinks until it is empty and
    // can rest.
    std::erase_if(mPoints, [&](const Point& p) { return now - p.born > time; });
    if (!mEmitting) {
        if (mPoints.empty()) Engine::Instance().RestFrom(this, Phase::LateUpdate);
        return;
    }
    Vector3 here = gameObject().transform().position();
    // The distance is measured from the last recorded point, so slow movement adds up over frames
    // until it reaches minVertexDistance.
    if (mPoints.empty() || Vector3::Distance(mPoints.back().position, here) >= minVertexDistance) {
        mPoints.push_back({here, now});
    }
}

Bounds TrailRenderer::bounds() const {
    Bounds b;
    if (mPoints.empty()) return b;
    b.SetMinMax(mPoints[0].position, mPoints[0].position);
    for (const Point& p : mPoints) b.Encapsulate(p.position);
    return b;
}

void TrailRenderer::Draw(const Camera& camera) {
    // Newest first, so the start width and colour sit at the object.
    std::vector<Vector3>& points = Scratch().points;
    points.clear();
    points.push_back(gameObject().transform().position());
    // Skips points that coincide with the one before, as the newest does while the object stands
    // still; they would give a segment without direction.
    for (auto it = mPoints.rbegin(); it != mPoints.rend(); ++it)
        if (Vector3::Distance(it->position, points.back()) > 1e-5f) points.push_back(it->position);
    DrawStrip(*this, camera, points, style, false);
}

void TrailRenderer::Deserialize(const nlohmann::json& j, TemplateContext& ctx) {
    Renderer::Deserialize(j, ctx);
    style.Read(j, ctx.origin());
    time = j.value("time", time);
    minVertexDistance = j.value("minVertexDistance", minVertexDistance);
    // Goes through SetEmitting and not the field, so that an emitting trail is also woken for
    // LateUpdate.
    SetEmitting(j.value("emitting", mEmitting));
}

}  // namespace engine
