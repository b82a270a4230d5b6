// The application object made for a test without its own trip to the game scene, so the
// test's scene stays active; the start-up scene comes back when the fixture goes.
//   testing_support::AppInScene app;   // a fixture member
//   app.Make();                        // in SetUp, after the engine is set up
#pragma once
#include <string>

#include "platform/GameApplication.h"

namespace testing_support {

class AppInScene {
public:
    AppInScene() : mStartup(GameApplication::StartupScene) {}
    ~AppInScene() { GameApplication::StartupScene = mStartup; }
    AppInScene(const AppInScene&) = delete;
    AppInScene& operator=(const AppInScene&) = delete;

    void Make() {
        GameApplication::StartupScene = "";
        GameApplication::Instance();
    }

private:
    std::string mStartup;
};

}  // namespace testing_support
