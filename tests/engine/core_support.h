// Shared pieces of the engine core tests: a journal of lifecycle calls, a probe component
// that writes to it, and a fixture whose resource root is tests/fixtures/core.
#pragma once
#include <string>
#include <vector>

#include "support/EngineTest.h"

namespace core_test {

inline std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

// Writes "<object>.<call>" for every lifecycle call it gets.
class CoreProbe : public engine::Component {
    COMPONENT(CoreProbe)
public:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* call) { Journal().push_back(gameObject().name + "." + call); }
};

class CoreTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Resources::SetRoot(testing_support::SourceDir() / "tests" / "fixtures" / "core");
        Journal().clear();
    }
    void TearDown() override {
        EngineTest::TearDown();
        Journal().clear();
    }
};

}  // namespace core_test
