/*
 * Gives each test a reset engine with its own randomly named temp folder, and undoes that
 * afterwards. Set-up points the engine's resources, data path and settings store at their places
 * before the test body runs, while a log sink collects messages for the whole life of the fixture.
 */
#include "support/EngineTest.h"

#include <fstream>
#include <random>

namespace testing_support {

LogCapture::LogCapture() {
    // The sink holds `this`, so the destructor must remove it before mLines goes.
    mSink = engine::Log::AddSink([this](engine::LogLevel, const std::string& m) { mLines.push_back(m); });
}
LogCapture::~LogCapture() { engine::Log::RemoveSink(mSink); }

bool LogCapture::Contains(const std::string& f) const { return Count(f) > 0; }
int LogCapture::Count(const std::string& f) const {
    int n = 0;
    for (auto& l : mLines)
        if (l.find(f) != std::string::npos) ++n;
    return n;
}

std::filesystem::path SourceDir() { return GAME_SOURCE_DIR; }
std::filesystem::path AssetsDir() { return SourceDir() / "assets"; }
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void EngineTest::SetUp() {
    engine::Log::SetEcho(std::getenv("GAME_TEST_LOG") != nullptr);
    std::random_device rd;
    mTemp = std::filesystem::temp_directory_path() / ("goldshot-test-" + std::to_string(rd()));
    std::filesystem::create_directories(mTemp);
    engine::Engine::Instance().Reset();
    engine::Resources::SetRoot(AssetsDir());
    engine::Application::SetPersistentDataPath(mTemp / "data");
    engine::Application::SetHeadless(true);
    engine::PlayerPrefs::Open(mTemp / "data" / "prefs.sqlite");
    // Drops the lines logged by the set-up itself, so a test counts its own.
    log.Clear();
}

void EngineTest::TearDown() {
    engine::Engine::Instance().Reset();
    engine::PlayerPrefs::Close();
    // Time settings are shared by the whole process; a test that changed them would otherwise
    // alter the next one.
    engine::Time::SetTimeScale(1.0f);
    engine::Time::SetFixedDeltaTime(0.02f);
    // With an error code, a folder that cannot be removed does not throw out of the tear-down.
    std::error_code ec;
    std::filesystem::remove_all(mTemp, ec);
}

void EngineTest::Frames(int n, double delta) {
    for (int i = 0; i < n; ++i) engine::Engine::Instance().Tick(delta);
}

bool EngineTest::RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        Frames(1);
    }
    // Sees the effect of the last frame, since the loop asks before each frame and not after it.
    return done();
}

std::filesystem::path EngineTest::WriteFile(const std::string& relative, const std::string& content) {
    auto p = mTemp / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p;
}

}  // namespace testing_support
