/*
 * Checks the QelUtils helpers and the UGUIAtlas sprite lookup by building small object trees or
 * writing small asset files, calling a helper and comparing what comes back. Objects are created
 * straight into the scene, while tests that need assets point the static Resources root at a
 * temporary folder. That root, the language override, the config tables and the atlas caches are
 * shared by the whole process. The dump and atlas tests therefore clear caches before loading and
 * put the assets folder back at the end. The texture scaling test needs no engine fixture, and the
 * snapshot test skips itself when no OpenGL context can be made.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/services/SystemLanguage.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "framework/QelUtils.h"
#include "framework/UGUIAtlas.h"
#include "framework/tables/ConfigManager.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class FwQel : public testing_support::EngineTest {
protected:
    // Returns the new object rather than the parent, so nested calls build a chain from the
    // outside in and yield the deepest node.
    SceneObject* Child(SceneObject* parent, const char* name) { return SceneObject::Create(name, parent); }
};

// The searched objects share one name, so the tag tells which was found. A is created before the
// direct X and has its own X, so a plain depth-first walk would answer underA. Getting direct
// shows that a level's children are compared before the search goes down into them.
TEST_F(FwQel, SearchPrefersDirectChildrenThenDepthFirst) {
    // root: A(B(C(X:deep))), X:direct
    auto* root = SceneObject::Create("root");
    auto* a = Child(root, "A");
    Child(a, "X")->tag = "underA";
    Child(root, "X")->tag = "direct";
    EXPECT_EQ(QelUtils::FindGameObjectByNameInAllChildren(root, "X")->tag, "direct");

    // root2: A(B(C(X))), B2(X): the whole first subtree before the second child's children
    auto* root2 = SceneObject::Create("root2");
    // The X below C is four levels down and the one below B2 is two levels down. A breadth-first
    // search would return secondChild, so this tree pins the descent to one whole branch at a
    // time.
    auto* c = Child(Child(Child(root2, "A"), "B"), "C");
    Child(c, "X")->tag = "greatGrandchild";
    Child(Child(root2, "B2"), "X")->tag = "secondChild";
    EXPECT_EQ(QelUtils::FindGameObjectByNameInAllChildren(root2, "X")->tag, "greatGrandchild");

    EXPECT_EQ(QelUtils::FindGameObjectByNameInAllChildren(root2, "none"), nullptr);
    EXPECT_EQ(QelUtils::FindGameObjectByNameInAllChildren(nullptr, "X"), nullptr);
    EXPECT_EQ(QelUtils::FindGameObjectByName(root2, "B"), nullptr);  // direct children only
    // The first argument names the object to start from and the second may lie at any depth below
    // it; C is three levels under root2.
    EXPECT_EQ(QelUtils::FindGameObject("root2", "C"), c);
    EXPECT_EQ(QelUtils::FindGameObject("nobody", "C"), nullptr);
}

// The parent stands off the origin and the child has a position of its own before it is attached,
// so a zero local position can only come from AddChild resetting it. CreateGameObject takes its
// position in the parent's space: 5 + 1 gives a world x of 6, and the object's own scale of 2 does
// not move it.
TEST_F(FwQel, AddChildResetsTheLocalPose) {
    auto* parent = SceneObject::Create("p");
    parent->transform().SetPosition({5, 0, 0});
    auto* child = SceneObject::Create("c");
    child->transform().SetPosition({1, 2, 3});
    QelUtils::AddChild(child, parent);
    EXPECT_EQ(child->parent(), parent);
    EXPECT_EQ(child->transform().localPosition(), Vector3::zero());
    auto* made = QelUtils::CreateGameObject("made", parent, {1, 0, 0}, Quaternion::identity(), {2, 2, 2});
    EXPECT_EQ(made->transform().position(), Vector3(6, 0, 0));
    // A path that cannot be loaded gives null and a log entry naming the path, so callers have to
    // test the result.
    EXPECT_EQ(QelUtils::Instantiate("No/Such/Template"), nullptr);
    EXPECT_TRUE(log.Contains("No/Such/Template"));
}

TEST_F(FwQel, LanguageNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"ChineseSimplified", "chinese"}, {"ChineseTraditional", "chinesetraditional"}, {"English", "english"}};
    // Each override takes effect on the next call, so GetLanguage must not keep its first answer.
    // The override is static and would leak into later tests if it were not cleared after the
    // loop.
    for (auto [system, expected] : cases) {
        SystemLanguage::SetOverride(system);
        EXPECT_EQ(QelUtils::GetLanguage(), expected);
    }
    SystemLanguage::ClearOverride();
}

TEST_F(FwQel, VibrationSwitchDefaultsOn) {
    EXPECT_TRUE(QelUtils::IsOpenVibrateEffect());
    QelUtils::SetIsOpenVibrateEffect(false);
    EXPECT_FALSE(QelUtils::IsOpenVibrateEffect());
    // The fallback passed here is 1, so a result of 0 proves that the switch was really stored and
    // is not just a default.
    EXPECT_EQ(PlayerPrefs::GetInt("is_vibrate_on", 1), 0);
}

// File names are relative to the StreamingAssets folder under the resource root. An empty file
// gives nullopt just like a missing one, so a caller cannot tell the two apart.
TEST_F(FwQel, StreamingAssetsMissingOrEmptyGiveNothing) {
    Resources::SetRoot(tempDir());
    WriteFile("StreamingAssets/a.txt", "hello");
    WriteFile("StreamingAssets/empty.txt", "");
    EXPECT_EQ(QelUtils::ReadStreamingAssets("a.txt"), std::optional<std::string>("hello"));
    EXPECT_EQ(QelUtils::ReadStreamingAssets("empty.txt"), std::nullopt);
    EXPECT_EQ(QelUtils::ReadStreamingAssets("missing.txt"), std::nullopt);
}

}  // namespace

namespace {

// Labels whose object name starts with @ take their text from the string table, using the whole
// name as the key. The root, the table file and the language have to be in place before
// ConfigManager is reset and the dump is instantiated, or the strings would come from other data.
TEST_F(FwQel, InstantiateDumpLocalisesEveryAtLabel) {
    Resources::ClearCache();
    Resources::SetRoot(tempDir());
    WriteFile("Config/StringTemplate.txt", "@1019%^%Not enough gold!\n");
    // The three children cover three cases: a key with a row on an inactive object, a key without
    // a row, and a name that is no key.
    WriteFile("UI/Prefabs/Dump.prefab.json", R"({"name":"Dump","children":[
        {"name":"@1019","active":false,"components":[{"type":"Text","text":"template"}]},
        {"name":"@9999","components":[{"type":"Text","text":"template"}]},
        {"name":"plain","components":[{"type":"Text","text":"kept"}]}]})");
    SystemLanguage::SetOverride("English");
    ConfigManager::Reset();
    SceneObject* panel = QelUtils::InstantiateDump("UI/Prefabs/Dump", nullptr);
    ASSERT_NE(panel, nullptr);
    // The component is dereferenced unchecked, so the name must exist in the dump and carry a
    // Text.
    auto text = [&](const char* name) { return QelUtils::FindComponent<Text>(panel, name)->text(); };
    EXPECT_EQ(text("@1019"), "Not enough gold!");
    // A missing key replaces the template text with the key itself, which keeps the gap visible on
    // screen as well as in the log.
    EXPECT_EQ(text("@9999"), "@9999");
    EXPECT_EQ(text("plain"), "kept");
    EXPECT_TRUE(log.Contains("missing string '@9999'"));
    SystemLanguage::ClearOverride();
    Resources::SetRoot(testing_support::AssetsDir());
    Resources::ClearCache();
    ConfigManager::Reset();
}

TEST_F(FwQel, AtlasSpritesAreFetchedOncePerName) {
    Resources::ClearCache();
    SpriteAtlas::ClearCache();
    UGUIAtlas::Clear();
    Resources::SetRoot(tempDir());
    WriteFile("UI/Parking.json", R"({"sprites":[{"name":"coin","color":"#FFD000","size":[8,8]}]})");
    auto coin = UGUIAtlas::GetSprite(UGUIAtlas::AtlasType::Parking, "coin");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(UGUIAtlas::GetSprite(UGUIAtlas::AtlasType::Parking, "coin"), coin);
    EXPECT_EQ(UGUIAtlas::GetSprite(UGUIAtlas::AtlasType::Parking, "none"), nullptr);
    EXPECT_EQ(UGUIAtlas::GetSprite(UGUIAtlas::AtlasType::Game, "coin"), nullptr);  // no Game atlas here
    EXPECT_EQ(UGUIAtlas::atlas.size(), 2u);
    // The caches are emptied before the root goes back, so a later test cannot be handed the coin
    // from this temporary atlas.
    UGUIAtlas::Clear();
    SpriteAtlas::ClearCache();
    Resources::SetRoot(testing_support::AssetsDir());
}

}  // namespace

namespace {

// Samples are taken at x / width, not at pixel centres. For x = 2 of 4 that is 0.5, which falls at
// 0.5 * 2 - 0.5 = 0.5 between the two source pixels and gives mid grey. For x = 3 it is 0.75,
// which lands on the second pixel's centre and gives 1.
TEST(FwQelPixels, ScaleTextureSamplesBilinearly) {
    Texture2D source(2, 1);
    source.SetPixel(0, 0, Color(0, 0, 0, 1));
    source.SetPixel(1, 0, Color(1, 1, 1, 1));
    auto scaled = QelUtils::ScaleTexture(source, 4, 2);
    ASSERT_EQ(scaled->width(), 4);
    ASSERT_EQ(scaled->height(), 2);
    EXPECT_NEAR(scaled->GetPixel(0, 0).r, 0.0f, 0.01f);   // left edge clamps to the first pixel
    EXPECT_NEAR(scaled->GetPixel(2, 1).r, 0.5f, 0.01f);   // halfway between the two centres
    EXPECT_NEAR(scaled->GetPixel(3, 0).r, 1.0f, 0.01f);
    // A source without pixels still yields a texture of the requested width.
    EXPECT_EQ(QelUtils::ScaleTexture(Texture2D(), 3, 3)->width(), 3);
}

TEST_F(FwQel, SnapshotTakesTheCentreOfTheCanvasSizedFrame) {
    std::string why;
    if (!Graphics::EnsureContext(&why)) GTEST_SKIP() << "no OpenGL context: " << why;
    auto* canvas = SceneObject::Create("Canvas");
    // The frame is rendered at the size of the object named Canvas, so it must exist before the
    // snapshot. A centred 64 by 32 cut out of 128 by 96 starts at (32, 32).
    RectTransform::Of(canvas)->SetSizeDelta({128, 96});
    auto* camObj = SceneObject::Create("Cam");
    auto* camera = camObj->AddComponent<Camera>();
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Color(0, 1, 0, 1);
    auto picture = QelUtils::Snapshoot(*camera, 64, 32, 0, 0);
    ASSERT_EQ(picture->width(), 64);
    ASSERT_EQ(picture->height(), 32);
    EXPECT_NEAR(picture->GetPixel(10, 10).g, 1.0f, 0.02f);
    // The camera is handed back without a render target; one left behind would keep later frames
    // off the screen.
    EXPECT_EQ(camera->targetTexture, nullptr);
    // The last two arguments are the output size, and 0, 0 above keeps the size of the cut. Here
    // the 64 by 32 cut is scaled down to 16 by 8.
    auto small = QelUtils::Snapshoot(*camera, 64, 32, 16, 8);
    EXPECT_EQ(small->width(), 16);
    EXPECT_NEAR(small->GetPixel(3, 3).g, 1.0f, 0.02f);
}

// The setters toggle the stored state and the argument does not decide the result: passing true
// twice goes from off to on to off, and passing false turns an off switch on.
TEST_F(FwQel, SoundSwitchesFlipOnEveryAssignment) {
    EXPECT_FALSE(QelUtils::IsOpenMusicEffect());
    QelUtils::SetIsOpenMusicEffect(true);
    EXPECT_TRUE(QelUtils::IsOpenMusicEffect());
    QelUtils::SetIsOpenMusicEffect(true);
    EXPECT_FALSE(QelUtils::IsOpenMusicEffect());
    EXPECT_FALSE(QelUtils::IsOpenSoundEffect());
    QelUtils::SetIsOpenSoundEffect(false);
    EXPECT_TRUE(QelUtils::IsOpenSoundEffect());
    // A second toggle brings the switch back to off, where it started.
    QelUtils::SetIsOpenSoundEffect(false);
}

}  // namespace
