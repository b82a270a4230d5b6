/*
 * Checks the layer that turns presses over the level into aiming, charging and firing. Tests
 * inject pointer events and advance 50 ms frames; Open wires the panel's events to Note, which
 * appends them to one string, so a whole press can be compared as a timeline. The fixture's gun
 * supplies charge time, fire period and zoom, and tests change it before they open a panel.
 * Further tests follow the camera, the first-play hints, the language of the texts, and how
 * presses pass through the panels lying on top.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Screen.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/services/SystemLanguage.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/CPlayerPrefs.h"
#include "framework/QelUtils.h"
#include "framework/tables/ConfigManager.h"
#include "framework/tables/MapTemplate.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/ui/PanelManager.h"
#include "panels/GamePanel.h"
#include "panels/HomePanel.h"
#include "panels/TouchPanel.h"
#include "platform/GameApplication.h"
#include "support/EngineTest.h"

namespace {

using engine::Input;
using engine::PointerAction;
using engine::SceneObject;
using engine::Vector2;

// Six frames make a charge and two make a fire period, so both timers fall due on whole frames.
constexpr double kFrame = 0.05;  // 50 ms frames; the gun charges in 300 ms and fires every 100 ms

class HudTouchPanelTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        GameApplication::StartupScene = "";
        // The fixed size puts Hold's default press, {400, 300}, in the middle of the screen.
        // Refresh comes after it so that the canvas works with this size.
        engine::Screen::SetSize(800, 600);
        canvas = SceneObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>()->Refresh();
        SceneObject* cam = SceneObject::Create("Main Camera");
        // The panel is never handed this camera, yet aiming turns and zooms it, so it has to stand
        // in the scene, tagged, before a panel opens.
        cam->tag = "MainCamera";
        camera = cam->AddComponent<engine::Camera>();
        gun.IntervalTime = 300;
        gun.FiringRate = 100;
        gun.Zoom = 30;
        GameApplication::Instance();
    }
    void TearDown() override {
        EngineTest::TearDown();
        GameApplication::StartupScene = "GameScene";
    }
    TouchPanel* Open(bool god = false) {
        TouchPanel* p = PanelManager::Create<TouchPanel>("UI/Prefabs/TouchPanel", canvas, [&](TouchPanel* t) {
            t->SetIsGod(god);
            // The panel gets the address of the fixture's gun, so gun must outlive it.
            t->SkinTemp = &gun;
            t->ED_OnTouchFireDown += [this] { Note("FireDown"); };
            t->ED_OnTouchDown += [this] { Note("Down"); };
            t->ED_OnTouchUp += [this] { Note("Up"); };
            t->ED_OnTouchEnd += [this] { Note("End"); };
            // The argument becomes part of the name. In the timelines Speed1 marks a finished
            // charge, Fire1 a charged shot, Fire0 an uncharged or full-automatic one, and Fire-1 a
            // shot in god mode.
            t->ED_OnAddSpeed += [this](int g) { Note("Speed" + std::to_string(g)); };
            t->ED_OnTouchFire += [this](int g) { Note("Fire" + std::to_string(g)); };
        });
        // Cleared after Create has returned, so nothing the panel does while it starts up can set
        // them again before the test.
        p->IsLevelEnd = false;
        p->IsNoGame = false;
        return p;
    }
    // Puts a blank between events but none before the first, so the string matches the tables
    // character for character.
    void Note(const std::string& e) { events += (events.empty() ? "" : " ") + e; }
    void Hold(double seconds, Vector2 at = {400, 300}) {
        Input::InjectPointer(0, PointerAction::Down, at);
        // Adding 0.5 rounds to the nearest frame: 0.45 / 0.05 may come out just under 9 and would
        // otherwise be cut to 8. The extra frame after the release lets it be handled before the
        // caller reads events.
        Frames(static_cast<int>(seconds / kFrame + 0.5), kFrame);
        Input::InjectPointer(0, PointerAction::Up, at);
        Frames(1, kFrame);
    }
    // Counts over the whole log, so a test must clear the log before the press it wants to
    // measure.
    int Vibrations() const { return log.Count("vibire:Light"); }

    SceneObject* canvas = nullptr;
    engine::Camera* camera = nullptr;
    SkinTemplate gun;
    std::string events;
};

struct Timeline {
    const char* name;
    bool god, fullAutomatic;
    bool TouchPanel::*block;  // a block flag set before the press, or none
    bool coveredByButton;     // a button over the touch area takes the press
    double hold;
    const char* events;
    int vibrations;
};

// The tap ends before the 300 ms charge and fires Fire0; 0.5 s passes it, which adds Speed1, a
// second vibration and Fire1. A full-automatic gun fires while held, once charged, and not on
// release. God mode needs no charge: three shots in 0.25 s at a 100 ms period mean that the first
// comes with the press. A blocked press still vibrates once, a covered one not at all.
const Timeline kTimelines[] = {
    {"tap", false, false, nullptr, false, 0.1, "FireDown Down Speed0 Up End Speed0 Fire0", 1},
    {"hold and charge", false, false, nullptr, false, 0.5, "FireDown Down Speed0 Speed1 Up End Speed0 Fire1", 2},
    {"full-automatic hold", false, true, nullptr, false, 0.45, "FireDown Down Speed0 Fire0 Fire0 Up End Speed0", 1},
    {"full-automatic tap", false, true, nullptr, false, 0.1, "FireDown Down Speed0 Up End Speed0", 1},
    {"god mode", true, false, nullptr, false, 0.25, "FireDown Down Speed0 Fire-1 Fire-1 Fire-1 Up End Speed0", 1},
    {"shopping blocks", false, false, &TouchPanel::IsShopping, false, 0.5, "", 1},
    {"no ammo blocks", false, true, &TouchPanel::IsNoAmmo, false, 0.5, "", 1},
    {"press not on the touch area", false, false, nullptr, true, 0.5, "", 0},
};

TEST_F(HudTouchPanelTest, Timelines) {
    for (const Timeline& c : kTimelines) {
        SCOPED_TRACE(c.name);
        events.clear();
        log.Clear();
        gun.FullAutomatic = c.fullAutomatic;
        TouchPanel* panel = Open(c.god);
        // Sets the flag that the row names through its pointer to member.
        if (c.block) panel->*c.block = true;
        SceneObject* cover = nullptr;
        if (c.coveredByButton) {
            // Created after the touch panel, so it lies on top; the larger size makes sure that
            // the press in the middle of the screen hits its button.
            cover = QelUtils::InstantiateDump("UI/Prefabs/GoldPanel", canvas);
            engine::RectTransform::Of(*cover)->SetSizeDelta({300, 300});
        }
        Frames(1, kFrame);
        Hold(c.hold);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(Vibrations(), c.vibrations);
        // Each row needs a new panel, because a panel raises Down for its first press alone.
        engine::DestroyImmediate(&panel->gameObject());
        if (cover) engine::DestroyImmediate(cover);
    }
}

TEST_F(HudTouchPanelTest, OnlyTheFirstPressOfALayerRaisesTouchDown) {
    Open();
    Frames(1, kFrame);
    Hold(0.1);
    // One second, so that nothing left over from the first press can land in the events of the
    // second.
    Frames(20, kFrame);
    events.clear();
    Hold(0.1);
    // The same as the "tap" timeline except for the missing Down.
    EXPECT_EQ(events, "FireDown Speed0 Up End Speed0 Fire0");
}

TEST_F(HudTouchPanelTest, DraggingAimsAndTheReleaseCentresAgain) {
    TouchPanel* panel = Open();
    Frames(1, kFrame);
    Input::InjectPointer(0, PointerAction::Down, {400, 300});
    Frames(1, kFrame);
    for (int x = 420; x <= 700; x += 40) {
        Input::InjectPointer(0, PointerAction::Move, {static_cast<float>(x), 300});
        Frames(1, kFrame);
    }
    auto* crosshair = QelUtils::FindGameObjectByNameInAllChildren(&panel->gameObject(), "Image");
    EXPECT_TRUE(crosshair->activeSelf());
    // The finger went from 400 to 700, and the crosshair follows it by the same 300 from the
    // centre.
    EXPECT_NEAR(engine::RectTransform::Of(*crosshair)->anchoredPosition().x, 300, 1);
    // A second is enough for the 0.9 s zoom and for the turn of the camera to settle.
    Frames(20, kFrame);
    EXPECT_GT(camera->transform().localEulerAngles().y, 5);
    EXPECT_LT(camera->fieldOfView, 60);
    Input::InjectPointer(0, PointerAction::Up, {700, 300});
    Frames(20, kFrame);
    EXPECT_FALSE(crosshair->activeSelf());
    EXPECT_NEAR(engine::RectTransform::Of(*crosshair)->anchoredPosition().x, 0, 1);
    EXPECT_NEAR(camera->fieldOfView, 60, 0.01);
}

TEST_F(HudTouchPanelTest, TimersAndTweensEndWithTheLayer) {
    gun.FullAutomatic = true;
    TouchPanel* panel = Open();
    Frames(1, kFrame);
    Input::InjectPointer(0, PointerAction::Down, {400, 300});
    // 0.4 s is past the charge, so the repeating fire timer is running when the layer goes away.
    Frames(8, kFrame);
    panel->ResetSights();
    engine::Destroy(&panel->gameObject());
    // Destroy takes effect at the end of a frame, not at once, so one frame passes before the
    // events are cleared. The panel pointer must not be used from here on.
    Frames(1, kFrame);
    events.clear();
    // One second would hold about ten more shots if the timer had survived; the release that
    // follows belongs to a press whose layer is gone.
    Frames(20, kFrame);
    Input::InjectPointer(0, PointerAction::Up, {400, 300});
    Frames(2, kFrame);
    EXPECT_EQ(events, "");
}

TEST_F(HudTouchPanelTest, OnlyTheTouchAreaTakesRays) {
    TouchPanel* panel = Open(true);
    // The touch area is the graphic named "Text". A crosshair or hint that took rays would catch
    // the press in its place.
    for (auto* g : panel->gameObject().GetComponentsInChildren<engine::Graphic>(true))
        EXPECT_EQ(g->raycastTarget, g->gameObject().name == "Text") << g->gameObject().name;
}

}  // namespace

namespace {

TEST_F(HudTouchPanelTest, FirstPlayHintCompletesOnTheFirstLongEnoughPress) {
    TouchPanel* panel = Open();
    Frames(1, kFrame);
    auto hint = [&](const char* name) {
        return QelUtils::FindGameObjectByNameInAllChildren(&panel->gameObject(), name)->activeSelf();
    };
    EXPECT_TRUE(hint("teaching_0"));
    Hold(0.2);  // too short: the first stage comes back
    EXPECT_TRUE(hint("teaching_0"));
    EXPECT_FALSE(hint("teaching_1"));
    // The short press must not count as learned: the preference stays at 0, so the hint would be
    // shown again next time.
    EXPECT_EQ(CPlayerPrefs::GetInt("GA-FirstPlayGame", 0), 0);
    Input::InjectPointer(0, PointerAction::Down, {400, 300});
    // 0.6 s, three times the press that was too short, brings the second stage while the finger is
    // still down.
    Frames(12, kFrame);
    EXPECT_FALSE(hint("teaching_0"));
    EXPECT_TRUE(hint("teaching_1"));
    Input::InjectPointer(0, PointerAction::Up, {400, 300});
    Frames(1, kFrame);
    EXPECT_FALSE(hint("teaching_0"));
    EXPECT_FALSE(hint("teaching_1"));
    EXPECT_EQ(CPlayerPrefs::GetInt("GA-FirstPlayGame", 0), 1);
}

}  // namespace

namespace {

// A table row with a charge interval or fire period of 0 or less would make a repeating timer
// that never catches up: the layer runs it at the safe minimum and says so once per gun.
TEST_F(HudTouchPanelTest, GunTimingOfZeroOrLessGetsTheSafeMinimum) {
    struct Case {
        const char* name;
        bool god, fullAutomatic;
        int interval, firing;
        const char* events;  // of each of two 0.2 s holds
        const char* logged;
    };
    // Without an interval the charge is done within 0.2 s, where 300 ms would not be. A period of
    // 0 or less gives one shot per 50 ms frame: four frames make four Fire-1.
    const Case cases[] = {
        {"semi-automatic, no interval", false, false, 0, 100, "FireDown Speed0 Speed1 Up End Speed0 Fire1", "IntervalTime 0"},
        {"full-automatic, no period", false, true, 100, 0, "FireDown Speed0 Fire0 Fire0 Up End Speed0", "FiringRate 0"},
        {"god mode, negative period", true, false, 300, -5, "FireDown Speed0 Fire-1 Fire-1 Fire-1 Fire-1 Up End Speed0",
         "FiringRate -5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        gun.FullAutomatic = c.fullAutomatic;
        gun.IntervalTime = c.interval;
        gun.FiringRate = c.firing;
        TouchPanel* panel = Open(c.god);
        // Down comes with the first press alone. Dropping its handler lets both holds be compared
        // with the same string.
        panel->ED_OnTouchDown = {};
        Frames(1, kFrame);
        for (int press = 0; press < 2; ++press) {
            events.clear();
            Hold(0.2);
            EXPECT_EQ(events, c.events);
            Frames(20, kFrame);
        }
        // One line after two presses: the notice is tied to the gun, not to the press.
        EXPECT_EQ(log.Count(c.logged), 1);
        engine::DestroyImmediate(&panel->gameObject());
    }
}

TEST_F(HudTouchPanelTest, ZoomThatIsNoViewAngleKeepsTheRestView) {
    // A perspective view angle has to lie between 0 and 180 degrees. 0, -15 and 240 do not, so
    // aiming stays at the resting 60 and the log gets one line; 30 is taken as it is.
    const struct { float zoom; float aimingFov; int logged; } cases[] = {{30, 30, 0}, {0, 60, 1}, {-15, 60, 1}, {240, 60, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        log.Clear();
        gun.Zoom = c.zoom;
        TouchPanel* panel = Open();
        Frames(1, kFrame);
        // The second press shows that the view is still right after a full zoom and return, and
        // that the log line is not repeated.
        for (int press = 0; press < 2; ++press) {
            Input::InjectPointer(0, PointerAction::Down, {400, 300});
            Frames(20, kFrame);  // past the 0.9 s zoom
            EXPECT_NEAR(camera->fieldOfView, c.aimingFov, 0.01);
            Input::InjectPointer(0, PointerAction::Up, {400, 300});
            Frames(20, kFrame);
            EXPECT_NEAR(camera->fieldOfView, 60, 0.01);
        }
        EXPECT_EQ(log.Count("has Zoom"), c.logged);
        engine::DestroyImmediate(&panel->gameObject());
    }
}

TEST_F(HudTouchPanelTest, HintTextsFollowTheLanguage) {
    struct Case { const char* language; const char* first; const char* second; const char* god; };
    const Case cases[] = {
        {"English", "Press and drag to aim", "Release to fire", "God mode! Hold to fire nonstop"},
        {"ChineseSimplified", "按住并拖动瞄准", "松开手指射击", "神力模式！按住连续射击"},
        {"ChineseTraditional", "按住並拖動瞄準", "鬆開手指射擊", "神力模式！按住連續射擊"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        engine::SystemLanguage::SetOverride(c.language);
        // Has to come after the override and before Open, so that the panel's texts are looked up
        // again in the new language.
        ConfigManager::Reset();
        // Opened in god mode so that its hint, teaching_3, is on show together with the first-play
        // hint.
        TouchPanel* panel = Open(true);
        SceneObject* root = &panel->gameObject();
        Frames(1, kFrame);
        EXPECT_EQ(QelUtils::FindComponent<engine::Text>(root, "@1061")->text(), c.first);
        EXPECT_EQ(QelUtils::FindComponent<engine::Text>(root, "@1062")->text(), c.second);
        EXPECT_EQ(QelUtils::FindComponent<engine::Text>(root, "@1063")->text(), c.god);
        EXPECT_TRUE(QelUtils::FindGameObjectByNameInAllChildren(root, "teaching_0")->activeInHierarchy());
        EXPECT_TRUE(QelUtils::FindGameObjectByNameInAllChildren(root, "teaching_3")->activeInHierarchy());
        engine::DestroyImmediate(root);
    }
    // The override is static and would reach later tests; the second Reset drops the tables used
    // under it.
    engine::SystemLanguage::ClearOverride();
    ConfigManager::Reset();
}

}  // namespace

namespace {

// The panels over the level leave aiming to the touch area: a press on one of their pictures or
// texts aims, a press on one of their buttons does not, and the folded (invisible) settings
// switches take no press.
TEST_F(HudTouchPanelTest, PanelsOverTheLevelLetPressesThroughExceptOnButtons) {
    struct Case { const char* panel; const char* object; bool unfolded, aims; };
    // btn_music appears twice: folded, the press goes through it and aims; unfolded, the switch
    // takes it. The unfolded row must stay last, because it leaves IsBackgroundMute at 1 and the
    // rows before it expect 0.
    const Case cases[] = {
        {"GamePanel", "tx_level", false, true},     {"GamePanel", "level_2", false, true},
        {"GamePanel", "sp_boss", false, true},      {"GamePanel", "bullet_3", false, true},
        {"GamePanel", "tx_count", false, true},     {"GamePanel", "btn_back", false, false},
        {"GamePanel", "btn_god", false, false},     {"HomePanel", "sp_logo", false, true},
        {"HomePanel", "tx_level", false, true},     {"HomePanel", "btn_music", false, true},
        {"HomePanel", "btn_vibrate", false, true},  {"HomePanel", "btn_setting", false, false},
        {"HomePanel", "btn_music", true, false},
    };
    engine::Screen::SetSize(720, 1280);
    canvas->GetComponent<engine::Canvas>()->Refresh();
    // Sized once and never grown, since lis keeps pointers to its elements and a reallocation
    // would leave them dangling.
    std::vector<MapTemplate> maps(5);
    std::vector<MapTemplate*> lis;
    for (auto& m : maps) lis.push_back(&m);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.panel) + " " + c.object);
        // Opened before the other panel, which then lies over it as it does in the game.
        TouchPanel* touch = Open();
        EffectWidget* hud = nullptr;
        if (std::string(c.panel) == "GamePanel")
            hud = PanelManager::Create<GamePanel>("UI/Prefabs/GamePanel", canvas, [&](GamePanel* g) {
                g->Lis_MapLis = lis;
                g->BulletCount = 5;
            });
        else
            hud = PanelManager::Create<HomePanel>("UI/Prefabs/HomePanel", canvas, [&](HomePanel* h) {
                h->Lis_MapLis = lis;
            });
        ASSERT_NE(hud, nullptr);
        Frames(1, kFrame);
        if (c.unfolded) {
            QelUtils::FindComponent<engine::Button>(&hud->gameObject(), "btn_setting")->onClick();
            // Half a second, past the 0.3 s unfold, so the switch is fully shown when it is
            // pressed.
            Frames(10, kFrame);
        }
        SceneObject* target = QelUtils::FindGameObjectByNameInAllChildren(&hud->gameObject(), c.object);
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(target->activeInHierarchy());
        // Corners 0 and 2 are opposite each other, so half their sum is the middle of the graphic
        // on the screen.
        const auto corners = target->GetComponent<engine::Graphic>()->ScreenCorners();
        const Vector2 centre = (corners[0] + corners[2]) * 0.5f;
        events.clear();
        Hold(0.1, centre);
        EXPECT_EQ(!events.empty(), c.aims) << events;
        EXPECT_EQ(CPlayerPrefs::GetInt("IsBackgroundMute", 0), c.unfolded ? 1 : 0);  // only a shown switch flips
        EXPECT_EQ(CPlayerPrefs::GetInt("is_vibrate_on", 1), 1);
        engine::DestroyImmediate(&hud->gameObject());
        engine::DestroyImmediate(&touch->gameObject());
    }
}

}  // namespace

namespace {

// What the game scene does to a press in progress: god mode starting or ending under the
// finger, and the last bullet of a full-automatic gun.
TEST_F(HudTouchPanelTest, PressesThatTheSceneInterrupts) {
    struct Case {
        const char* name;
        bool god, fullAutomatic;
        // A plain function pointer, so the lambdas in the table cannot capture and work on the
        // panel they are given.
        void (*interrupt)(TouchPanel*);
        const char* before;  // events up to the interruption, 0.35 s into the press
        const char* after;   // events from it to 1 s after the release
    };
    // In the first row the charge is complete when god mode starts, yet the release brings no
    // Fire1: the shot is dropped.
    const Case cases[] = {
        {"god mode starts, then the release", false, false, [](TouchPanel* t) { t->SetIsGod(true); },
         "FireDown Down Speed0 Speed1", "Up End Speed0"},
        {"god mode ends under the finger", true, false,
         [](TouchPanel* t) {
             // Ends the press from code while the finger is still down. Up appears once in the
             // expected events, so the real release later adds no second one.
             t->SetIsGod(false);
             t->OnMoustUp();
             t->ExitGod();
         },
         "FireDown Down Speed0 Fire-1 Fire-1 Fire-1 Fire-1", "Up End Speed0 End Speed0"},
        {"last bullet of a full-automatic gun", false, true,
         [](TouchPanel* t) {
             // The flag is raised before the sights are reset, with the finger still down. No
             // further Fire0 may follow, and the later release raises no Up.
             t->IsNoAmmo = true;
             t->ResetSights();
         },
         "FireDown Down Speed0 Fire0", "End Speed0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gun.FullAutomatic = c.fullAutomatic;
        TouchPanel* panel = Open(c.god);
        Frames(1, kFrame);
        events.clear();
        Input::InjectPointer(0, PointerAction::Down, {400, 300});
        Frames(7, kFrame);
        EXPECT_EQ(events, c.before);
        // Splits the record at the interruption, so an event that comes too late shows up in the
        // second half.
        events.clear();
        c.interrupt(panel);
        Frames(2, kFrame);
        Input::InjectPointer(0, PointerAction::Up, {400, 300});
        Frames(20, kFrame);
        EXPECT_EQ(events, c.after);
        engine::DestroyImmediate(&panel->gameObject());
    }
}

}  // namespace

