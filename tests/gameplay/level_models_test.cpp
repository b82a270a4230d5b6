// The shipped breakable models: the colliders the maps were laid out with, pieces that load,
// and ring targets whose bullseye is the ring that scores 1.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "engine/core/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "gameplay/GameSetting.h"
#include "gameplay/objects/Fracture.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class LevelModelsTest : public testing_support::EngineTest {
protected:
    // The path is relative to the prefab folder. Callers check the result for null and destroy the
    // object themselves, so that one model is gone before the next is loaded.
    SceneObject* Load(const std::string& path) { return Resources::Instantiate("Entities/Prefabs/" + path); }
};

// One row for each intact collider. An empty breakable means the prefab's root carries it; brick01
// has two rows because each of its stages has a collider and chunks of its own.
struct ModelCase {
    const char* path;
    const char* breakable;  // the object with the intact collider and the chunks
    Vector3 collider;
    int layer;
};

TEST_F(LevelModelsTest, ModelsKeepTheirCollidersAndEveryPieceLoads) {
    const ModelCase cases[] = {
        {"target/target01_1001", "", {2.4f, 2.4f, 0.2f}, 17},  {"target/target02_1001", "", {1.8f, 1.8f, 0.2f}, 17},
        {"gold/gold01", "", {2.1f, 2.1f, 0.2f}, 15},           {"boss/boss01", "", {2.8f, 2.8f, 0.4f}, 13},
        {"Pitfall/pitfall01", "", {2.1f, 2.1f, 0.2f}, 14},     {"brick/brick01", "Stage0", {2.4f, 1.6f, 0.5f}, 12},
        {"brick/brick01", "Stage1", {2.4f, 1.6f, 0.5f}, 12},
    };
    for (const ModelCase& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.breakable);
        // Cleared for each model so that the check for an empty log at the end of the loop blames
        // only the one just loaded.
        log.Clear();
        SceneObject* root = Load(c.path);
        ASSERT_NE(root, nullptr);
        Transform* part = *c.breakable ? root->transform().Find(c.breakable) : &root->transform();
        ASSERT_NE(part, nullptr);
        SceneObject* model = &part->gameObject();
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->layer(), c.layer);
        auto* box = model->GetComponent<BoxCollider>();
        ASSERT_NE(box, nullptr);
        // Compared exactly: the maps were laid out around these sizes, so even a slight change in
        // a model has to show here.
        EXPECT_EQ(box->size, c.collider);
        auto* fractured = model->GetComponent<FracturedObject>();
        ASSERT_NE(fractured, nullptr);
        EXPECT_GE(fractured->ListFracturedChunks.size(), 8u) << "breaks into pieces";
        for (auto& chunk : fractured->ListFracturedChunks) {
            auto* filter = chunk->GetComponent<MeshFilter>();
            ASSERT_NE(filter, nullptr) << chunk->gameObject().name;
            EXPECT_FALSE(filter->sharedMesh->isPlaceholder) << chunk->gameObject().name;
            // A freed piece falls on the ground instead of through it.
            ASSERT_NE(chunk->GetComponent<BoxCollider>(), nullptr) << chunk->gameObject().name;
        }
        // The message is built only when the check fails, so front() is never called on an empty
        // log.
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
        DestroyImmediate(root);
    }
}

// Hits inside GameSetting's One_Ring score ring 1: the drawn bullseye is exactly that disc.
TEST_F(LevelModelsTest, TheDrawnBullseyeIsTheRingThatScoresOne) {
    const float oneRing = GameSetting::Instance()->One_Ring;
    for (auto [path, model] : {std::pair{"target/target01_1001", "target01"}, std::pair{"target/target02_1001", "target02"},
                               std::pair{"gold/gold01", "gold01"}}) {
        SCOPED_TRACE(path);
        SceneObject* root = Load(path);
        ASSERT_NE(root, nullptr);
        // Starting values that the first vertex of either kind replaces. If no piece carries the
        // bullseye's name, bullseye stays 0 and the nearness check below fails for any One_Ring
        // above 0.02.
        float bullseye = 0, nearestOther = 1e9f;
        for (auto& chunk : root->GetComponent<FracturedObject>()->ListFracturedChunks) {
            const Transform& t = chunk->transform();
            const Mesh& mesh = *chunk->GetComponent<MeshFilter>()->sharedMesh;
            // Ring pieces are named <model>_<ring>_<piece>.
            const std::string& name = chunk->gameObject().name;
            const std::string rings = std::string(model) + "_";
            if (name.rfind(rings, 0) != 0) continue;
            // The underscore is part of the comparison, so ring 1 is not confused with ring 10:
            // after "target01_", the name "target01_1_3" goes on with "1_", but "target01_10_3"
            // with "10".
            const bool centre = name.compare(rings.size(), 2, "1_") == 0;
            for (Vector3 v : mesh.vertices) {
                // Each vertex goes through its piece's transform to the world and back into the
                // root's space, so the place of the piece within the model counts and the pose of
                // the root does not. The radius then uses x and y only, because the target faces
                // along z and its thickness must not widen the ring.
                Vector3 p = root->transform().InverseTransformPoint(t.TransformPoint(v));
                float r = std::hypot(p.x, p.y);
                if (centre) bullseye = std::max(bullseye, r);
                else nearestOther = std::min(nearestOther, r);
            }
        }
        // The drawn edge may be off by 0.02 either way, so a One_Ring of 0.3 accepts 0.28 to 0.32.
        // The other rings get no such allowance inwards.
        EXPECT_NEAR(bullseye, oneRing, 0.02f);
        EXPECT_GE(nearestOther, oneRing) << "no other ring reaches into the bullseye";
        DestroyImmediate(root);
    }
}

}  // namespace
