// Meshes, materials and textures as data: primitive sizes, OBJ files, placeholders.
#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <random>

#include <nlohmann/json.hpp>

#include "engine/core/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

struct PrimitiveCase {
    PrimitiveType type;
    Vector3 size;
};

class RenderPrimitiveTest : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(RenderPrimitiveTest, HasEngineSizeAndFacesOutward) {
    auto mesh = Mesh::CreatePrimitive(GetParam().type);
    std::string why;
    ASSERT_TRUE(mesh->Validate(&why)) << why;
    ExpectNear(mesh->bounds().size(), GetParam().size);
    ExpectNear(mesh->bounds().center, Vector3::zero());
    // Every primitive is convex (the plane and quad are flat): each face's winding normal
    // points away from the centre, or along the surface normal for the flat ones.
    Vector3 size = mesh->bounds().size();
    bool flat = size.x == 0 || size.y == 0 || size.z == 0;
    for (size_t i = 0; i < mesh->triangles.size(); i += 3) {
        Vector3 a = mesh->vertices[mesh->triangles[i]], b = mesh->vertices[mesh->triangles[i + 1]],
                c = mesh->vertices[mesh->triangles[i + 2]];
        Vector3 face = Vector3::Cross(b - a, c - a);
        ASSERT_GT(face.magnitude(), 0.0f) << "degenerate triangle " << i / 3;
        Vector3 out = (a + b + c) / 3.0f;
        if (flat) out = mesh->normals[mesh->triangles[i]];
        EXPECT_GT(Vector3::Dot(face, out), 0.0f) << "triangle " << i / 3 << " faces inward";
    }
}

INSTANTIATE_TEST_SUITE_P(Render, RenderPrimitiveTest,
                         ::testing::Values(PrimitiveCase{PrimitiveType::Cube, {1, 1, 1}},
                                           PrimitiveCase{PrimitiveType::Sphere, {1, 1, 1}},
                                           PrimitiveCase{PrimitiveType::Cylinder, {1, 2, 1}},
                                           PrimitiveCase{PrimitiveType::Capsule, {1, 2, 1}},
                                           PrimitiveCase{PrimitiveType::Plane, {10, 0, 10}},
                                           PrimitiveCase{PrimitiveType::Quad, {1, 1, 0}}));

// The shared sphere and capsule carry lighter versions for when they are drawn small: each the
// same size, lighter than the next, and (checked on the sphere, face by face) never straying
// more than half a pixel inside the round shape at the largest size it is drawn at.
TEST(RenderMesh, RoundPrimitivesHaveLighterVersionsTrueToTheirOutline) {
    for (PrimitiveType type : {PrimitiveType::Sphere, PrimitiveType::Capsule}) {
        auto full = Mesh::Primitive(type);
        ASSERT_EQ(full->lighter.size(), 3u) << full->name;
        int triangles = 0;
        float pixels = 0;
        for (const Mesh::Lighter& l : full->lighter) {
            std::string why;
            ASSERT_TRUE(l.mesh->Validate(&why)) << why;
            ExpectNear(l.mesh->bounds().size(), full->bounds().size());
            EXPECT_GT(l.mesh->triangleCount(), triangles) << full->name;
            EXPECT_GT(l.maxPixelsPerUnit, pixels) << full->name;
            triangles = l.mesh->triangleCount();
            pixels = l.maxPixelsPerUnit;
            if (type != PrimitiveType::Sphere) continue;
            for (size_t i = 0; i < l.mesh->triangles.size(); i += 3) {
                Vector3 a = l.mesh->vertices[l.mesh->triangles[i]], b = l.mesh->vertices[l.mesh->triangles[i + 1]],
                        c = l.mesh->vertices[l.mesh->triangles[i + 2]];
                const float inside = 0.5f - Vector3::Dot(Vector3::Cross(b - a, c - a).normalized(), a);
                EXPECT_LE(inside * l.maxPixelsPerUnit, 0.5f) << "triangle " << i / 3 << " strays too far";
            }
        }
        EXPECT_LT(triangles, full->triangleCount()) << full->name;
        // Tiny: the lightest; between two limits: the lighter of the two that holds; big: the full one.
        EXPECT_EQ(&full->ForPixelsPerUnit(1), full->lighter[0].mesh.get());
        EXPECT_EQ(&full->ForPixelsPerUnit(full->lighter[0].maxPixelsPerUnit + 1), full->lighter[1].mesh.get());
        EXPECT_EQ(&full->ForPixelsPerUnit(full->lighter[2].maxPixelsPerUnit + 1), full.get());
        EXPECT_TRUE(Mesh::CreatePrimitive(type)->lighter.empty()) << "a fresh one, free to edit";
    }
}

TEST(RenderMesh, QuadFacesTheCameraBehindIt) {
    auto quad = Mesh::Primitive(PrimitiveType::Quad);
    for (const Vector3& n : quad->normals) ExpectNear(n, Vector3::back());
}

TEST(RenderMesh, ObjIsMirroredAndKeepsFacingOutward) {
    // A right-handed triangle facing +z (counter-clockwise seen from +z), with a quad given by
    // negative indices; after import it faces +z still and x is mirrored.
    const char* obj =
        "# test\n"
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n"
        "vt 0 0\nvt 1 0\nvt 0 1\n"
        "vn 0 0 1\n"
        "f 1/1/1 2/2/1 3/3/1\n"
        "f -4//1 -3//1 -1//1 -2//1\n"
        "o ignored\nusemtl ignored\n";
    std::string error;
    auto mesh = Mesh::FromObj(obj, "tri", &error);
    ASSERT_TRUE(mesh) << error;
    EXPECT_EQ(mesh->triangleCount(), 3);
    ExpectNear(mesh->vertices[1], {-1, 0, 0});
    ExpectNear(mesh->normals[0], {0, 0, 1});
    for (size_t i = 0; i < mesh->triangles.size(); i += 3) {
        Vector3 a = mesh->vertices[mesh->triangles[i]], b = mesh->vertices[mesh->triangles[i + 1]],
                c = mesh->vertices[mesh->triangles[i + 2]];
        EXPECT_GT(Vector3::Cross(b - a, c - a).z, 0.0f);
    }
}

TEST(RenderMesh, ObjNumbersAndLinesAreReadAsWritten) {
    // Each text makes one triangle whose first corner is read from its first "v" line.
    const std::pair<const char*, Vector3> cases[] = {
        {"v +1 2 3\nv 0 0 0\nv 0 1 0\nf 1 2 3\n", {-1, 2, 3}},
        {"v 1 2 3 1.0\nv 0 0 0\nv 0 1 0\nf 1 2 3\n", {-1, 2, 3}},  // a weight is ignored
        {"v\t-.5\t2e1 3\r\nv 0 0 0\r\nv 0 1 0\r\nf 1 2 3\r\n", {0.5f, 20, 3}},
        {"v nan 0 0\nv 4 5 6\nv 0 0 0\nv 0 1 0\nf 1 2 3", {-4, 5, 6}},  // not a number: skipped
        {"  v 7 8 9 # note\nv 0 0 0\nv 0 1 0\nf 1 2 3 x\nf 1 2 3", {-7, 8, 9}},
    };
    for (auto [text, first] : cases) {
        std::string error;
        auto mesh = Mesh::FromObj(text, "read", &error);
        ASSERT_TRUE(mesh) << text << ": " << error;
        EXPECT_EQ(mesh->triangleCount(), 1) << text;
        ExpectNear(mesh->vertices[mesh->triangles[0]], first);
    }
}

// Plain decimals are read without the library's reader where their digits allow it: every one
// reads to the very float the library gives, at the edges of that path and on many random ones.
TEST(RenderMesh, ObjDecimalsReadToTheLibrarysFloats) {
    std::vector<std::string> numbers = {"0.1", "0.3", "-7.654321", "16777216", "16777217", "33554431", "0.0000000001",
                                        "0.00000000001", "5.", ".5", "-.25", "123456.78", "3.4028235", "99999999",
                                        "1.5e3", "0001.2500", "-0", "0.000000059604645", "8388607.5", "4.0000001"};
    std::mt19937 rng(7);
    for (int i = 0; i < 2000; ++i) {
        std::string digits = std::to_string(rng() % 100000000u);
        const size_t point = rng() % (digits.size() + 1);
        numbers.push_back((rng() % 2 ? "-" : "") + digits.substr(0, point) + "." + digits.substr(point));
    }
    std::string text;
    for (size_t i = 0; i < numbers.size(); ++i) text += "v " + numbers[i] + " 0 0\nf " + std::to_string(i + 1) + " " +
                                                           std::to_string(i + 1) + " " + std::to_string(i + 1) + "\n";
    auto mesh = Mesh::FromObj(text, "decimals", nullptr);
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->vertices.size(), numbers.size());
    for (size_t i = 0; i < numbers.size(); ++i) {
        float expected = 0;
        const std::string& n = numbers[i];
        std::from_chars(n.data(), n.data() + n.size(), expected);
        const float x = -mesh->vertices[i].x;
        EXPECT_EQ(std::memcmp(&x, &expected, sizeof x), 0) << n << " read as " << x;
    }
}

TEST(RenderMesh, ObjWithoutFacesIsRejected) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "no vertices"},
        {"v 0 0 0\nv 1 0 0\n", "no usable faces"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\nf 1 2\nf a b c\n", "no usable faces"},
    };
    for (auto [text, reason] : cases) {
        std::string error;
        EXPECT_EQ(Mesh::FromObj(text, "bad", &error), nullptr) << text;
        EXPECT_EQ(error, reason);
    }
}

class RenderAssetTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Resources::SetRoot(tempDir());
        Mesh::ClearCache();
        Texture2D::ClearCache();
        Material::ClearCache();
    }
};

TEST_F(RenderAssetTest, MissingOrBadFilesGivePlaceholders) {
    WriteFile("Models/Broken.obj", "this is not a mesh\n");
    WriteFile("Textures/Broken.png", "not a png");
    auto missingMesh = Mesh::Load("Models/Nothing");
    auto badMesh = Mesh::Load("Models/Broken");
    auto missingTex = Texture2D::Load("Textures/Nothing");
    auto badTex = Texture2D::Load("Textures/Broken");
    auto missingMat = Material::Load("Materials/Nothing");
    for (bool placeholder : {missingMesh->isPlaceholder, badMesh->isPlaceholder, missingTex->isPlaceholder,
                             badTex->isPlaceholder, missingMat->isPlaceholder})
        EXPECT_TRUE(placeholder);
    EXPECT_EQ(missingTex->GetPixel(0, 0), Color::magenta());
    EXPECT_EQ(missingMat->color, Color::magenta());
    EXPECT_TRUE(log.Contains("Models/Nothing"));
    EXPECT_TRUE(log.Contains("Broken.obj"));
    EXPECT_TRUE(log.Contains("Textures/Nothing"));
    EXPECT_TRUE(log.Contains("Broken.png"));
    // Cached: asking again logs nothing new.
    log.Clear();
    EXPECT_EQ(Mesh::Load("Models/Nothing"), missingMesh);
    EXPECT_EQ(Texture2D::Load("Textures/Nothing"), missingTex);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(RenderAssetTest, TextureRoundTripsThroughPng) {
    Texture2D tex(3, 2, Color::black());
    tex.SetPixel(2, 1, Color::red());
    tex.SetPixel(0, 0, {0, 0, 1, 0.5f});
    auto file = tempDir() / "Textures" / "Small.png";
    ASSERT_TRUE(tex.SavePNG(file));
    auto loaded = Texture2D::Load("Textures/Small");
    ASSERT_FALSE(loaded->isPlaceholder);
    EXPECT_EQ(loaded->width(), 3);
    EXPECT_EQ(loaded->height(), 2);
    EXPECT_EQ(loaded->GetPixel(2, 1), Color::red());
    EXPECT_NEAR(loaded->GetPixel(0, 0).a, 0.5f, 0.01f);
}

TEST_F(RenderAssetTest, MaterialReadsItsDataAndLogsBadFields) {
    WriteFile("Materials/Gold.material.json",
              R"({"color":"#FFC000","transparent":true,"unlit":true,"tiling":[2,3],"emission":"nope","smoothness":4})");
    auto gold = Material::Load("Materials/Gold");
    EXPECT_FALSE(gold->isPlaceholder);
    EXPECT_NEAR(gold->color.g, 0.75f, 0.01f);
    EXPECT_EQ(gold->blend, BlendMode::Transparent);
    EXPECT_FALSE(gold->lit);
    EXPECT_EQ(gold->queue(), 3000);
    EXPECT_EQ(gold->mainTextureScale, (Vector2{2, 3}));
    EXPECT_FLOAT_EQ(gold->smoothness, 1.0f);  // held to 0..1
    EXPECT_TRUE(log.Contains("'emission' is malformed"));
    EXPECT_FALSE(Material::FromJson({{"smoothness", "shiny"}}, "test")->smoothness > 0);
    EXPECT_TRUE(log.Contains("'smoothness' is malformed"));
}

TEST_F(RenderAssetTest, RendererMaterialIsItsOwnCopy) {
    SceneObject* a = CreatePrimitiveObject(PrimitiveType::Cube);
    SceneObject* b = CreatePrimitiveObject(PrimitiveType::Cube);
    auto shared = Material::FromJson({{"color", "#00FF00"}}, "test");
    a->GetComponent<MeshRenderer>()->SetMaterial(shared);
    b->GetComponent<MeshRenderer>()->SetMaterial(shared);
    a->GetComponent<MeshRenderer>()->material()->color = Color::red();
    EXPECT_EQ(b->GetComponent<MeshRenderer>()->sharedMaterial->color, Color::green());
    EXPECT_EQ(a->GetComponent<MeshRenderer>()->sharedMaterial->color, Color::red());
}

// The renderers built from one template entry share its inline material, as ones naming a file
// do; each still gets a copy of its own to change, and an entry with a bad field warns every time.
TEST_F(RenderAssetTest, CopiesOfATemplateShareItsInlineMaterial) {
    WriteFile("Things/Ring.prefab.json", R"({"name": "Ring", "children": [
        {"name": "Gold", "components": [{"type": "MeshRenderer", "material": {"color": "#00FF00"}}]},
        {"name": "Bad", "components": [{"type": "MeshRenderer", "material": {"color": "green-ish"}}]}]})");
    SceneObject* a = Resources::Instantiate("Things/Ring");
    SceneObject* b = Resources::Instantiate("Things/Ring");
    ASSERT_TRUE(a && b);
    auto* ra = a->FindChild("Gold")->GetComponent<MeshRenderer>();
    auto* rb = b->FindChild("Gold")->GetComponent<MeshRenderer>();
    EXPECT_EQ(ra->sharedMaterial, rb->sharedMaterial);
    EXPECT_EQ(ra->sharedMaterial->color, Color::green());
    ra->material()->color = Color::red();
    EXPECT_EQ(rb->sharedMaterial->color, Color::green());
    EXPECT_EQ(Resources::Instantiate("Things/Ring")->FindChild("Gold")->GetComponent<MeshRenderer>()->sharedMaterial->color,
              Color::green());
    EXPECT_EQ(log.Count("material field 'color' is malformed"), 3);
}

// A kept inline material answers for its template entry only while the template's document
// lives: a template read again (its file changed) gets the entry's new material.
TEST_F(RenderAssetTest, AReadAgainTemplateGetsItsNewInlineMaterial) {
    const std::string ring = R"({"name": "Ring", "components": [{"type": "MeshRenderer", "material": {"color": "#00FF00"}}]})";
    for (const auto& [text, color] : {std::pair{"#00FF00", Color::green()}, {"#FF0000", Color::red()}, {"#0000FF", Color::blue()}}) {
        WriteFile("Things/Ring.prefab.json", std::string(ring).replace(ring.find("#00FF00"), 7, text));
        SceneObject* built = Resources::Instantiate("Things/Ring");
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(built->GetComponent<MeshRenderer>()->sharedMaterial->color, color) << text;
        DestroyImmediate(built);
        Resources::ClearCache();  // the next build reads the file again
    }
}

// The copies of a template share the mesh its entry names, as loading it by name would give
// them: a missing file is looked for again at the next copy, and a cleared mesh cache reads the
// file again, though the template's document still lives.
TEST_F(RenderAssetTest, CopiesOfATemplateShareTheMeshItNames) {
    WriteFile("Things/Tri.prefab.json", R"({"name": "Tri", "components": [{"type": "MeshFilter", "mesh": "Models/Tri"}]})");
    auto meshOfACopy = [] {
        SceneObject* copy = Resources::Instantiate("Things/Tri");
        return copy ? copy->GetComponent<MeshFilter>()->sharedMesh : nullptr;
    };
    auto missing = meshOfACopy();
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->isPlaceholder);
    const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    WriteFile("Models/Tri.obj", triangle);
    auto first = meshOfACopy();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->isPlaceholder);
    EXPECT_EQ(first->vertexCount(), 3);
    EXPECT_EQ(meshOfACopy(), first);
    EXPECT_EQ(Mesh::Load("Models/Tri"), first);
    WriteFile("Models/Tri.obj", triangle + "v 1 1 0\nf 2 4 3\n");
    Mesh::ClearCache();
    auto reread = meshOfACopy();
    ASSERT_NE(reread, nullptr);
    EXPECT_NE(reread, first);
    EXPECT_EQ(reread->vertexCount(), 4);
    EXPECT_EQ(meshOfACopy(), reread);
}

// A renderer's entry gives its material, its enabled flag and its sorting order; a bad order is
// logged, and what came before it in the entry stays read.
TEST_F(RenderAssetTest, ARendererReadsItsEntry) {
    WriteFile("Things/Lamp.prefab.json", R"({"name": "Lamp", "children": [
        {"name": "All", "components": [{"type": "MeshRenderer", "sortingOrder": 3, "enabled": false,
                                        "material": {"color": "#FF0000"}}]},
        {"name": "None", "components": [{"type": "MeshRenderer"}]},
        {"name": "Bad", "components": [{"type": "MeshRenderer", "material": {"color": "#0000FF"}, "enabled": false,
                                        "sortingOrder": "high"}]}]})");
    SceneObject* lamp = Resources::Instantiate("Things/Lamp");
    ASSERT_NE(lamp, nullptr);
    struct Case {
        const char* child;
        int order;
        bool enabled;
        Color color;
    };
    for (const Case& c : {Case{"All", 3, false, Color::red()}, Case{"None", 0, true, Material::Default()->color},
                          Case{"Bad", 0, false, Color::blue()}}) {
        auto* renderer = lamp->FindChild(c.child)->GetComponent<MeshRenderer>();
        ASSERT_NE(renderer, nullptr) << c.child;
        EXPECT_EQ(renderer->sortingOrder, c.order) << c.child;
        EXPECT_EQ(renderer->enabled(), c.enabled) << c.child;
        ASSERT_NE(renderer->sharedMaterial, nullptr) << c.child;
        EXPECT_EQ(renderer->sharedMaterial->color, c.color) << c.child;
    }
    EXPECT_EQ(log.Count("MeshRenderer on 'Bad': bad field"), 1);
}

// A filter's own mesh to edit drops the shared sphere's lighter versions, which would not show
// the edits.
TEST_F(RenderAssetTest, FilterMeshCopyDrawsAsEdited) {
    SceneObject* ball = CreatePrimitiveObject(PrimitiveType::Sphere);
    auto* filter = ball->GetComponent<MeshFilter>();
    ASSERT_FALSE(filter->sharedMesh->lighter.empty());
    Mesh* own = filter->mesh();
    EXPECT_TRUE(own->lighter.empty());
    EXPECT_EQ(&own->ForPixelsPerUnit(1), own);
}

}  // namespace
