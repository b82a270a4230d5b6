// The Bounty countdown display: the seconds and their sound, the end of the time, the score's
// percentage and bar, the target, and the floating "+" label.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/ui/PanelManager.h"
#include "framework/ui/UGUISlider.h"
#include "panels/TimdDownPanel.h"
#include "HudStripTest.h"

namespace {

using namespace engine;

class TimdDownPanelTest : public HudStripTest {
protected:
    void SetUp() override {
        HudStripTest::SetUp();
        GameApplication::Instance();  // sounds play through its resolver
        SceneObject* camera = SceneObject::Create("Main Camera");
        camera->tag = "MainCamera";
        camera->AddComponent<Camera>();
        camera->transform().SetPosition({0, 0, -10});
    }
    TimdDownPanel* Open(int seconds, int target) {
        TimdDownPanel* p = PanelManager::Create<TimdDownPanel>("UI/Prefabs/TimdDownPanel", canvas, [&](TimdDownPanel* d) {
            d->AllTime = seconds;
            d->AllScore = target;
            d->ED_OnTimeOver += [this] { ++timeOvers; };
            d->ED_OnMaxScore += [this] { ++targets; };
        });
        Frames(1);
        return p;
    }
    std::string Label(const char* name) const { return Find(name)->GetComponent<Text>()->text(); }
    float Bar() const { return Find("btn_god")->GetComponent<UGUISlider>()->Value; }
    int Beeps() const {
        int n = 0;
        for (const auto& p : AudioSystem::Instance().played()) n += p.clip.find("CountDown") != std::string::npos;
        return n;
    }
    void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }

    int timeOvers = 0, targets = 0;
};

// 60 s: 59 at once, 3 after 56 s with the first beep, 0 after 59 s with the time over, once.
TEST_F(TimdDownPanelTest, CountsDownToTheEndOnce) {
    Open(60, 100);
    EXPECT_EQ(Label("tx_time"), "59");
    Seconds(55.9);
    EXPECT_EQ(Label("tx_time"), "4");
    EXPECT_EQ(Beeps(), 0);
    Seconds(0.2);
    EXPECT_EQ(Label("tx_time"), "3");
    EXPECT_EQ(Beeps(), 1);
    Seconds(3);
    EXPECT_EQ(Label("tx_time"), "0");
    EXPECT_EQ(Beeps(), 4);
    EXPECT_EQ(timeOvers, 1);
    Seconds(5);
    EXPECT_EQ(Label("tx_time"), "0");
    EXPECT_EQ(timeOvers, 1);
}

// Adds of 30 and 45 toward 200: 15% and 37% (37.5 floored), the bar tweening at 3 s a bar; an add
// from 190 to 230 stops at 200, reads 100% and reaches the target, as each later add does.
TEST_F(TimdDownPanelTest, TheScoreFillsTheBarToTheTarget) {
    TimdDownPanel* display = Open(60, 200);
    EXPECT_EQ(Label("tx_jd"), "0%");
    display->AddScore(30, Vector3::zero());
    EXPECT_EQ(Label("tx_jd"), "15%");
    Seconds(0.45);
    EXPECT_NEAR(Bar(), 0.15f, 0.01f);
    display->AddScore(45, Vector3::zero());
    EXPECT_EQ(Label("tx_jd"), "37%");
    Seconds(0.35);
    EXPECT_LT(Bar(), 0.37f) << "0.675 s for that part of the bar";
    Seconds(0.35);
    EXPECT_NEAR(Bar(), 0.375f, 0.01f);
    display->nowScore = 190;
    display->AddScore(40, Vector3::zero());
    EXPECT_FLOAT_EQ(display->nowScore, 200);
    EXPECT_EQ(Label("tx_jd"), "100%");
    EXPECT_EQ(targets, 1);
    display->AddScore(1, Vector3::zero());
    EXPECT_EQ(targets, 2);
    EXPECT_FLOAT_EQ(display->nowScore, 200);
}

// A target of 0 reads as reached: a full bar at 100% when the display starts, no division by zero.
TEST_F(TimdDownPanelTest, ATargetOfNothingIsReachedAtOnce) {
    TimdDownPanel* display = Open(60, 0);
    EXPECT_EQ(targets, 1);
    EXPECT_EQ(Label("tx_jd"), "100%");
    EXPECT_FLOAT_EQ(Bar(), 1.0f);
    display->AddScore(3, Vector3::zero());
    EXPECT_EQ(Label("tx_jd"), "100%");
}

// A hit at the centre of the view starts its label at half the canvas's width and height; the
// label grows, flies to the percentage and is gone a second later.
TEST_F(TimdDownPanelTest, TheLabelFliesFromTheHitToThePercentage) {
    TimdDownPanel* display = Open(60, 100);
    Camera* cam = Camera::main();
    const Vector3 centre = cam->transform().position() + cam->transform().forward() * 20;
    display->AddScore(7, centre);
    SceneObject* adds = Find("adds");
    ASSERT_EQ(adds->transform().childCount(), 2);
    SceneObject* label = &adds->transform().GetChild(1)->gameObject();
    EXPECT_TRUE(label->activeSelf());
    EXPECT_EQ(label->GetComponent<Text>()->text(), "+7");
    const Vector2 size = RectTransform::Of(canvas)->size();
    EXPECT_NEAR(display->ObjPos.x, size.x / 2, 0.5f);
    EXPECT_NEAR(display->ObjPos.y, size.y / 2, 0.5f);
    EXPECT_EQ(RectTransform::Of(label)->anchoredPosition(), display->ObjPos);
    Seconds(0.5);
    EXPECT_NEAR(label->transform().localScale().x, 1.2f, 0.02f);
    Seconds(0.55);
    Frames(1);
    EXPECT_FALSE(label->activeSelf()) << "the label is gone";
    EXPECT_FALSE(Find("tx_adds")->activeSelf()) << "the template stays hidden";

    // The next hit's label is the landed one, grown again from the template's size.
    display->AddScore(3, centre);
    EXPECT_EQ(adds->transform().childCount(), 2);
    EXPECT_TRUE(label->activeSelf());
    EXPECT_EQ(label->GetComponent<Text>()->text(), "+3");
    EXPECT_EQ(label->transform().localScale(), Find("tx_adds")->transform().localScale());
    Seconds(0.5);
    EXPECT_NEAR(label->transform().localScale().x, 1.2f, 0.02f);
}

// Hits while labels fly make more of them; each lands and is taken again.
TEST_F(TimdDownPanelTest, LabelsInFlightTogetherAreEachKeptWhenTheyLand) {
    TimdDownPanel* display = Open(60, 100);
    SceneObject* adds = Find("adds");
    for (int i = 0; i < 3; ++i) display->AddScore(1, Vector3::zero());
    ASSERT_EQ(adds->transform().childCount(), 4);
    Seconds(1.1);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(adds->transform().GetChild(i + 1)->gameObject().activeSelf());
    for (int i = 0; i < 4; ++i) display->AddScore(1, Vector3::zero());
    EXPECT_EQ(adds->transform().childCount(), 5) << "three taken again, one made";
    EXPECT_FLOAT_EQ(display->nowScore, 7.0f);
}

}  // namespace
