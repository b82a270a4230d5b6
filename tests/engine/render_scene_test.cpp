// Off-screen frames of small known scenes, read back pixel by pixel.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <tuple>

#include "engine/core/Resources.h"
#include "engine/core/Screen.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderSystem.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

// Sample points are worked out from this portrait size. The view is about 60 degrees high, and its
// width is 90/160 of its height, so at 10 units from the camera it reaches about 5.8 up and down
// but only 3.2 to each side. Changing either number moves every edge the tests sample near.
constexpr int kW = 90, kH = 160;

// Builds one known scene per test: a camera at z -5, a cube at the origin and a backdrop at z 5. A
// test alters the scene, calls Frame to draw and read it back, then compares single pixels through
// ExpectColor. Tests with a table of cases call SetUp again themselves to get an unaltered scene
// for each.
class RenderSceneTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        std::string why;
        // GTEST_SKIP returns from SetUp at once, so camera and cube stay unset on a machine
        // without OpenGL. That does no harm, as gtest does not run the body of a test skipped in
        // its SetUp.
        if (!Graphics::EnsureContext(&why)) GTEST_SKIP() << "no OpenGL context can be made: " << why;
        Screen::SetSize(kW, kH);
        SceneObject* camObj = SceneObject::Create("Main Camera");
        camObj->tag = "MainCamera";
        camObj->transform().SetPosition({0, 0, -5});
        camera = camObj->AddComponent<Camera>();
        camera->clearFlags = CameraClearFlags::SolidColor;
        // Blue appears nowhere else in the basic scene, so a blue pixel can only mean that nothing
        // was drawn there.
        camera->backgroundColor = Color::blue();
        // A red cube before a grey backdrop facing the camera.
        cube = CreatePrimitiveObject(PrimitiveType::Cube, "Cube");
        cube->GetComponent<MeshRenderer>()->SetMaterial(Unlit(Color::red()));
        SceneObject* plane = CreatePrimitiveObject(PrimitiveType::Plane, "Backdrop");
        plane->transform().SetPosition({0, 0, 5});
        // Turning the plane by -90 degrees about x swings its upward face round to -z, towards the
        // camera.
        plane->transform().SetEulerAngles({-90, 0, 0});
        plane->GetComponent<MeshRenderer>()->SetMaterial(Unlit(Color::gray()));
    }
    // With lighting off, the pixel read back should be the colour given here, whatever the lights
    // and ambient settings are. It is static so that the capture-free setup lambdas can call it.
    static std::shared_ptr<Material> Unlit(Color c) {
        auto m = std::make_shared<Material>();
        m->color = c;
        m->lit = false;
        return m;
    }
    // The screen has to be drawn before it is captured, and each call draws anew, so changes made
    // to the scene since the last call show up. The result can be null, hence the ASSERT_TRUE in
    // most callers.
    std::shared_ptr<Texture2D> Frame() {
        RenderSystem::Instance().RenderFrame();
        return ScreenCapture::CaptureScreenshotAsTexture();
    }
    // The tolerance of 0.02 is about five steps of an 8-bit channel, enough for rounding: 0.75
    // stored as 191/255 reads 0.749. Alpha is not compared.
    static void ExpectColor(const Texture2D& t, int x, int y, Color want, const std::string& what) {
        Color got = t.GetPixel(x, y);
        EXPECT_NEAR(got.r, want.r, 0.02f) << what << " at " << x << "," << y;
        EXPECT_NEAR(got.g, want.g, 0.02f) << what << " at " << x << "," << y;
        EXPECT_NEAR(got.b, want.b, 0.02f) << what << " at " << x << "," << y;
    }

public:
    // Public because the setup lambdas reach these through a RenderSceneTest reference, which a
    // test class derived from it may not do with protected members. SetUp assigns both anew, so
    // pointers copied before a reset must not be used after it.
    Camera* camera = nullptr;
    SceneObject* cube = nullptr;
};

TEST_F(RenderSceneTest, RedCubeBeforeGreyPlane) {
    auto frame = Frame();
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->width(), kW);
    ASSERT_EQ(frame->height(), kH);
    ExpectColor(*frame, kW / 2, kH / 2, Color::red(), "cube");
    ExpectColor(*frame, kW / 2, kH * 7 / 8, Color::gray(), "backdrop above the cube");
    // Pixel 2 lies 78/80 of the way from the centre to the screen's edge, about 5.6 units off at
    // the backdrop's distance, beyond its end. The sample above, at 7/8 of the height, is only 4.3
    // units off and still hits it.
    ExpectColor(*frame, 2, 2, Color::blue(), "clear colour past the backdrop's corner");

    // The cube's screen position agrees with the camera's projection.
    Vector3 edge = camera->WorldToScreenPoint({0.5f, 0, -0.5f});
    // The front face is 4.5 units away, where half the view is about 2.6 units or 80 pixels high,
    // so the edge falls near x = 45 + 15.4 = 60.4. Two pixels either way leave room for rounding
    // while still catching a projection that disagrees with the drawing.
    ExpectColor(*frame, static_cast<int>(edge.x) - 2, kH / 2, Color::red(), "inside the cube's right edge");
    ExpectColor(*frame, static_cast<int>(edge.x) + 2, kH / 2, Color::gray(), "outside the cube's right edge");

    auto file = tempDir() / "shots" / "frame.png";
    ASSERT_TRUE(ScreenCapture::CaptureScreenshot(file));
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 8u);
    // A PNG file starts with an 8-byte signature whose first byte is not text; the letters are
    // bytes 1 to 3.
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
    Texture2D decoded;
    ASSERT_TRUE(decoded.LoadImage(bytes.data(), bytes.size()));
    EXPECT_EQ(decoded.width(), kW);
    ExpectColor(decoded, kW / 2, kH / 2, Color::red(), "cube in the PNG");
    ExpectColor(decoded, kW / 2, kH * 7 / 8, Color::gray(), "backdrop in the PNG");
}

// Each case changes one thing and looks only at the middle pixel, which the cube covers in the
// basic scene. Grey there means the cube was not drawn and the backdrop shows through.
TEST_F(RenderSceneTest, CubeCentreUnderSettings) {
    struct Case {
        const char* what;
        std::function<void(RenderSceneTest&)> setup;
        Color centre;
    } cases[] = {
        {"missing texture", [](RenderSceneTest& t) {
             auto m = Unlit(Color::white());
             m->mainTexture = Texture2D::Load("Textures/NoSuchTexture");
             t.cube->GetComponent<MeshRenderer>()->SetMaterial(m);
         }, Color::magenta()},
        {"missing mesh", [](RenderSceneTest& t) {
             t.cube->GetComponent<MeshFilter>()->SetMesh(Mesh::Load("Models/NoSuchModel"));
         }, Color::magenta()},
        {"half transparent", [](RenderSceneTest& t) {
             auto m = Unlit({1, 0, 0, 0.5f});
             m->blend = BlendMode::Transparent;
             // Half of red over the 0.5 grey backdrop gives 0.5 + 0.25 = 0.75 in red and 0 + 0.25
             // in the other channels. The backdrop must therefore be drawn before the cube.
             t.cube->GetComponent<MeshRenderer>()->SetMaterial(m);
         }, {0.75f, 0.25f, 0.25f, 1}},
        {"culled layer", [](RenderSceneTest& t) {
             t.cube->SetLayer(8);
             // The mask has every bit set but bit 8, so the backdrop, left on its own layer, is
             // still drawn.
             t.camera->cullingMask = ~(1u << 8);
         }, Color::gray()},
        {"disabled renderer", [](RenderSceneTest& t) { t.cube->GetComponent<MeshRenderer>()->SetEnabled(false); }, Color::gray()},
        {"fog", [](RenderSceneTest&) {
             RenderSettings::fog = true;
             RenderSettings::fogColor = Color::green();
             RenderSettings::fogStartDistance = 0;
             // Fog is complete from 1 unit on and the cube's face is 4.5 units away, so nothing of
             // its red is left. These settings are static, and the later cases rely on their being
             // put back between cases.
             RenderSettings::fogEndDistance = 1;
         }, Color::green()},
        {"lit from the front", [](RenderSceneTest& t) {
             auto m = std::make_shared<Material>();
             t.cube->GetComponent<MeshRenderer>()->SetMaterial(m);
             SceneObject* sun = SceneObject::Create("Sun");
             sun->transform().SetForward({0, 0, 1});
             sun->AddComponent<Light>()->intensity = 0.5f;
             // The light travels along +z and meets the front face squarely, so it counts in full:
             // 0.25 ambient + 0.5 light = 0.75 on a white material.
             RenderSettings::ambientLight = {0.25f, 0.25f, 0.25f, 1};
         }, {0.75f, 0.75f, 0.75f, 1}},
        {"lit from the front, glossy: the highlight adds to the light", [](RenderSceneTest& t) {
             auto m = std::make_shared<Material>();
             m->color = {0.5f, 0.5f, 0.5f, 1};
             m->smoothness = 1;
             t.cube->GetComponent<MeshRenderer>()->SetMaterial(m);
             SceneObject* sun = SceneObject::Create("Sun");
             sun->transform().SetForward({0, 0, 1});
             sun->AddComponent<Light>()->intensity = 0.5f;
             // Ambient and direct light alone would give 0.5 * (0.25 + 0.5) = 0.375; the other
             // 0.35 is the highlight, which is added on top and not scaled down by the cube's
             // colour.
             RenderSettings::ambientLight = {0.25f, 0.25f, 0.25f, 1};
         }, {0.725f, 0.725f, 0.725f, 1}},
        {"orthographic", [](RenderSceneTest& t) {
             t.camera->orthographic = true;
             t.camera->orthographicSize = 0.25f;
         }, Color::red()},
    };
    for (const Case& c : cases) {
        // The fixture has already run SetUp once, so the scene is cleared first even for the first
        // case; otherwise a second camera and cube would join the old ones.
        Engine::Instance().Reset();
        SetUp();
        c.setup(*this);
        auto frame = Frame();
        ASSERT_TRUE(frame);
        ExpectColor(*frame, kW / 2, kH / 2, c.centre, c.what);
    }
}

// Cubes alike but for their colours go in one draw call, each in its own colour; a mirrored one
// has its faces culled the other way, so it goes in a call of its own.
TEST_F(RenderSceneTest, AlikeMeshesShareADrawCall) {
    struct Case {
        const char* what;
        float middleScaleX;
        // Two is one call for the cubes and one for the backdrop. With the middle cube mirrored,
        // the outer two must still share a call though it stands between them: 1 + 1 + 1 = 3.
        int drawCalls;  // the backdrop's included
    } cases[] = {
        {"three cubes alike", 0.8f, 2},
        {"the middle one mirrored", -0.8f, 3},
    };
    const Color colours[] = {Color::red(), Color::green(), {1, 1, 0, 1}};
    for (const Case& c : cases) {
        Engine::Instance().Reset();
        SetUp();
        // Filled after SetUp, which has just replaced cube.
        SceneObject* cubes[] = {cube, CreatePrimitiveObject(PrimitiveType::Cube), CreatePrimitiveObject(PrimitiveType::Cube)};
        for (int k = 0; k < 3; ++k) {
            cubes[k]->transform().SetPosition({1.1f * static_cast<float>(k - 1), 0, 0});
            cubes[k]->transform().SetLocalScale({k == 1 ? c.middleScaleX : 0.8f, 0.8f, 0.8f});
            cubes[k]->GetComponent<MeshRenderer>()->SetMaterial(Unlit(colours[k]));
        }
        auto frame = Frame();
        ASSERT_TRUE(frame);
        EXPECT_EQ(Graphics::stats().drawCalls, c.drawCalls) << c.what;
        for (int k = 0; k < 3; ++k) {
            // A cube scaled to 0.8 has its front face at z -0.4, so the sample is the middle of
            // that face. The cubes stand 1.1 apart and leave gaps of 0.3, so no neighbour covers
            // it.
            Vector3 centre = camera->WorldToScreenPoint({1.1f * static_cast<float>(k - 1), 0, -0.4f});
            ExpectColor(*frame, static_cast<int>(centre.x), static_cast<int>(centre.y), colours[k], c.what);
        }
    }
}

// A sphere drawn small is drawn with a lighter mesh, in its own colour all the same; close up,
// with the full one.
TEST_F(RenderSceneTest, SmallSpheresDrawLighterMeshes) {
    auto sphere = Mesh::Primitive(PrimitiveType::Sphere);
    struct Case {
        float scale;  // at 5 units from the camera
        // These plain pointers stay valid because sphere is held for the whole test and itself
        // holds the lighter mesh.
        const Mesh* drawn;
    } cases[] = {{0.2f, sphere->lighter[0].mesh.get()}, {4.0f, sphere.get()}};
    cube->SetActive(false);
    Frame();
    // Measured with the cube off, so that subtracting it later leaves the ball's triangles alone.
    // This needs the count to cover just the latest frame.
    const int backdrop = Graphics::stats().triangles;
    SceneObject* ball = CreatePrimitiveObject(PrimitiveType::Sphere);
    ball->GetComponent<MeshRenderer>()->SetMaterial(Unlit(Color::red()));
    for (const Case& c : cases) {
        ball->transform().SetLocalScale({c.scale, c.scale, c.scale});
        auto frame = Frame();
        ASSERT_TRUE(frame);
        EXPECT_EQ(Graphics::stats().triangles - backdrop, c.drawn->triangleCount()) << c.scale;
        ExpectColor(*frame, kW / 2, kH / 2, Color::red(), "the ball");
    }
}

// Looking straight down at white ground, with a shadow-casting object above the origin.
TEST_F(RenderSceneTest, BlobShadowDarkensTheGroundUnderItsObject) {
    cube->SetActive(false);
    SceneObject* ground = SceneObject::Find("Backdrop");
    ground->transform().SetPosition(Vector3::zero());
    ground->transform().SetEulerAngles(Vector3::zero());
    ground->GetComponent<MeshRenderer>()->SetMaterial(Unlit(Color::white()));
    camera->transform().SetPosition({0, 8, 0});  // sees x -2.6..2.6, z -4.6..4.6 of the ground
    camera->transform().SetEulerAngles({90, 0, 0});
    SceneObject* caster = SceneObject::Create("Caster");
    auto* shadow = caster->AddComponent<BlobShadow>();
    shadow->radius = 1;
    // Draws a new frame on each call, so it sees the caster where it was last put. The ground is
    // white and unlit, so red reads 1 where no shadow falls.
    auto lightness = [&](Vector3 groundPoint) {
        auto frame = Frame();
        Vector3 s = camera->WorldToScreenPoint(groundPoint);
        return frame->GetPixel(static_cast<int>(s.x), static_cast<int>(s.y)).r;
    };
    struct Case {
        const char* what;
        Vector3 position;
        float scale;
        // In the last case the dark point, 1.2 from the centre, lies outside the unscaled radius
        // of 1 but inside 2.5, so it is dark only if scale widens the shadow. The light point, 3.6
        // away, is beyond 2.5 yet still in view.
        Vector3 dark, light;  // ground points expected under and clear of the shadow
    } cases[] = {
        {"above the origin", {0, 1, 0}, 1, {0, 0, 0}, {0, 0, 2.5f}},
        {"follows the object over the ground", {1.2f, 2, 1.5f}, 1, {1.2f, 0, 1.5f}, {-1.2f, 0, -1.5f}},
        {"grows with the object", {0, 1, 0}, 2.5f, {0, 0, 1.2f}, {0, 0, -3.6f}},
    };
    for (const Case& c : cases) {
        caster->transform().SetPosition(c.position);
        caster->transform().SetLocalScale(Vector3::one() * c.scale);
        EXPECT_LT(lightness(c.dark), 0.8f) << c.what;
        EXPECT_GT(lightness(c.light), 0.98f) << c.what;
    }
    // The sample is the origin, which the first case above found dark with the caster at height 1
    // and scale 1. Each entry changes only the height or the scale, so full lightness means that
    // change removed the shadow.
    for (auto [what, position, scale] : {std::tuple{"above its fade height", Vector3{0, 20, 0}, 1.0f},
                                         std::tuple{"below the ground", Vector3{0, -1, 0}, 1.0f},
                                         std::tuple{"scaled to nothing", Vector3{0, 1, 0}, 0.0f}}) {
        caster->transform().SetPosition(position);
        caster->transform().SetLocalScale(Vector3::one() * scale);
        EXPECT_GT(lightness(Vector3::zero()), 0.98f) << what;
    }
}

TEST_F(RenderSceneTest, CameraIntoTextureForThumbnails) {
    auto thumb = ScreenCapture::RenderCamera(*camera, 512, 512);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->width(), 512);
    EXPECT_EQ(thumb->height(), 512);
    ExpectColor(*thumb, 256, 256, Color::red(), "cube");
    ExpectColor(*thumb, 256, 420, Color::gray(), "backdrop");
    // In a square picture 505 is 249/256 of the way up from the centre, about 5.6 units at the
    // backdrop's distance and past its top; 420 is about 3.7 units up and still on it.
    ExpectColor(*thumb, 256, 505, Color::blue(), "clear colour above the backdrop");
    // Drawing a thumbnail must leave the camera aimed at the screen as before, or the next
    // ordinary frame would miss it.
    EXPECT_EQ(camera->targetTexture, nullptr);

    // A camera with a target texture draws there, not on the screen.
    camera->targetTexture = std::make_shared<RenderTexture>(64, 64);
    auto frame = Frame();
    // The screen is black, not the camera's blue: the only camera now draws elsewhere, so its
    // clear colour does not reach the screen either.
    ExpectColor(*frame, kW / 2, kH / 2, Color::black(), "screen with no screen camera");
    auto target = camera->targetTexture->ReadPixels();
    ASSERT_TRUE(target);
    ExpectColor(*target, 32, 32, Color::red(), "target texture");
}

TEST_F(RenderSceneTest, ViewportRectAndDepthOrder) {
    // A second camera on top, drawing only the right half with its own clear colour.
    SceneObject* second = SceneObject::Create("Overlay Camera");
    second->transform().SetPosition({0, 0, -5});
    auto* cam2 = second->AddComponent<Camera>();
    cam2->depth = 1;
    cam2->clearFlags = CameraClearFlags::SolidColor;
    cam2->backgroundColor = Color::green();
    // With no layer to draw, this camera only clears, so green shows exactly where its rect lets
    // it write. If the clear ignored the rect, the left sample would turn green too.
    cam2->cullingMask = 0;
    cam2->rect = {0.5f, 0, 0.5f, 1};
    auto frame = Frame();
    ExpectColor(*frame, kW / 4, kH / 2, Color::gray(), "left half from the main camera");
    ExpectColor(*frame, kW * 3 / 4, kH / 2, Color::green(), "right half from the second camera");
}

TEST_F(RenderSceneTest, LinesAndParticlesAreDrawn) {
    cube->SetActive(false);
    auto* line = SceneObject::Create("Laser")->AddComponent<LineRenderer>();
    line->SetPositions({{-3, -1, 0}, {3, -1, 0}});
    line->style.startWidth = line->style.endWidth = 0.3f;
    line->style.startColor = line->style.endColor = Color::red();
    SceneObject* sparks = SceneObject::Create("Sparks");
    sparks->transform().SetPosition({0, 1, 0});
    auto* ps = sparks->AddComponent<ParticleSystem>();
    // Stops the system from emitting by itself, so the single particle from Emit below is the one
    // being sampled. With no radius and no speed it sits exactly at the object's position.
    ps->Stop();
    ps->shapeRadius = 0;
    ps->startSpeed = 0;
    ps->startSize = 1;
    ps->startColor = Color::green();
    ps->Emit(1);
    auto frame = Frame();
    Vector3 onLine = camera->WorldToScreenPoint({0, -1, 0});
    Vector3 onSpark = camera->WorldToScreenPoint({0, 1, 0});
    ExpectColor(*frame, static_cast<int>(onLine.x), static_cast<int>(onLine.y), Color::red(), "line");
    ExpectColor(*frame, static_cast<int>(onSpark.x), static_cast<int>(onSpark.y), Color::green(), "particle");
    // At 5 units away the particle reaches down to about y = 94 and the line up to about y = 56,
    // so the middle row at 80 belongs to neither.
    ExpectColor(*frame, kW / 2, kH / 2, Color::gray(), "between them");
}

}  // namespace
