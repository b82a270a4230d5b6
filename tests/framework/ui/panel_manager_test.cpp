/*
 * Checks that panels built from a template are configured, animated open and destroyed as their
 * close type asks. Open() creates one under the fixture's canvas, marks it through the configure
 * callback and collects it in `opened` when the opened callback arrives, so an empty list means
 * that no callback came. The tests step frames and then compare alpha, position and object
 * lifetime, often just before and just after the expected end. The canvas, the hidden cover and
 * the time scale are shared state that SetUp and TearDown put in place.
 */
#include "framework/ui/PanelManager.h"

#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "support/EngineTest.h"

namespace {

using namespace engine;

// A panel that records its set-up steps.
class Fw6Panel : public EffectWidget {
    COMPONENT(Fw6Panel)
public:
    int awakeCalls = 0, startCalls = 0;
    // Start copies `configured`, so "set" in seenAtStart proves that the configure callback ran
    // before start.
    std::string configured, seenAtStart;
    void SuperOnAwake() override { ++awakeCalls; }
    void SuperOnStart() override {
        ++startCalls;
        seenAtStart = configured;
    }
};

// A scene with "Canvas" (and the hidden cover "CutScreen" under it) and a panel template
// "UI/Prefabs/Fw6Panel" whose canvas group does not block raycasts.
class PanelManagerTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Raycasts are off here so that a panel left as its template has it can be told from one
        // whose opening turned them on.
        WriteFile("assets/UI/Prefabs/Fw6Panel.prefab.json",
                  R"({"name":"Fw6Panel","components":[{"type":"RectTransform"},{"type":"CanvasGroup","blocksRaycasts":false}]})");
        // This template has no panel component and no canvas group, and it sits at (5, 5), so a
        // reset to zero is visible too.
        WriteFile("assets/UI/Prefabs/Fw6Bare.prefab.json", R"({"name":"Fw6Bare","transform":{"position":[5,5,0]}})");
        Resources::SetRoot(tempDir() / "assets");
        canvas = SceneObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        RectTransform::Of(canvas);
        // The cover lies two levels below the canvas and is inactive, so finding it takes a search
        // that goes deep and does not skip hidden objects.
        auto* cover = SceneObject::Create("CutScreen", SceneObject::Create("Layer", canvas));
        coverGroup = cover->AddComponent<CanvasGroup>();
        cover->SetActive(false);
        Frames(1);
        height = RectTransform::Of(canvas)->rect().height;
        // With a height of zero the move-in checks would pass without any offset.
        ASSERT_GT(height, 0.0f);
    }
    void TearDown() override {
        // The time scale is static, so a test that slowed the game has to put it back for the next
        // one.
        Time::SetTimeScale(1.0f);
        EngineTest::TearDown();
    }
    // Passes both callbacks on each call: the first marks the panel before it starts, the second
    // records it once it has opened. Tests that need a different length or delay override the last
    // two arguments.
    Fw6Panel* Open(PanelManager::CloseType type, float duration = 0.9f, float delay = 0.0f) {
        return PanelManager::Create<Fw6Panel>(
            "UI/Prefabs/Fw6Panel", canvas, [](Fw6Panel* p) { p->configured = "set"; }, type, duration,
            Ease::InOutSine, [this](Fw6Panel* p) { opened.push_back(p); }, delay);
    }
    // Real seconds at 60 frames a second.
    void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }

    SceneObject* canvas = nullptr;
    CanvasGroup* coverGroup = nullptr;
    float height = 0;
    std::vector<Fw6Panel*> opened;
};

TEST_F(PanelManagerTest, NoneConfiguresWithoutAnimation) {
    Fw6Panel* p = Open(PanelManager::CloseType::None);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->awakeCalls, 1);
    EXPECT_EQ(p->configured, "set");
    EXPECT_EQ(p->startCalls, 0) << "start waits for the first frame";
    EXPECT_FALSE(Tween::IsTweening(p->canvasGroup()));
    Frames(2);
    EXPECT_EQ(p->seenAtStart, "set");
    EXPECT_FALSE(p->canvasGroup()->blocksRaycasts) << "as the template has it";
    EXPECT_EQ(p->cutScreen(), coverGroup);
    EXPECT_EQ(&p->gameObject().transform().parent()->gameObject(), canvas);
    // Longer than the default 0.9 s, so a callback that was merely late would have arrived by now.
    Seconds(1.5);
    EXPECT_TRUE(opened.empty());
}

// The MoveOut types describe how a panel leaves. Opening with one must neither start a tween nor
// shift the panel, and like None it gives no opened callback.
TEST_F(PanelManagerTest, CloseTypesPlayNothingOnOpen) {
    for (auto type : {PanelManager::CloseType::MoveOutToDownAndDestroy, PanelManager::CloseType::MoveOutToUpAndDestroy}) {
        Fw6Panel* p = Open(type);
        EXPECT_FALSE(Tween::IsTweening(p->canvasGroup()));
        EXPECT_EQ(p->transform().localPosition(), Vector3::zero());
    }
    Seconds(1.5);
    EXPECT_TRUE(opened.empty());
}

TEST_F(PanelManagerTest, TemplateWithoutComponentOrCanvasGroupGetsBoth) {
    Fw6Panel* p = PanelManager::Create<Fw6Panel>("UI/Prefabs/Fw6Bare", canvas);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->canvasGroup(), nullptr);
    EXPECT_EQ(p->transform().localPosition(), Vector3::zero());
    // A template that cannot be found gives null instead of an empty panel.
    EXPECT_EQ(PanelManager::Create<Fw6Panel>("UI/Prefabs/Missing", canvas), nullptr);
}

// How long each open takes, at half speed: unscaled fades ignore the time scale.
struct OpenCase {
    PanelManager::CloseType type;
    float duration, delay;
    double realSeconds;
};

TEST_F(PanelManagerTest, OpenAnimationsTakeTheirTimeAtHalfSpeed) {
    const OpenCase cases[] = {
        {PanelManager::CloseType::FadeIn, 0.9f, 0.0f, 0.9},
        {PanelManager::CloseType::MoveInForUp, 0.9f, 0.0f, 1.8},
        {PanelManager::CloseType::MoveInForDown, 0.5f, 0.2f, 1.4},
        {PanelManager::CloseType::Popup, 5.0f, 0.0f, 0.34},
        {PanelManager::CloseType::CutScreen, 0.4f, 2.0f, 2.0},  // the delay is always 0.6
    };
    Time::SetTimeScale(0.5f);
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        opened.clear();
        Fw6Panel* p = Open(c.type, c.duration, c.delay);
        EXPECT_FALSE(p->canvasGroup()->blocksRaycasts) << "no touches while opening";
        // The callback must fall in a window of 0.2 s around the expected time: none at 0.1 s
        // before it, exactly one at 0.1 s after.
        Seconds(c.realSeconds - 0.1);
        EXPECT_TRUE(opened.empty());
        Seconds(0.2);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], p);
        EXPECT_TRUE(p->canvasGroup()->blocksRaycasts);
        // Whatever the animation changed must end at rest: full alpha, no offset, scale one. The
        // same checks therefore fit all the types in the table.
        EXPECT_EQ(p->canvasGroup()->alpha, 1.0f);
        EXPECT_EQ(p->transform().localPosition(), Vector3::zero());
        EXPECT_EQ(p->transform().localScale(), Vector3::one());
        p->DirectDestroy();
    }
}

TEST_F(PanelManagerTest, MoveInStartsOneCanvasHeightAway) {
    Fw6Panel* up = Open(PanelManager::CloseType::MoveInForUp);
    // Read before a frame has run, so the start offset has to be set inside Create; otherwise the
    // panel would show in place for a moment.
    EXPECT_EQ(up->transform().localPosition(), Vector3(0, height, 0));
    Fw6Panel* down = Open(PanelManager::CloseType::MoveInForDown);
    EXPECT_EQ(down->transform().localPosition(), Vector3(0, -height, 0));
}

TEST_F(PanelManagerTest, CutScreenCoverStaysOpaqueThenFadesAndHides) {
    // SetUp leaves the cover hidden, so it is switched on by hand to stand for a screen that is
    // already covered.
    coverGroup->gameObject().SetActive(true);
    Open(PanelManager::CloseType::CutScreen, 0.3f, 0.0f);
    // The cover holds for 0.6 s and then fades for 0.3 s. The three checks fall at 0.5 s (still
    // opaque), 0.75 s (fading) and 1.05 s (hidden).
    Seconds(0.5);
    EXPECT_EQ(coverGroup->alpha, 1.0f);
    Seconds(0.25);
    EXPECT_LT(coverGroup->alpha, 1.0f);
    Seconds(0.3);
    EXPECT_FALSE(coverGroup->gameObject().activeSelf());
}

TEST_F(PanelManagerTest, FadeOutDuringFadeInKillsTheOpen) {
    Fw6Panel* p = Open(PanelManager::CloseType::FadeIn);
    Seconds(0.3);
    // The Ref turns false when the object is destroyed, whereas `p` must not be touched after
    // that.
    Ref<SceneObject> obj(&p->gameObject());
    int closed = 0;
    p->FadeOutAndDestroy([&] {
        ++closed;
        EXPECT_TRUE(obj) << "the callback runs before the object goes";
    });
    // The fade-in was a third of the way through, yet the fade-out starts from full alpha.
    EXPECT_EQ(p->canvasGroup()->alpha, 1.0f);
    Seconds(0.15);
    EXPECT_LT(p->canvasGroup()->alpha, 1.0f);
    Seconds(0.3);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(obj);
    // By now 1.75 s have passed since the open, well beyond the 0.9 s at which the fade-in would
    // have reported.
    Seconds(1.0);
    EXPECT_TRUE(opened.empty()) << "the killed fade-in never calls back";
}

TEST_F(PanelManagerTest, FadeOutAndMoveOutSlowWithTheGame) {
    Time::SetTimeScale(0.5f);
    Fw6Panel* fading = Open(PanelManager::CloseType::None);
    Fw6Panel* sliding = Open(PanelManager::CloseType::None);
    Ref<SceneObject> a(&fading->gameObject()), b(&sliding->gameObject());
    fading->FadeOutAndDestroy();
    sliding->MoveOutToUpAndDestroy();
    // Both objects live through 0.25 s of game time and are gone by 0.35 s. A close that ignored
    // the time scale would have ended before the first check.
    Seconds(0.5);
    EXPECT_TRUE(a);
    EXPECT_TRUE(b);
    float y = sliding->transform().localPosition().y;
    EXPECT_GT(y, 0.0f);
    EXPECT_LT(y, height);
    Seconds(0.2);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
}

TEST_F(PanelManagerTest, BlankCutScreenDestroyLeavesTheCoverUp) {
    Fw6Panel* p = Open(PanelManager::CloseType::None);
    Ref<SceneObject> obj(&p->gameObject());
    p->BlankCutScreenDestroy();
    // The cover is active at once but starts clear, then reaches full alpha by the time the panel
    // is gone. Nothing here hides it again.
    EXPECT_TRUE(coverGroup->gameObject().activeSelf());
    EXPECT_EQ(coverGroup->alpha, 0.0f);
    Seconds(0.4);
    EXPECT_FALSE(obj);
    EXPECT_EQ(coverGroup->alpha, 1.0f);
}

}  // namespace

// The cover is looked up once per canvas, and every panel gets what a search would give: the
// cover, none in a scene without one, and none once it is gone.
TEST_F(PanelManagerTest, EveryPanelGetsTheCoverASearchFindsNoneIncluded) {
    EXPECT_EQ(Open(PanelManager::CloseType::None)->cutScreen(), coverGroup);
    EXPECT_EQ(Open(PanelManager::CloseType::None)->cutScreen(), coverGroup);

    // Immediate destruction matters: the next Open runs without a frame in between and must
    // already see that the remembered cover is gone.
    DestroyImmediate(&coverGroup->gameObject());
    EXPECT_EQ(Open(PanelManager::CloseType::None)->cutScreen(), nullptr) << "the cover is gone";

    // A new scene: a canvas without a cover, then one with a cover deep below.
    DestroyImmediate(canvas);
    // Open() uses the `canvas` member, so the new canvas has to replace it. It has the same name
    // as the old one, and the old result must not be reused for it.
    canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    EXPECT_EQ(Open(PanelManager::CloseType::None)->cutScreen(), nullptr);
    DestroyImmediate(canvas);
    canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* deep = SceneObject::Create("b", SceneObject::Create("a", canvas));
    CanvasGroup* cover = SceneObject::Create("CutScreen", deep)->AddComponent<CanvasGroup>();
    EXPECT_EQ(Open(PanelManager::CloseType::None)->cutScreen(), cover);
}
