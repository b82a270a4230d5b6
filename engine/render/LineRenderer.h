// LineRenderer draws a camera-facing strip through its points; TrailRenderer leaves one
// behind a moving object, each point fading out after `time` seconds. Width and colour run
// from the start of the line (or the newest trail point) to its end. Default material: unlit,
// blended, white.
// Data: {"type":"LineRenderer","positions":[[0,0,0],[0,1,0]],"useWorldSpace":true,"loop":false,
//        "startWidth":0.1,"endWidth":0.1,"startColor":"#FFFFFF","endColor":"#FFFFFF"}
//       {"type":"TrailRenderer","time":0.5,"minVertexDistance":0.1,"startWidth":0.2,"endWidth":0,
//        "startColor":"#FFFFFF","endColor":"#FFFFFF00","emitting":true}
#pragma once
#include <vector>

#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"

namespace engine {

// Width and colour of a strip, start to end.
struct StripStyle {
    float startWidth = 0.1f, endWidth = 0.1f;
    Color startColor = Color::white(), endColor = Color::white();
    void Read(const nlohmann::json& j, const std::string& origin);
};

class LineRenderer : public Renderer {
    COMPONENT(LineRenderer)
public:
    LineRenderer();
    StripStyle style;
    bool useWorldSpace = true;
    bool loop = false;

    int positionCount() const { return static_cast<int>(mPositions.size()); }
    void SetPositionCount(int count) { mPositions.resize(count > 0 ? count : 0); }
    void SetPosition(int index, Vector3 p);
    Vector3 GetPosition(int index) const;
    void SetPositions(std::vector<Vector3> points) { mPositions = std::move(points); }

    Bounds bounds() const override;
    void Draw(const Camera& camera) override;
    void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) override;

private:
    // The points in world space (in a list shared by the strips drawn this frame).
    const std::vector<Vector3>& WorldPoints() const;
    std::vector<Vector3> mPositions;
};

class TrailRenderer : public Renderer {
    COMPONENT(TrailRenderer)
public:
    TrailRenderer();
    StripStyle style;
    float time = 5.0f;
    float minVertexDistance = 0.1f;

    // Whether it adds points as it moves. A trail that adds none and shows none is left out of
    // the frame's late calls until it emits again.
    bool emitting() const { return mEmitting; }
    void SetEmitting(bool emitting);
    void Clear() { mPoints.clear(); }
    int positionCount() const { return static_cast<int>(mPoints.size()); }

    void OnEnable() override;
    void LateUpdate() override;
    Bounds bounds() const override;
    void Draw(const Camera& camera) override;
    void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) override;

private:
    struct Point {
        Vector3 position;
        float born;
    };
    std::vector<Point> mPoints;  // oldest first
    bool mEmitting = true;
};

// Triangles of a camera-facing strip through world points with a width and colour per point.
void BuildStrip(const std::vector<Vector3>& points, const std::vector<float>& widths, const std::vector<Color>& colors,
                Vector3 eye, bool closed, std::vector<DynamicVertex>& vertices, std::vector<uint32_t>& indices);

}  // namespace engine
