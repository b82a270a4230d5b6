/*
 * Loads the first scene and expects its Main Camera to exist two frames later.
 */
#include "support/EngineTest.h"
using testing_support::EngineTest;
class Smoke : public EngineTest {};
TEST_F(Smoke, BootsFirstScene) {
    engine::SceneManager::LoadScene(engine::SceneManager::FirstSceneName());
    Frames(2);
    EXPECT_NE(engine::SceneObject::Find("Main Camera"), nullptr);
}
