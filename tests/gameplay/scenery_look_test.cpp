// How the level objects read in each scenery: their outline against what is behind them, and
// props that never stand between the camera and a target.
//
// Contrast: the game scene shows a scenery; one object at a time stands where maps put them
// and is drawn off-screen with and without it. The object's pixels are those that change; its
// outline is the object's pixels next to one that does not. The contrast of a view is the mean
// colour difference (CIE76 delta E, sRGB under D65) between each outline pixel and the scenery
// behind that same pixel: at least kMinOutlineContrast, a difference anyone sees at a glance
// (about 2 is the smallest a trained eye tells apart). With GAME_LOOK_DIR set, every view is
// also saved there as a PNG (scripts/screens does).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderSystem.h"
#include "gameplay/GameScene.h"
#include "gameplay/GameSetting.h"
#include "support/EngineTest.h"

using namespace engine;
using Mode = GameScene::GameMode;

namespace {

constexpr float kMinOutlineContrast = 30.0f;
constexpr int kBand = 3;  // pixels
constexpr int kW = 270, kH = 480;  // the phone's 9:16 at half the game's window

const char* const kSceneries[] = {"meadow", "desert", "town", "snow", "fairground", "volcano"};

struct Kind {
    const char* name;
    const char* model;  // under Entities/Prefabs/
};
const Kind kKinds[] = {{"target01", "target/target01_1001"}, {"target02", "target/target02_1001"},
                       {"gold", "gold/gold01"},              {"boss", "boss/boss01"},
                       {"pitfall", "Pitfall/pitfall01"},     {"brick", "brick/brick01"},
                       {"pig", "Object/Object_Pig"},         {"shield", "shield/Shield_1"},
                       {"unlock", "shield/unlockS"}};

// Where maps put objects, in front of the camera: low beside the ground's horizon, high in the sky.
const Vector3 kSpots[] = {{-3.2f, 2.2f, 10}, {3.2f, 5.4f, 12}, {0, 7.2f, 13}};

struct Lab {
    float L, a, b;
};

Lab ToLab(const uint8_t* px) {
    auto lin = [](float c) { c /= 255.0f; return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); };
    float r = lin(px[0]), g = lin(px[1]), b = lin(px[2]);
    float x = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
    float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    float z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
    auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

float DeltaE(const uint8_t* p, const uint8_t* q) {
    Lab a = ToLab(p), b = ToLab(q);
    return std::sqrt((a.L - b.L) * (a.L - b.L) + (a.a - b.a) * (a.a - b.a) + (a.b - b.b) * (a.b - b.b));
}

struct Outline {
    int pixels = 0;  // the object's pixels on screen
    int band = 0;    // of them, within kBand of its outline
    float contrast = 0;
};

// The object's border in `with` against the same pixels of `without`: the pixels that change,
// peeled kBand deep from the outside in.
Outline Measure(const Texture2D& with, const Texture2D& without) {
    const auto& a = with.rawData();
    const auto& b = without.rawData();
    const int w = with.width(), h = with.height();
    // 0 outside the object; inside, how far in from its outline (kBand + 1 for deeper).
    std::vector<int> depth(static_cast<size_t>(w) * h, 0);
    for (int i = 0; i < w * h; ++i)
        for (int c = 0; c < 3; ++c)
            if (std::abs(a[i * 4 + c] - b[i * 4 + c]) > 2) depth[i] = kBand + 1;
    for (int ring = 1; ring <= kBand; ++ring)
        for (int y = 1; y < h - 1; ++y)
            for (int x = 1; x < w - 1; ++x) {
                int i = y * w + x;
                if (depth[i] != kBand + 1) continue;
                for (int n : {i - 1, i + 1, i - w, i + w})
                    if (depth[n] == ring - 1) {
                        depth[i] = ring;
                        break;
                    }
            }
    Outline out;
    double sum = 0;
    for (int i = 0; i < w * h; ++i) {
        if (!depth[i]) continue;
        ++out.pixels;
        if (depth[i] > kBand) continue;
        ++out.band;
        sum += DeltaE(&a[i * 4], &b[i * 4]);
    }
    out.contrast = out.band ? static_cast<float>(sum / out.band) : 0;
    return out;
}

class SceneryLookTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        std::string why;
        if (!Graphics::EnsureContext(&why)) GTEST_SKIP() << "no OpenGL context can be made: " << why;
        SceneManager::LoadScene("GameScene");
        Frames(90);
        scene = GameScene::instance.get();
        ASSERT_NE(scene, nullptr);
        // Only the scenery and the object under test: no panels, no gun, no map of objects.
        for (const char* name : {"Canvas", "Weapon"})
            if (SceneObject* o = SceneObject::Find(name)) o->SetActive(false);
        if (Transform* objects = scene->Tran_ObjParent.get()) DestroyImmediate(&objects->gameObject());
        if (const char* dir = std::getenv("GAME_LOOK_DIR")) lookDir = dir;
    }

    void ShowScenery(int index) {
        if (index < 4) {
            scene->BasicModeMapIndex = index;
            scene->ChangeMapByModel(Mode::BasicMode);
        } else {
            scene->ChangeMapByModel(index == 4 ? Mode::BountyMode : Mode::HellMode);
        }
        ASSERT_EQ(scene->MapIndex, index);
        if (SceneObject* rain = scene->MapModel ? scene->MapModel->FindChild("FX_Rain") : nullptr) rain->SetActive(false);
        Frames(2);
    }

    std::shared_ptr<Texture2D> Shot() { return ScreenCapture::RenderCamera(*Camera::main(), kW, kH); }

    void Save(const Texture2D& shot, const std::string& name) {
        if (lookDir.empty()) return;
        std::filesystem::create_directories(lookDir);
        shot.SavePNG(std::filesystem::path(lookDir) / (name + ".png"));
    }

    GameScene* scene = nullptr;
    std::string lookDir;
};

TEST_F(SceneryLookTest, EveryKindStandsOutOfEveryScenery) {
    for (int s = 0; s < 6; ++s) {
        ShowScenery(s);
        Transform& rig = scene->An_Parent->gameObject().transform();
        for (const Kind& kind : kKinds) {
            for (size_t spot = 0; spot < std::size(kSpots); ++spot) {
                SceneObject* obj = Resources::Instantiate(std::string("Entities/Prefabs/") + kind.model);
                ASSERT_NE(obj, nullptr) << kind.model;
                obj->transform().SetPosition(rig.TransformPoint(kSpots[spot]));
                obj->transform().SetRotation(rig.rotation());
                // The soft shadow is the ground's, not the object's outline.
                for (BlobShadow* shadow : obj->GetComponentsInChildren<BlobShadow>()) shadow->SetEnabled(false);
                auto with = Shot();
                obj->SetActive(false);
                auto without = Shot();
                DestroyImmediate(obj);
                ASSERT_TRUE(with && without);
                Outline o = Measure(*with, *without);
                const std::string view = std::string(kSceneries[s]) + " " + kind.name + " at spot " + std::to_string(spot);
                ASSERT_GT(o.band, 20) << view << ": the object is not in view";
                EXPECT_GE(o.contrast, kMinOutlineContrast) << view;
                if (spot == 0) Save(*with, std::string("scenery_") + kSceneries[s] + "_" + kind.name);
            }
        }
    }
}

// Whether the segment from a to b passes through the box (slab test).
bool SegmentHits(Vector3 a, Vector3 b, const Bounds& box) {
    float t0 = 0, t1 = 1;
    const float from[3] = {a.x, a.y, a.z}, to[3] = {b.x, b.y, b.z};
    const Vector3 lo = box.min(), hi = box.max();
    const float min[3] = {lo.x, lo.y, lo.z}, max[3] = {hi.x, hi.y, hi.z};
    for (int k = 0; k < 3; ++k) {
        float d = to[k] - from[k];
        if (std::fabs(d) < 1e-6f) {
            if (from[k] < min[k] || from[k] > max[k]) return false;
            continue;
        }
        float ta = (min[k] - from[k]) / d, tb = (max[k] - from[k]) / d;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

// From every camera station, facing ahead or turned a quarter either way (the sceneries that
// turn the rig), no prop meets a line from the camera to anywhere the maps put an object:
// 5.5 units either side, 0.3 to 8.5 up, 6 to 15 ahead of the station.
// Rain reads as rain: thin streaks falling across the view, neither a haze nor a curtain.
// Measured on what the rain changes in a frame: lengths of its vertical and horizontal runs.
TEST_F(SceneryLookTest, RainFallsInThinStreaks) {
    for (int s : {0, 5}) {
        ShowScenery(s);
        SceneObject* rain = scene->MapModel->FindChild("FX_Rain");
        ASSERT_NE(rain, nullptr);
        auto dry = Shot();
        rain->SetActive(true);
        Frames(60);
        auto wet = Shot();
        rain->SetActive(false);
        const auto& a = wet->rawData();
        const auto& b = dry->rawData();
        auto changed = [&](int x, int y) {
            int i = (y * kW + x) * 4;
            return std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 12;
        };
        long cover = 0, vertical = 0, horizontal = 0, runsV = 0, runsH = 0;
        for (int x = 0; x < kW; ++x)
            for (int y = 0, run = 0; y <= kH; ++y) {
                if (y < kH && changed(x, y)) { ++run; ++cover; continue; }
                if (run) { vertical += run; ++runsV; run = 0; }
            }
        for (int y = 0; y < kH; ++y)
            for (int x = 0, run = 0; x <= kW; ++x) {
                if (x < kW && changed(x, y)) { ++run; continue; }
                if (run) { horizontal += run; ++runsH; run = 0; }
            }
        const std::string view = kSceneries[s];
        const float share = static_cast<float>(cover) / (kW * kH);
        EXPECT_GT(share, 0.01f) << view << ": hardly any rain";
        EXPECT_LT(share, 0.25f) << view << ": the rain hides the view";
        ASSERT_GT(runsV, 0);
        ASSERT_GT(runsH, 0);
        const float tall = static_cast<float>(vertical) / runsV, wide = static_cast<float>(horizontal) / runsH;
        EXPECT_GT(tall, 3 * wide) << view << ": streaks " << tall << " tall and " << wide << " wide";
        Save(*wet, std::string("rain_") + kSceneries[s]);
    }
}

// The carnival reads at a glance: the pig palette (fog, sky and light, each tweened to its value
// when the carnival starts) changes the fairground's view by a mean difference anyone sees.
TEST_F(SceneryLookTest, TheCarnivalPaletteChangesTheFairgroundPlainly) {
    constexpr float kMinPaletteChange = 20.0f;  // mean CIE76 delta E over the whole view
    ShowScenery(4);
    auto day = Shot();
    const GameSetting* setting = GameSetting::Instance();
    RenderSettings::fogColor = setting->PigModelFogColor;
    Camera::main()->backgroundColor = setting->PigModelBackGroudColor;
    ASSERT_TRUE(scene->sLight);
    scene->sLight->color = setting->PigModelLightColor;
    auto carnival = Shot();
    ASSERT_TRUE(day && carnival);
    const auto& a = day->rawData();
    const auto& b = carnival->rawData();
    double sum = 0;
    for (int i = 0; i < kW * kH; ++i) sum += DeltaE(&a[i * 4], &b[i * 4]);
    const float change = static_cast<float>(sum / (kW * kH));
    EXPECT_GE(change, kMinPaletteChange) << "the carnival's palette changes the view by " << change;
    Save(*day, "carnival_before");
    Save(*carnival, "carnival_after");
}

class SceneryPropsTest : public testing_support::EngineTest {};

TEST_F(SceneryPropsTest, NoPropStandsBetweenTheCameraAndTheField) {
    const Vector3 eye = GameSetting::Instance()->CameraPos_Start;  // from a station at the origin
    std::vector<Vector3> field;
    for (float x : {-5.5f, -2.75f, 0.0f, 2.75f, 5.5f})
        for (float y : {0.3f, 2.0f, 4.5f, 8.5f})
            for (float z : {6.0f, 10.0f, 15.0f}) field.push_back({x, y, z});
    for (int s = 0; s < 6; ++s) {
        SceneObject* map = Resources::Instantiate("Entities/Prefabs/Map/map_" + std::to_string(s));
        ASSERT_NE(map, nullptr);
        std::vector<std::pair<std::string, Bounds>> props;
        SceneObject* holder = map->FindChild("Props");
        ASSERT_NE(holder, nullptr);
        for (MeshRenderer* r : holder->GetComponentsInChildren<MeshRenderer>())
            props.emplace_back(r->gameObject().transform().parent()->gameObject().name, r->bounds());
        Transform* stations = map->transform().Find("TranPoint");
        ASSERT_NE(stations, nullptr);
        int blocked = 0;
        for (int i = 0; i < stations->childCount(); ++i) {
            const Vector3 at = stations->GetChild(i)->position();
            for (float yaw : {0.0f, 90.0f, -90.0f}) {
                const Quaternion turn = Quaternion::Euler(0, yaw, 0);
                for (Vector3 p : field)
                    for (const auto& [name, box] : props)
                        if (SegmentHits(at + turn * eye, at + turn * p, box) && blocked++ < 5)
                            ADD_FAILURE() << "map_" << s << ": " << name << " hides (" << p.x << ", " << p.y << ", "
                                          << p.z << ") from station " << i << " facing " << yaw;
            }
        }
        EXPECT_EQ(blocked, 0) << "map_" << s;
        DestroyImmediate(map);
    }
}

}  // namespace
