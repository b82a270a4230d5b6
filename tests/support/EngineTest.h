// Test fixture: a fresh engine per test, the game's assets as the resource root, a
// throw-away data folder and settings store, and the log captured for assertions.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace testing_support {

// Captures log lines while alive.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::string>& lines() const { return mLines; }
    bool Contains(const std::string& fragment) const;
    int Count(const std::string& fragment) const;
    void Clear() { mLines.clear(); }

private:
    int mSink;
    std::vector<std::string> mLines;
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs n frames of `delta` seconds each.
    void Frames(int n, double delta = 1.0 / 60.0);
    // Runs frames until `done` holds (true) or `maxFrames` have passed (false).
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 900);
    engine::Engine& engine() { return engine::Engine::Instance(); }
    std::filesystem::path tempDir() const { return mTemp; }
    // Writes a file under the temp folder and returns its path.
    std::filesystem::path WriteFile(const std::string& relative, const std::string& content);

    LogCapture log;

private:
    std::filesystem::path mTemp;
};

std::filesystem::path SourceDir();
std::filesystem::path AssetsDir();
// A whole file's bytes (empty when it cannot be read).
std::string ReadFile(const std::filesystem::path& file);

}  // namespace testing_support
