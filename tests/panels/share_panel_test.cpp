/*
 * Checks the panel that offers to share a gun: it opens once per gun, declining leaves no trace,
 * and sharing writes a picture, sends one event and closes. The tests open it through the static
 * OpenSharePanel, then find it and its buttons by name under the fixture's canvas. Buttons are
 * pressed by calling onClick directly, so whatever holds before the next Frames call was done
 * inside the press. The fixture's canvas has to exist before a panel is opened.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/services/Analytics.h"
#include "engine/services/PlayerPrefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "framework/QelUtils.h"
#include "framework/tables/SkinTemplate.h"
#include "panels/SharePanel.h"
#include "platform/GameApplication.h"
#include "support/EngineTest.h"

namespace {

using engine::SceneObject;

// Builds a bare scene of one canvas and one camera, with no startup scene, and offers counters for
// open panels and sent events.
class SharePanelTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // StartupScene is static, so the value emptied here must be put back in TearDown.
        GameApplication::StartupScene = "";
        canvas = SceneObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        SceneObject::Create("Camera")->AddComponent<engine::Camera>();
    }
    void TearDown() override {
        EngineTest::TearDown();
        GameApplication::StartupScene = "GameScene";
    }
    // Looks at the canvas's direct children and adds 1 for each that carries a SharePanel. A panel
    // placed deeper would not be counted.
    int Panels() const {
        int n = 0;
        for (int i = 0; i < canvas->childCount(); ++i) n += canvas->GetChild(i)->GetComponent<SharePanel>() != nullptr;
        return n;
    }
    // Dereferences the table's pointer unchecked, so pass keys that exist in the table.
    static const SkinTemplate& Gun(const char* key) { return *SkinTemplate::Tem(key); }
    static int Sent(const std::string& name) {
        int n = 0;
        for (auto& e : engine::Analytics::Sent()) n += e.name == name;
        return n;
    }
    SceneObject* canvas = nullptr;
};

// The third call repeats gun 1002 and adds nothing, which leaves two panels. The stored GA-Share-
// value of each gun is 1 after its opening.
TEST_F(SharePanelTest, OpensOncePerGun) {
    SharePanel::OpenSharePanel(Gun("1002"));
    SharePanel::OpenSharePanel(Gun("1003"));
    SharePanel::OpenSharePanel(Gun("1002"));
    Frames(1);
    EXPECT_EQ(Panels(), 2);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("GA-Share-1002"), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("GA-Share-1003"), 1);
}

TEST_F(SharePanelTest, DecliningClosesAtOnceWithNothingSent) {
    SharePanel::OpenSharePanel(Gun("1002"));
    Frames(1);
    QelUtils::FindComponent<engine::Button>(canvas, "Btn_no")->onClick();
    // One frame is enough here because declining skips the fade that follows a share.
    Frames(1);
    EXPECT_EQ(Panels(), 0);
    EXPECT_EQ(Sent("SharePanel"), 0);
    // Holds only if no picture was at this path before the test began.
    EXPECT_FALSE(std::filesystem::exists(GameApplication::ShareImagePath()));
}

TEST_F(SharePanelTest, SharingHandsOverThePictureAndCloses) {
    SharePanel::OpenSharePanel(Gun("1002"));
    Frames(1);
    auto* panel = QelUtils::FindComponent<SharePanel>(canvas, "SharePanel");
    // The assertion stops the test here, before the null pointer would be used below.
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->mSkinTemplate->key, "1002");
    SceneObject* thumbnail = QelUtils::FindGameObjectByNameInAllChildren(canvas, "RawImage");
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_FALSE(thumbnail->activeSelf()) << "no picture yet, so no white box";
    QelUtils::FindComponent<engine::Button>(canvas, "Btn_share")->onClick();
    // No frame has run since the press, so the picture is taken and shown within onClick itself.
    EXPECT_TRUE(thumbnail->activeSelf());
    EXPECT_TRUE(thumbnail->GetComponent<engine::RawImage>()->texture);
    EXPECT_EQ(Sent("SharePanel"), 1);
    const auto& sent = engine::Analytics::Sent().back();
    EXPECT_EQ(sent.name, "SharePanel");
    // ParamsText puts a space after each pair, hence the one at the end.
    EXPECT_EQ(engine::ParamsText(*sent.parameters), "gunid:1002 ");
    EXPECT_TRUE(std::filesystem::exists(GameApplication::ShareImagePath()));
    EXPECT_FALSE(QelUtils::FindGameObjectByNameInAllChildren(canvas, "screenshot")->activeSelf());
    // Thirty frames are half a second at 60 a second, comfortably past the fade.
    Frames(30);  // the 0.3 s fade
    EXPECT_EQ(Panels(), 0);
}

}  // namespace
