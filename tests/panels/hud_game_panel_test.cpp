/*
 * Drives the in-game display through its public calls and button presses, then reads the outcome
 * from the objects it shows. Tests open it with a bullet count, a gauge value and a god-mode flag,
 * and let frames pass so that tweens and timers advance. Listeners added while opening record what
 * the display reports back. The last tests close it with work still running, and reopen a kept
 * display to compare it with a new one.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/CPlayerPrefs.h"
#include "framework/QelUtils.h"
#include "framework/tables/MapTemplate.h"
#include "framework/ui/PanelManager.h"
#include "panels/GamePanel.h"
#include "panels/GoldPanel.h"
#include "platform/GameApplication.h"
#include "support/EngineTest.h"
#include "HudStripTest.h"

namespace {

using engine::SceneObject;

class HudGamePanelTest : public HudStripTest {
protected:
    // The callback fills in the starting state and one frame runs before the caller sees the
    // panel. A score from 0 to 1 is the gauge's fill, and a negative bullet count means unlimited.
    GamePanel* Open(int bullets, float score = 0, bool useGod = false) {
        GamePanel* p = PanelManager::Create<GamePanel>("UI/Prefabs/GamePanel", canvas, [&](GamePanel* g) {
            g->Lis_MapLis = lis;
            g->BulletCount = bullets;
            g->Score = score;
            g->IsUseGod = useGod;
            g->ED_OnClickGod += [this] { ++godClicks; };
        });
        Frames(1);
        return p;
    }
    // Counts the active objects among prefix0 to prefix(n-1); each of them must exist, since
    // Find's result is used unchecked.
    int Shown(const char* prefix, int n) const {
        int shown = 0;
        for (int i = 0; i < n; ++i) shown += Find(prefix + std::to_string(i))->activeSelf();
        return shown;
    }
    std::string Label(const char* name) const { return Find(name)->GetComponent<engine::Text>()->text(); }
    float Fill() const { return Find("btn_god")->GetComponent<engine::Image>()->fillAmount(); }

    int godClicks = 0;
};

TEST_F(HudGamePanelTest, BulletIconsFollowTheCount) {
    struct Case { int bullets, shots; int large, small; const char* text; bool empty; };
    // The two icon rows follow the count separately, the large one capped at 7 and the small one
    // at 3: 9 bullets light 7 and 3, after 4 shots 5 and 3, and a single bullet 1 and 1. Unlimited
    // fills both rows.
    const Case cases[] = {{9, 0, 7, 3, "x9", false}, {9, 4, 5, 3, "x5", false}, {2, 1, 1, 1, "x1", false},
                          {2, 2, 0, 0, "x0", true}, {-1, 0, 7, 3, "∞", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bullets) + " less " + std::to_string(c.shots));
        GamePanel* panel = Open(c.bullets);
        bool empty = false;
        // Keeps the answer to the last shot, which is true when that shot spent the last bullet.
        for (int i = 0; i < c.shots; ++i) empty = panel->UseOneBullet();
        EXPECT_EQ(Shown("bullet_", 7), c.large);
        EXPECT_EQ(Shown("bulletb_", 3), c.small);
        EXPECT_EQ(Label("tx_count"), c.text);
        EXPECT_EQ(empty, c.empty);
        EXPECT_EQ(Find("godGroup")->activeSelf(), !c.empty);
        engine::DestroyImmediate(&panel->gameObject());
    }
}

TEST_F(HudGamePanelTest, FullGaugeGlowsHintsAndDrainsWhenPressed) {
    // Just short of full: the label cuts 99.9 down to 99% instead of rounding up, and neither glow
    // nor hint may show yet.
    GamePanel* panel = Open(5, 0.999f);
    EXPECT_NEAR(Fill(), 0.999f, 1e-4);
    EXPECT_EQ(Label("tx_jd"), "99%");
    EXPECT_FALSE(Find("gunGod")->activeSelf());
    EXPECT_FALSE(Find("GuidanceGodPanel")->activeSelf());
    panel->SetGod(1, true);
    // 70 frames are about 1.17 s, time for the animated gauge to arrive at full.
    Frames(70);
    EXPECT_EQ(Label("tx_jd"), "100%");
    EXPECT_TRUE(Find("gunGod")->activeSelf());
    EXPECT_TRUE(Find("GuidanceGodPanel")->activeSelf());
    Find("btn_god")->GetComponent<engine::Button>()->onClick();
    EXPECT_EQ(godClicks, 1);
    // The press also records the hint as seen; a press on a half-full gauge leaves this at 0.
    EXPECT_EQ(CPlayerPrefs::GetInt("GA-GuidanceGodPanel", 0), 1);
    EXPECT_FALSE(Find("gunGod")->activeSelf());
    Frames(150);  // half way through the 5 s drain
    EXPECT_GT(Fill(), 0.0f);
    EXPECT_LT(Fill(), 0.9f);
    // With the 150 frames before, 310 frames or about 5.17 s, just past the end of the drain.
    Frames(160);
    EXPECT_EQ(Label("tx_jd"), "0%");
}

TEST_F(HudGamePanelTest, HalfGaugePressOnlyRaisesTheEvent) {
    Open(5, 0.5f);
    Find("btn_god")->GetComponent<engine::Button>()->onClick();
    // A full second passes, in which a drain started by mistake would show in the fill.
    Frames(60);
    EXPECT_EQ(godClicks, 1);
    EXPECT_NEAR(Fill(), 0.5f, 1e-4);
    EXPECT_EQ(CPlayerPrefs::GetInt("GA-GuidanceGodPanel", 0), 0);
}

TEST_F(HudGamePanelTest, OpenedInGodModeDrainsFromFull) {
    Open(5, 0.3f, true);
    // The score of 0.3 gives way to god mode: the gauge starts full and after one frame has barely
    // moved.
    EXPECT_GT(Fill(), 0.95f);
    // 320 frames are about 5.33 s, longer than the 5 s drain.
    Frames(320);
    EXPECT_EQ(Fill(), 0.0f);
    EXPECT_EQ(Label("tx_jd"), "0%");
}

TEST_F(HudGamePanelTest, StripMarksClearedMapsAndTheLastStartCodeWins) {
    // Set before opening, since the strip takes its end icon from the map list; of the codes 2 and
    // 1 the last one, 1, picks the boss icon.
    maps[4].GameStartManage = "2,1";
    GamePanel* panel = Open(5);
    panel->OverMapTemp(2, false);
    EXPECT_EQ(Shown("level_", 5), 5);
    int over = 0;
    // Every level icon has a child of this name, so each is looked up below its own icon.
    for (int i = 0; i < 5; ++i) over += QelUtils::FindGameObjectByNameInAllChildren(Find("level_" + std::to_string(i)), "sp_over")->activeSelf();
    EXPECT_EQ(over, 2);
    EXPECT_EQ(Find("sp_boss")->GetComponent<engine::Image>()->sprite->name, "Level_boss");
    panel->GameLose();
    EXPECT_TRUE(Find("sp_mask")->activeSelf());
    bool replay = false;
    panel->ED_OnClickReset += [&](bool b) { replay = b; };
    Find("btn_Reset")->GetComponent<engine::Button>()->onClick();
    EXPECT_TRUE(replay);
    EXPECT_FALSE(Find("sp_mask")->activeSelf());
}

TEST_F(HudGamePanelTest, ClearedMapFlashesItsMarkForTwoSeconds) {
    GamePanel* panel = Open(5);
    // The argument is the number of maps cleared, one more than the index of the icon marked last:
    // 1 marks level_0 and 2 marks level_1.
    const struct { int cleared; const char* level; } steps[] = {{1, "level_0"}, {2, "level_1"}};
    SceneObject* first = nullptr;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.level);
        panel->OverMapTemp(step.cleared, true);
        SceneObject* fx = Find("UI/leveUP");
        ASSERT_NE(fx, nullptr);
        if (!first) first = fx;
        EXPECT_EQ(fx, first);  // the pooled effect comes back
        EXPECT_TRUE(fx->activeSelf());
        SceneObject* mark = QelUtils::FindGameObjectByNameInAllChildren(Find(step.level), "sp_over");
        EXPECT_TRUE(mark->activeSelf());
        EXPECT_LT((fx->transform().position() - mark->transform().position()).magnitude(), 0.01f);
        // 115 frames are 1.92 s and the next 10 make 2.08 s, so the two checks enclose the 2 s the
        // effect stays on.
        Frames(115);
        EXPECT_TRUE(fx->activeSelf());
        Frames(10);
        EXPECT_FALSE(fx->activeSelf());
    }
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
}

// The display is closed whatever runs on it: gauge tweens, the bullet text's bounce, the drain of
// god mode and the level-up effect's timer all end or run without it.
TEST_F(HudGamePanelTest, NothingRunsIntoAClosedDisplay) {
    for (bool openedInGodMode : {false, true}) {
        SCOPED_TRACE(openedInGodMode ? "opened in god mode" : "gauge pressed");
        problems.clear();
        // Taken before opening, so the later comparison counts just the tweens this display adds.
        const int before = engine::Tween::ActiveCount();
        GamePanel* panel = Open(5, 0.4f, openedInGodMode);
        if (!openedInGodMode) {
            panel->SetGod(1, true);
            // The gauge must be full before the press; at less than full the press would raise the
            // event and start no drain.
            Frames(61);
            Find("btn_god")->GetComponent<engine::Button>()->onClick();
        }
        panel->UseOneBullet();
        panel->OverMapTemp(1, true);
        panel->SetGod(0.5f, true);
        // Without running tweens here, the return to the old count after closing would prove
        // nothing.
        EXPECT_GT(engine::Tween::ActiveCount(), before);
        panel->FadeOutAndDestroy();
        Frames(30);
        EXPECT_EQ(Find("GamePanel"), nullptr);
        EXPECT_FALSE(GoldPanel::Instance);
        EXPECT_EQ(engine::Tween::ActiveCount(), before);
        // 6 s, longer than the 5 s drain and the 2 s effect, so a leftover callback would have
        // come due by now.
        Frames(360);
        EXPECT_TRUE(problems.empty()) << problems.front();
    }
}

// What a player sees of a display: every object under it (the pooled level-up effect aside) with
// whether it shows, its text, sprite, fill and scale.
std::string Look(SceneObject* root, const std::string& path = "") {
    // Walks the children depth first, one line each, so sibling order counts too. An inactive
    // child a below b, with no text or image and scale 1, gives "/b/a off 1.000000". Hidden
    // objects are written out as well, which catches state that would surface later.
    std::string out;
    for (int i = 0; i < root->childCount(); ++i) {
        SceneObject* child = root->GetChild(i);
        if (child->name.starts_with("UI/")) continue;
        const std::string at = path + "/" + child->name;
        out.append(at).append(child->activeSelf() ? " on" : " off");
        if (auto* text = child->GetComponent<engine::Text>()) out.append(" '").append(text->text()).append("'");
        if (auto* image = child->GetComponent<engine::Image>()) {
            out.append(" ").append(image->sprite ? image->sprite->name : "-");
            out.append(" ").append(std::to_string(image->fillAmount()));
        }
        out.append(" ").append(std::to_string(child->transform().localScale().x)).append("\n");
        out.append(Look(child, at));
    }
    return out;
}

// Kept between maps, the display opens again as a newly built one would, whatever the map before
// left on it: spent bullets and a hidden count, the try-again mask, a full gauge glowing with its
// hint, a god-mode drain, the bullet text's bounce and the gift end icon.
TEST_F(HudGamePanelTest, AClosedDisplayOpensAgainAsANewOne) {
    for (bool openedInGodMode : {false, true}) {
        SCOPED_TRACE(openedInGodMode ? "opened again in god mode" : "opened again");
        maps[4].GameStartManage = "2";
        // The first use differs from the reopening in bullets, gauge and end icon, so anything
        // carried over shows up in the comparison.
        GamePanel* kept = Open(3, 0.2f, true);
        kept->SetGod(1, true);
        Frames(70);
        kept->UseOneBullet();
        kept->OverMapTemp(2, true);
        kept->GameEnd();
        kept->GameLose();
        // Unlike FadeOutAndDestroy, this leaves the object in place but inactive, ready to be
        // opened again.
        kept->Close();
        Frames(30);
        EXPECT_FALSE(kept->gameObject().activeSelf());
        EXPECT_FALSE(GoldPanel::Instance);
        Frames(100);  // the level-up effect back in its pool

        maps[4].GameStartManage = "";
        int keptClicks = 0;
        // Rewind comes first, then the opener sets the same fields that Open sets in its callback,
        // and Reopen shows the result.
        kept->Rewind();
        kept->Lis_MapLis = lis;
        kept->BulletCount = 4;
        kept->Score = 0.6f;
        kept->IsUseGod = openedInGodMode;
        kept->ED_OnClickGod += [&] { ++keptClicks; };
        kept->Reopen(0.9f, engine::Ease::InOutSine);
        Frames(1);
        EXPECT_EQ(GoldPanel::Instance.get(), kept->gameObject().GetComponentInChildren<GoldPanel>());
        EXPECT_EQ(canvas->GetChild(canvas->childCount() - 1), &kept->gameObject());
        // Taken before the press below, so that nothing the press changes enters the comparison.
        const std::string reopened = Look(&kept->gameObject());
        Find("btn_god")->GetComponent<engine::Button>()->onClick();
        EXPECT_EQ(keptClicks, 1);
        EXPECT_EQ(godClicks, 0);  // the first opener's listener went with its map
        engine::DestroyImmediate(&kept->gameObject());

        // Same bullets, score and mode as the reopened display, and likewise one frame old, so
        // running tweens should stand at the same point.
        GamePanel* fresh = Open(4, 0.6f, openedInGodMode);
        EXPECT_EQ(reopened, Look(&fresh->gameObject()));
        engine::DestroyImmediate(&fresh->gameObject());
    }
}

}  // namespace
