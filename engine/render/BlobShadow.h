// BlobShadow: a soft dark disc on the ground under its object, the cheap contact shadow of
// casual games. It follows the object across the ground, grows with the object's scale and
// spreads and fades as the object rises. Drawn after the opaque pass, under blended renderers.
// Data: {"type":"BlobShadow","radius":1,"opacity":0.45,"groundHeight":0,"fadeHeight":14}
#pragma once
#include <vector>

#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"

namespace engine {

class BlobShadow : public Renderer {
    COMPONENT(BlobShadow)
public:
    BlobShadow();
    float radius = 1.0f;         // at scale 1, with the object on the ground
    float opacity = 0.45f;       // darkness at the centre
    float groundHeight = 0.0f;   // world y of the ground it falls on
    float fadeHeight = 14.0f;    // height above the ground where it is gone

    Bounds bounds() const override;
    void Draw(const Camera& camera) override;
    void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) override;

private:
    // Radius and alpha where the object is now; false when there is nothing to draw.
    bool Footprint(Vector3& centre, float& r, float& alpha) const;
    std::vector<DynamicVertex> mVertices;
    std::vector<uint32_t> mIndices{0, 1, 2, 0, 2, 3};
};

}  // namespace engine
