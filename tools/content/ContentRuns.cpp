/*
 * Puts one map at a time on the live game scene and gathers, as lines of text, what would fail a
 * player there. A run reads the map's bullet count, swaps the map table for one that names the
 * wanted file, loads the scene and ticks the engine until firing opens. A map with golden pigs is
 * then watched and shot at; on the others the targets' places are measured before a bot plays.
 * Tables, screen size, resource root and random source are engine-wide and the table is not put
 * back, so each run wants freshly loaded tables.
 */
#include "tools/content/ContentRuns.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>

#include "archive/GameArchives.h"
#include "engine/Engine.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "framework/ZebTools.h"
#include "framework/tables/HellModeTemplate.h"
#include "framework/tables/MapTemplate.h"
#include "framework/tables/ModeTemplate.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/ui/PanelManager.h"
#include "gameplay/GameScene.h"
#include "gameplay/MapConfigFile.h"
#include "gameplay/objects/BrokenControl.h"
#include "gameplay/objects/ObjectGoldenPig.h"
#include "panels/GamePanel.h"
#include "panels/HellPanel.h"
#include "panels/PopupScorePanel.h"
#include "panels/TouchPanel.h"
#include "tools/content/ContentCheck.h"

using namespace engine;
namespace fs = std::filesystem;

namespace content_check {

// Pads to two digits only, so 7 gives "Map_07" and 100 gives "Map_100". ParseMap compares against
// this exact text, which is why "Map_7" names no map.
std::string MapCase::File() const { return Str(hell ? "Hell_" : "Map_", number < 10 ? "0" : "", number); }

std::vector<MapCase> AllMaps() {
    std::vector<MapCase> all;
    for (int i = 1; i <= 100; ++i) all.push_back({false, i});
    for (int i = 1; i <= 40; ++i) all.push_back({true, i});
    return all;
}

// Leaves `out` untouched when nothing matches, so a caller can go on to read the same word as
// something else, such as a gun key.
bool ParseMap(const std::string& file, MapCase& out) {
    for (const MapCase& c : AllMaps())
        if (c.File() == file) {
            out = c;
            return true;
        }
    return false;
}

// The keys come from a fixed range, not from the loaded table; CheckGun reports a key that has no
// row.
std::vector<std::string> AllGuns() {
    std::vector<std::string> keys;
    for (int k = 1001; k <= 1045; ++k) keys.push_back(std::to_string(k));
    return keys;
}

namespace {

// Each tick is a fixed 1/60 s of game time, so 60 frames make one game second however fast the
// machine runs.
void Frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Instance().Tick(1.0 / 60.0);
}

// Tests before each frame and once more after the last, so a condition that the final frame brings
// about still counts.
bool RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        Frames(1);
    }
    return done();
}

// A table whose first row is `file` with `bullets` (no start or end codes), `firstOthers` after it.
std::string OneRowTable(const std::string& file, int bullets, const std::string& firstOthers) {
    // Fields are parted by "%^%" and rows by "%-%", with none after the fifth row. For "Map_13"
    // and 30 bullets the first row starts "1%^%1%^%0%^%Map_13%^%30%^%False"; the other four rows
    // carry the same bullet count.
    std::string csv;
    for (int i = 1; i <= 5; ++i)
        csv += Str(i, "%^%", i, "%^%", i - 1, "%^%", i == 1 ? file : firstOthers, "%^%", bullets, "%^%False%^%%^%%^%False",
                   i < 5 ? "%-%" : "");
    return csv;
}

// The first row naming the file decides; 0 means that no row does, which CheckMap turns into a
// fault.
int ShippedBullets(bool hell, const std::string& file) {
    if (hell) {
        for (HellModeTemplate* row : HellModeTemplate::Lis())
            if (row->MapConfigName == file) return row->BulletCount;
    } else {
        for (MapTemplate* row : MapTemplate::Lis())
            if (row->MapConfigName == file) return row->BulletCount;
    }
    return 0;
}

// One map open on the game scene, and what a player meets on it.
class MapRun {
public:
    // Opens the game scene on `file` with `bullets` and waits until firing opens.
    bool Open(bool hell, const std::string& file, int bullets) {
        if (hell) HellModeTemplate::SetSerializeCsv(OneRowTable(file, bullets, "Hell_01"));
        else MapTemplate::SetSerializeCsv(OneRowTable(file, bullets, "Map_01"));
        SceneManager::LoadScene("GameScene");
        Frames(1);
        scene = GameScene::instance.get();
        if (!scene) return false;
        if (hell) scene->OnClickSelectModel(ModeTemplate::Tem("1003"), 6);
        // Gives up after 1200 frames, 20 s of game time. FiringOpen uses `scene` unchecked, so the
        // null test above has to come first.
        if (!RunUntil([&] { return FiringOpen(); }, 1200)) return false;
        scene->OnTouchDown();  // the first press opens the level display
        Frames(30);
        return true;
    }

    // Each counted target's place on every screen shape, looked at `looks` times over `seconds`.
    void PlaceFaults(int looks, float seconds, std::vector<std::string>& faults) {
        // One list of world boxes per target, by its index in the scene's list. They are all
        // gathered before any screen change, so every shape judges the same moments; a target that
        // is gone adds no box.
        std::vector<std::vector<Bounds>> seen(scene->Lis_BrokenControl.size());
        for (int k = 0; k < looks; ++k) {
            for (size_t i = 0; i < seen.size(); ++i)
                if (BrokenControl* b = scene->Lis_BrokenControl[i].get()) seen[i].push_back(ModelBounds(*b));
            // With 12 looks over 6 s this waits 6 * 60 / 12 = 30 frames between looks, and not
            // after the last. The floor of one frame keeps the looks from falling on the same
            // moment.
            if (k + 1 < looks) Frames(std::max(1, static_cast<int>(seconds * 60 / looks)));
        }
        for (const ScreenShape& shape : kScreens) {
            Screen::SetSize(shape.width, shape.height);
            // The canvases have to be laid out for the new size before the HUD rectangles are
            // measured.
            Canvas::UpdateAll();
            const std::vector<HudPart> hud = HudParts(Hud());
            const std::vector<HudPart> combo = BiggestComboParts(faults);
            for (size_t i = 0; i < seen.size(); ++i) {
                if (seen[i].empty()) continue;
                int bad = 0;
                std::string why;
                for (const Bounds& b : seen[i]) {
                    const std::string fault = PlaceFault(Project(b), hud);
                    if (fault.empty()) continue;
                    ++bad;
                    why = fault;
                }
                // Only more than half of the looks being bad makes a fault: 6 of 12 passes, 7 of
                // 12 does not. The line reports the reason from the latest bad look.
                if (bad * 2 > static_cast<int>(seen[i].size()))
                    faults.push_back(Str(shape.name, ": counted target ", i + 1, " ", why));
                // The combo pop-up lives on into the next map: it must cover no target there.
                const Rect box = Project(seen[i].front()).rect;
                // Only the box from the first look is held against the pop-up, and the break keeps
                // it to one line per target and shape.
                for (const HudPart& part : combo)
                    if (box.Overlaps(part.rect)) {
                        faults.push_back(Str(shape.name, ": counted target ", i + 1, " under the combo pop-up's ", part.name));
                        break;
                    }
            }
        }
        // Back to the first shape, so that the bot's play after this does not run on the tablet
        // size.
        Screen::SetSize(kScreens[0].width, kScreens[0].height);
        Canvas::UpdateAll();
    }

    // Each pig in view above the ground on every frame of 10 s, then every pig shot dead.
    void CheckPigLevel(std::vector<std::string>& faults) {
        // Counts pigs times frames: three active pigs over 600 frames make 1800 looks, and a
        // single hidden one is enough for a fault.
        int looks = 0, hidden = 0;
        for (int f = 0; f < 600; ++f) {
            Frames(1);
            for (const Ref<ObjectGoldenPig>& p : scene->Lis_ObjectGoldenPig)
                if (ObjectGoldenPig* pig = p.get(); pig && pig->gameObject().activeInHierarchy()) {
                    ++looks;
                    hidden += !PigInView(*pig);
                }
        }
        if (hidden > 0) faults.push_back(Str("pigs out of view or in the ground ", hidden, " times in ", looks));
        ContentBot bot(*scene, Frames);
        int shots = 0;
        // Each round picks the last active pig in the list with health left, so one pig is shot at
        // until it dies or goes inactive; 400 shots is the limit.
        for (; shots < 400; ++shots) {
            ObjectGoldenPig* next = nullptr;
            for (const Ref<ObjectGoldenPig>& p : scene->Lis_ObjectGoldenPig)
                if (ObjectGoldenPig* pig = p.get(); pig && pig->gameObject().activeInHierarchy() && pig->Health > 0) next = pig;
            if (!next) break;
            // The aim function holds a Ref, not the bare pointer, so it can tell when the pig has
            // gone and return nothing.
            Ref<ObjectGoldenPig> keep(next);
            bot.ShootAt([keep]() -> std::optional<Vector3> {
                ObjectGoldenPig* pig = keep.get();
                if (!pig || !pig->gameObject().activeInHierarchy()) return std::nullopt;
                return PigBounds(*pig).center;
            });
        }
        // Unlike the loop above, this also counts inactive pigs. One that left the scene with
        // health remaining ends the shooting early and is still reported here.
        for (const Ref<ObjectGoldenPig>& p : scene->Lis_ObjectGoldenPig)
            if (ObjectGoldenPig* pig = p.get(); pig && pig->Health > 0) faults.push_back(Str("a pig lives after ", shots, " shots"));
    }

    // The bot plays the map; a fault when it does not win.
    void Play(const std::string& what, std::vector<std::string>& faults) {
        const BotResult r = ContentBot(*scene, Frames).Play();
        if (!r.won) faults.push_back(Str(what, " with ", r.bulletsAtStart, " bullets (", r.note, ")"));
    }

    GameScene* scene = nullptr;

private:
    bool FiringOpen() const {
        TouchPanel* touch = scene->sTouchPanel.get();
        if (!touch || touch->IsLevelEnd || touch->IsCameraMove || scene->IsMapEnd) return false;
        // The count alone is not enough: while the scene has neither targets nor pigs the answer
        // stays false, so an empty map runs into the time limit in Open.
        return scene->TargetCount <= 0 && (!scene->Lis_BrokenControl.empty() || !scene->Lis_ObjectGoldenPig.empty());
    }
    SceneObject* Hud() const {
        if (HellPanel* hell = scene->sHellPanel.get()) return &hell->gameObject();
        if (GamePanel* level = scene->sGamePanel.get()) return &level->gameObject();
        return nullptr;
    }
    // The combo pop-up at its biggest (three digits, every flame), its parts in screen pixels.
    static std::vector<HudPart> BiggestComboParts(std::vector<std::string>& faults) {
        SceneObject* canvas = SceneObject::Find("Canvas");
        auto* combo = canvas ? PanelManager::Create<PopupScorePanel>("UI/Prefabs/PopupScorePanel", canvas, {},
                                                                     PanelManager::CloseType::None)
                             : nullptr;
        if (!combo) {
            faults.push_back("no combo pop-up");
            return {};
        }
        combo->SetScore(115);
        Canvas::UpdateAll();
        std::vector<HudPart> parts = ComboParts(*combo);
        // Destroyed at once, since this runs for each screen shape and the pop-ups would otherwise
        // pile up on the canvas. The returned parts hold their own names and rectangles and
        // outlive it.
        DestroyImmediate(&combo->gameObject());
        return parts;
    }
};

}  // namespace

std::vector<std::string> CheckMap(const MapCase& c, const std::string& gun) {
    std::vector<std::string> faults;
    ZebTools::RandomSource().seed(1);  // the same random tracks and draws on every run
    GameArchives::SetPlayerModel(gun);
    Screen::SetSize(kScreens[0].width, kScreens[0].height);
    // Read before Open, which replaces the table that holds the shipped count.
    const int bullets = ShippedBullets(c.hell, c.File());
    if (bullets <= 0) return {"no row in its table"};
    MapRun run;
    if (!run.Open(c.hell, c.File(), bullets)) return {"firing never opened"};
    if (!run.scene->Lis_ObjectGoldenPig.empty()) {
        run.CheckPigLevel(faults);
        return faults;
    }
    // Places are measured before the bot plays, because its shots break the targets being
    // measured.
    run.PlaceFaults(12, 6.0f, faults);
    run.Play("the bot did not win", faults);
    return faults;
}

std::vector<std::string> CheckGun(const std::string& key, const fs::path& scratch) {
    if (!SkinTemplate::Tem(key)) return {"no gun row " + key};
    const fs::path root = scratch / "assets";
    std::error_code ec;
    // The copy is made only when the scratch folder has none yet, so a second gun on the same
    // folder reuses it. The copy creates just the last folder of its path, so `scratch` itself
    // must already exist.
    if (!fs::exists(root / "Game.json", ec)) fs::copy(Resources::Root(), root, fs::copy_options::recursive, ec);
    if (ec) return {"cannot copy the assets to " + root.string() + ": " + ec.message()};
    Resources::SetRoot(root);
    // Each map holds a single object, so a failed run points straight at what the gun could not
    // break.
    const struct {
        const char* file;
        const char* text;
    } maps[] = {
        {"GunCheck_Target", R"({"root":[{"name":"Edit_Target","istarger":"1","loadlevel":"0","objname":"target01","linepos":"0|2"}]})"},
        {"GunCheck_Boss", R"({"root":[{"name":"Edit_Boss","istarger":"1","loadlevel":"0","objname":"boss01","linepos":"0|3"}]})"},
    };
    for (const auto& m : maps) {
        fs::create_directories(root / "MapData" / "MapConfig", ec);
        std::ofstream out(root / "MapData" / "MapConfig" / (std::string(m.file) + ".txt"), std::ios::binary);
        out << MapConfigFile::EncryptText(m.text);
        // A file that could not be opened ends up here too, as that already leaves the stream in a
        // failed state.
        if (!out) return {Str("cannot write ", m.file)};
    }
    GameArchives::SetPlayerModel(key);
    ZebTools::RandomSource().seed(1);
    const int bullets = ShippedBullets(false, "Map_01");
    std::vector<std::string> faults;
    for (const auto& m : maps) {
        MapRun run;
        if (!run.Open(false, m.file, bullets)) {
            faults.push_back(Str(m.file, ": firing never opened"));
            // The boss map is still tried when the target map does not open, so one call can
            // report both.
            continue;
        }
        run.Play(Str(m.file, ": gun ", key, " did not break it"), faults);
    }
    return faults;
}

}  // namespace content_check
