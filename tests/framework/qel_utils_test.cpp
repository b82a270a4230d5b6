#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/services/SystemLanguage.h"
#include "framework/QelUtils.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class FwQel : public testing_support::EngineTest {
protected:
    SceneObject* Child(SceneObject* parent, const char* name) { return SceneObject::Create(name, parent); }
};

TEST_F(FwQel, SearchPrefersDirectChildrenThenDepthFirst) {
    // root: A(B(C(X:deep))), X:direct
    auto* root = SceneObject::Create("root");
    auto* a = Child(root, "A");
    Child(a, "X")->tag = "underA";
    Child(root, "X")->tag = "direct";
    EXPECT_EQ(QelUtils::FindGameObjectByNameInAllChildren(root, "X")->tag, "direct");

    // root2: A(B(C(X))), B2(X): the whole first subtree before the second child's children
    auto* root2 = SceneObject::Create("root2");
    auto* c = Child(Child(Child(root2, "A"), "B"), "C");
    Child(c, "X")->tag = "greatGrandchild";
    Child(Child(root2, "B2"), "X")->tag = "secondChild";
    EXPECT_EQ(QelUtils::FindGameObjectByNameInAllChildren(root2, "X")->tag, "greatGrandchild");

    EXPECT_EQ(QelUtils::FindGameObjectByNameInAllChildren(root2, "none"), nullptr);
    EXPECT_EQ(QelUtils::FindGameObjectByNameInAllChildren(nullptr, "X"), nullptr);
    EXPECT_EQ(QelUtils::FindGameObjectByName(root2, "B"), nullptr);  // direct children only
    EXPECT_EQ(QelUtils::FindGameObject("root2", "C"), c);
    EXPECT_EQ(QelUtils::FindGameObject("nobody", "C"), nullptr);
}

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
    EXPECT_EQ(QelUtils::Instantiate("No/Such/Template"), nullptr);
    EXPECT_TRUE(log.Contains("No/Such/Template"));
}

TEST_F(FwQel, LanguageNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"ChineseSimplified", "chinese"}, {"ChineseTraditional", "chinesetraditional"}, {"English", "english"}};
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
    EXPECT_EQ(PlayerPrefs::GetInt("is_vibrate_on", 1), 0);
}

TEST_F(FwQel, StreamingAssetsMissingOrEmptyGiveNothing) {
    Resources::SetRoot(tempDir());
    WriteFile("StreamingAssets/a.txt", "hello");
    WriteFile("StreamingAssets/empty.txt", "");
    EXPECT_EQ(QelUtils::ReadStreamingAssets("a.txt"), std::optional<std::string>("hello"));
    EXPECT_EQ(QelUtils::ReadStreamingAssets("empty.txt"), std::nullopt);
    EXPECT_EQ(QelUtils::ReadStreamingAssets("missing.txt"), std::nullopt);
}

}  // namespace
