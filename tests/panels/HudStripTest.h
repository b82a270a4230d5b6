// Fixture of the panels that show the campaign's five-map strip: a canvas to open them
// under, five map rows, and no scene switch at start-up.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "framework/QelUtils.h"
#include "framework/tables/MapTemplate.h"
#include "platform/GameApplication.h"
#include "support/EngineTest.h"

class HudStripTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        GameApplication::StartupScene = "";
        canvas = engine::SceneObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        for (auto& m : maps) lis.push_back(&m);
        errorSink = engine::Log::AddSink([this](engine::LogLevel level, const std::string& line) {
            if (level >= engine::LogLevel::Warning) problems.push_back(line);
        });
    }
    void TearDown() override {
        engine::Log::RemoveSink(errorSink);
        EngineTest::TearDown();
        GameApplication::StartupScene = "GameScene";
    }
    engine::SceneObject* Find(const std::string& name) const {
        return QelUtils::FindGameObjectByNameInAllChildren(canvas, name);
    }

    engine::SceneObject* canvas = nullptr;
    MapTemplate maps[5];
    std::vector<MapTemplate*> lis;
    std::vector<std::string> problems;  // warnings and errors logged
    int errorSink = 0;
};
