// Every gun of the gun table has a model of its own with its animator, its muzzle and the muzzle
// effects of each charge grade, and the hit effects of its grades; Index is its kind (1 pistol,
// 2 shotgun, 3 rifle, 4 sniper, 5 automatic).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "framework/QelUtils.h"
#include "framework/tables/ConfigManager.h"
#include "framework/tables/SkinTemplate.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {
const char* const kKinds[] = {"", "Pistol", "Shotgun", "Rifle", "Sniper", "Auto"};

class GunModels : public testing_support::EngineTest {};
}  // namespace

TEST_F(GunModels, EveryGunHasItsOwnModelAnimatorAndEffects) {
    ConfigManager::Initialize();
    std::set<std::string> models;
    for (SkinTemplate* gun : SkinTemplate::Lis()) {
        SCOPED_TRACE(gun->key);
        EXPECT_TRUE(models.insert(gun->WeaponModel).second) << "a model of its own";
        SceneObject* model = Resources::Instantiate("Entities/Prefabs/Weapon/" + gun->WeaponModel);
        ASSERT_NE(model, nullptr);
        Animator* anim = model->GetComponent<Animator>();
        ASSERT_NE(anim, nullptr);
        for (const std::string& state : {gun->WeaponModel, "force_" + gun->WeaponModel, "fire_" + gun->WeaponModel})
            EXPECT_TRUE(anim->HasState(state)) << state;
        // "WeaponKey", the row's Index, picks the rest pose of the gun's kind.
        anim->SetInteger("WeaponKey", gun->Index);
        Frames(2);
        EXPECT_EQ(anim->currentStateName(), std::string("Idle_") + kKinds[gun->Index]);
        EXPECT_NE(QelUtils::FindGameObjectByNameInAllChildren(model, "muzzle"), nullptr);
        for (const char* grade : {"_0", "_1", "_2", "_god"})
            EXPECT_NE(QelUtils::FindComponent<ParticleSystem>(model, "muzzle_" + gun->WeaponModel + grade), nullptr)
                << grade;
        EXPECT_GE(model->GetComponentsInChildren<MeshRenderer>(true).size(), 4u) << "more than a block";
        for (int grade = 0; grade < 3; ++grade)
            EXPECT_TRUE(Resources::TemplateExists(Str("Effect/hit/hit_", gun->WeaponModel, "_", grade))) << grade;
        DestroyImmediate(model);
    }
    EXPECT_EQ(models.size(), 45u);
    EXPECT_FALSE(log.Contains("Mesh")) << "every part's mesh reads";
    ConfigManager::Reset();
}
