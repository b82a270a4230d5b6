// Fixture of the level-object tests: the first gun held, and a root to build the objects under.
//   ObjectTargetController* t = Make("Object_Target", R"({"objname":"target01","linepos":"0|0"})");
#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "archive/GameArchives.h"
#include "framework/PoolManager.h"
#include "gameplay/objects/ObjectTargetController.h"
#include "support/EngineTest.h"

class LevelObjectTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        GameArchives::SetPlayerModel("1001");
        root = engine::SceneObject::Create("ObjectRoot");
    }
    // The level object of template "Object/<kind>" under the root, handed `line` (null: none).
    ObjectTargetController* Make(const char* kind, const char* line) {
        engine::SceneObject* go =
            PoolManager::Instance()->CreatePool(std::string("Object/") + kind, PoolType::Object, &root->transform());
        EXPECT_NE(go, nullptr) << kind;
        if (!go) return nullptr;
        auto* obj = go->GetComponent<ObjectTargetController>();
        if (line) obj->Json_LineData = nlohmann::ordered_json::parse(line);
        return obj;
    }
    engine::SceneObject* root = nullptr;
};
