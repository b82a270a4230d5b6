// Shared pieces of the platform tests: a native bridge that records calls and answers from a
// table, and a fixture that puts it in place.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/QelNativeBridge.h"
#include "support/EngineTest.h"

namespace plat_test {

class RecordingBridge : public QelNativeBridge {
public:
    std::vector<std::string>* calls;
    std::map<std::string, bool> boolAnswers;           // by method name
    std::map<std::string, std::string> stringAnswers;  // by method name

    explicit RecordingBridge(std::vector<std::string>* out) : calls(out) {}
    void CallStatic(const std::string& c, const std::string& m, const std::vector<NativeArg>& a) override {
        calls->push_back(NativeCallText(c, m, a));
    }
    bool CallStaticBool(const std::string& c, const std::string& m, const std::vector<NativeArg>& a) override {
        calls->push_back(NativeCallText(c, m, a));
        auto it = boolAnswers.find(m);
        return it != boolAnswers.end() && it->second;
    }
    std::string CallStaticString(const std::string& c, const std::string& m, const std::vector<NativeArg>& a) override {
        calls->push_back(NativeCallText(c, m, a));
        auto it = stringAnswers.find(m);
        return it == stringAnswers.end() ? "" : it->second;
    }
};

class PlatformTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto b = std::make_unique<RecordingBridge>(&nativeCalls);
        bridge = b.get();
        QelNativeBridge::SetCurrent(std::move(b));
    }
    void TearDown() override {
        QelNativeBridge::SetCurrent(nullptr);
        EngineTest::TearDown();
    }
    // Lines logged since the last Clear that start with `prefix`.
    std::vector<std::string> LinesStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (auto& l : log.lines())
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }

    std::vector<std::string> nativeCalls;
    RecordingBridge* bridge = nullptr;
};

}  // namespace plat_test
