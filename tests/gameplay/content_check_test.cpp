// The content check: every shipped campaign and Hell map as a new player meets it, on the game's
// camera and the three screen shapes of the panel layout test.
//   - Every counted target stands in view when the map starts: at least half of it, and its
//     bullseye, inside the safe area and clear of the HUD's labels and buttons (a target on the
//     move for at least half of the times looked at).
//   - A bot that aims at each counted target's bullseye from the camera wins the map within the
//     map's bullets (a target behind a brick is reachable when the shots that break the brick
//     fit in them); on a pig level it kills every pig, which stays in view above the ground.
//   - Every gun of the gun table breaks a plain target and a boss within map 1's bullets.
// Each map runs on its own, as the only map of a table of the map's own row.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ContentCheck.h"
#include "archive/GameArchives.h"
#include "engine/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "framework/ZebTools.h"
#include "framework/tables/ConfigManager.h"
#include "framework/tables/HellModeTemplate.h"
#include "framework/tables/MapTemplate.h"
#include "framework/tables/ModeTemplate.h"
#include "framework/tables/SkinTemplate.h"
#include "gameplay/GameScene.h"
#include "gameplay/MapConfigFile.h"
#include "gameplay/objects/BrokenControl.h"
#include "gameplay/objects/ObjectGoldenPig.h"
#include "framework/ui/PanelManager.h"
#include "panels/GamePanel.h"
#include "panels/PopupScorePanel.h"
#include "panels/HellPanel.h"
#include "panels/TouchPanel.h"
#include "support/AppInScene.h"
#include "support/EngineTest.h"

using namespace engine;
using namespace content_check;
namespace map = MapConfigFile;
namespace fs = std::filesystem;

namespace {

struct MapCase {
    bool hell;
    int number;
    std::string File() const { return Str(hell ? "Hell_" : "Map_", number < 10 ? "0" : "", number); }
};

std::vector<MapCase> AllMaps() {
    std::vector<MapCase> all;
    for (int i = 1; i <= 100; ++i) all.push_back({false, i});
    for (int i = 1; i <= 40; ++i) all.push_back({true, i});
    return all;
}

// A table whose first row is `row` (its bullets and file, no start or end codes), the shipped
// first map after it.
std::string OneRowTable(const std::string& file, int bullets, const std::string& firstOthers) {
    std::string csv;
    for (int i = 1; i <= 5; ++i)
        csv += Str(i, "%^%", i, "%^%", i - 1, "%^%", i == 1 ? file : firstOthers, "%^%", bullets, "%^%False%^%%^%%^%False",
                   i < 5 ? "%-%" : "");
    return csv;
}

class ContentCheck : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ConfigManager::Initialize();
        app.Make();
    }
    void TearDown() override {
        ConfigManager::Reset();
        EngineTest::TearDown();
    }

    // Opens the game scene on `file` with `bullets` and waits until firing opens.
    bool Open(bool hell, const std::string& file, int bullets) {
        if (hell) HellModeTemplate::SetSerializeCsv(OneRowTable(file, bullets, "Hell_01"));
        else MapTemplate::SetSerializeCsv(OneRowTable(file, bullets, "Map_01"));
        SceneManager::LoadScene("GameScene");
        Frames(1);
        scene = GameScene::instance.get();
        if (!scene) return false;
        if (hell) scene->OnClickSelectModel(ModeTemplate::Tem("1003"), 6);
        if (!RunUntil([&] { return FiringOpen(); }, 1200)) return false;
        scene->OnTouchDown();  // the first press opens the level display
        Frames(30);
        return true;
    }
    bool FiringOpen() const {
        TouchPanel* touch = scene->sTouchPanel.get();
        if (!touch || touch->IsLevelEnd || touch->IsCameraMove || scene->IsMapEnd) return false;
        return scene->TargetCount <= 0 && (!scene->Lis_BrokenControl.empty() || !scene->Lis_ObjectGoldenPig.empty());
    }
    SceneObject* Hud() const {
        if (HellPanel* hell = scene->sHellPanel.get()) return &hell->gameObject();
        if (GamePanel* level = scene->sGamePanel.get()) return &level->gameObject();
        return nullptr;
    }
    int ShippedBullets(bool hell, const std::string& file) const {
        if (hell) {
            for (HellModeTemplate* row : HellModeTemplate::Lis())
                if (row->MapConfigName == file) return row->BulletCount;
        } else {
            for (MapTemplate* row : MapTemplate::Lis())
                if (row->MapConfigName == file) return row->BulletCount;
        }
        return 0;
    }

    // Each counted target's place on every screen shape, looked at `looks` times over `seconds`.
    std::vector<std::string> PlaceFaults(int looks, float seconds) {
        struct Seen {
            std::vector<Bounds> at;
        };
        std::vector<Seen> seen(scene->Lis_BrokenControl.size());
        for (int k = 0; k < looks; ++k) {
            for (size_t i = 0; i < seen.size(); ++i)
                if (BrokenControl* b = scene->Lis_BrokenControl[i].get()) seen[i].at.push_back(ModelBounds(*b));
            if (k + 1 < looks) Frames(std::max(1, static_cast<int>(seconds * 60 / looks)));
        }
        std::vector<std::string> faults;
        for (const ScreenShape& shape : kScreens) {
            Screen::SetSize(shape.width, shape.height);
            Canvas::UpdateAll();
            const std::vector<HudPart> hud = HudParts(Hud());
            const std::vector<HudPart> combo = ComboParts();
            for (size_t i = 0; i < seen.size(); ++i) {
                int bad = 0;
                std::string why;
                for (const Bounds& b : seen[i].at) {
                    const std::string fault = PlaceFault(Project(b), hud);
                    if (fault.empty()) continue;
                    ++bad;
                    why = fault;
                }
                if (bad * 2 > static_cast<int>(seen[i].at.size()))
                    faults.push_back(Str(shape.name, ": counted target ", i + 1, " ", why));
                // The combo pop-up lives on into the next map: it must cover no target there.
                const Rect box = Project(seen[i].at.front()).rect;
                for (const HudPart& part : combo)
                    if (box.Overlaps(part.rect)) {
                        faults.push_back(Str(shape.name, ": counted target ", i + 1, " under the combo pop-up's ", part.name));
                        break;
                    }
            }
        }
        Screen::SetSize(kScreens[0].width, kScreens[0].height);
        Canvas::UpdateAll();
        return faults;
    }

    // The combo pop-up at its biggest (three digits, every flame), its parts in screen pixels.
    std::vector<HudPart> ComboParts() {
        std::vector<HudPart> parts;
        SceneObject* canvas = SceneObject::Find("Canvas");
        auto* combo = canvas ? PanelManager::Create<PopupScorePanel>("UI/Prefabs/PopupScorePanel", canvas, {},
                                                                     PanelManager::CloseType::None)
                             : nullptr;
        if (!combo) {
            ADD_FAILURE() << "no combo pop-up";
            return parts;
        }
        combo->SetScore(115);
        Canvas::UpdateAll();
        for (Graphic* g : combo->gameObject().GetComponentsInChildren<Graphic>())
            if (RectTransform* rt = RectTransform::Of(g->gameObject())) parts.push_back({g->gameObject().name, ScreenRectOf(*rt)});
        DestroyImmediate(&combo->gameObject());
        return parts;
    }

    // Each pig in view above the ground on every frame of 10 s, then every pig shot dead.
    void CheckPigLevel(const std::string& file) {
        int looks = 0, hidden = 0;
        for (int f = 0; f < 600; ++f) {
            Frames(1);
            for (const Ref<ObjectGoldenPig>& p : scene->Lis_ObjectGoldenPig)
                if (ObjectGoldenPig* pig = p.get(); pig && pig->gameObject().activeInHierarchy()) {
                    ++looks;
                    hidden += !PigInView(*pig);
                }
        }
        EXPECT_EQ(hidden, 0) << file << ": pigs out of view or in the ground " << hidden << " times in " << looks;
        ContentBot bot(*scene, [this](int n) { Frames(n); });
        int shots = 0;
        for (; shots < 400; ++shots) {
            ObjectGoldenPig* next = nullptr;
            for (const Ref<ObjectGoldenPig>& p : scene->Lis_ObjectGoldenPig)
                if (ObjectGoldenPig* pig = p.get(); pig && pig->gameObject().activeInHierarchy() && pig->Health > 0) next = pig;
            if (!next) break;
            Ref<ObjectGoldenPig> keep(next);
            bot.ShootAt([keep]() -> std::optional<Vector3> {
                ObjectGoldenPig* pig = keep.get();
                if (!pig || !pig->gameObject().activeInHierarchy()) return std::nullopt;
                return PigBounds(*pig).center;
            });
        }
        for (const Ref<ObjectGoldenPig>& p : scene->Lis_ObjectGoldenPig)
            if (ObjectGoldenPig* pig = p.get()) {
                EXPECT_LE(pig->Health, 0) << file << ": a pig lives after " << shots << " shots";
            }
    }

    GameScene* scene = nullptr;
    testing_support::AppInScene app;
};

class ContentCheckMap : public ContentCheck, public ::testing::WithParamInterface<MapCase> {};

TEST_P(ContentCheckMap, IsReadableAndWinnable) {
    const MapCase& c = GetParam();
    ZebTools::RandomSource().seed(1);  // the same random tracks and draws on every run
    GameArchives::SetPlayerModel("1001");
    Screen::SetSize(kScreens[0].width, kScreens[0].height);
    const int bullets = ShippedBullets(c.hell, c.File());
    ASSERT_GT(bullets, 0) << c.File() << " has no row in its table";
    ASSERT_TRUE(Open(c.hell, c.File(), bullets)) << c.File() << ": firing never opened";
    if (!scene->Lis_ObjectGoldenPig.empty()) {
        CheckPigLevel(c.File());
        return;
    }
    for (const std::string& fault : PlaceFaults(12, 6.0f)) ADD_FAILURE() << c.File() << " " << fault;
    const BotResult r = ContentBot(*scene, [this](int n) { Frames(n); }).Play();
    EXPECT_TRUE(r.won) << c.File() << ": the bot did not win with " << r.bulletsAtStart << " bullets (" << r.note << ")";
}

INSTANTIATE_TEST_SUITE_P(Shipped, ContentCheckMap, ::testing::ValuesIn(AllMaps()),
                         [](const auto& info) { return info.param.File(); });

// Every row of the gun table, by its key.
std::vector<std::string> AllGuns() {
    std::vector<std::string> keys;
    for (int k = 1001; k <= 1045; ++k) keys.push_back(std::to_string(k));
    return keys;
}

class ContentCheckGun : public ContentCheck, public ::testing::WithParamInterface<std::string> {};

TEST_P(ContentCheckGun, BreaksAPlainTargetAndABossWithMapOnesBullets) {
    const std::string& key = GetParam();
    ASSERT_NE(SkinTemplate::Tem(key), nullptr) << "no gun row " << key;
    const fs::path root = tempDir() / "assets";
    fs::copy(testing_support::AssetsDir(), root, fs::copy_options::recursive);
    Resources::SetRoot(root);
    WriteFile("assets/MapData/MapConfig/GunCheck_Target.txt",
              map::EncryptText(R"({"root":[{"name":"Edit_Target","istarger":"1","loadlevel":"0","objname":"target01","linepos":"0|2"}]})"));
    WriteFile("assets/MapData/MapConfig/GunCheck_Boss.txt",
              map::EncryptText(R"({"root":[{"name":"Edit_Boss","istarger":"1","loadlevel":"0","objname":"boss01","linepos":"0|3"}]})"));
    GameArchives::SetPlayerModel(key);
    ZebTools::RandomSource().seed(1);
    const int bullets = ShippedBullets(false, "Map_01");
    for (const char* file : {"GunCheck_Target", "GunCheck_Boss"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(Open(false, file, bullets)) << "firing never opened";
        const BotResult r = ContentBot(*scene, [this](int n) { Frames(n); }).Play();
        EXPECT_TRUE(r.won) << "gun " << key << " did not break it with " << r.bulletsAtStart << " bullets (" << r.note << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ContentCheckGun, ::testing::ValuesIn(AllGuns()),
                         [](const auto& info) { return "Gun_" + info.param; });

}  // namespace
