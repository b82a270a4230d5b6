// Shared set-up of the fuzz targets: a quiet, headless engine over the game's assets, with a
// data folder of its own, made once per process.
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
//       static const bool ready = fuzz::StartEngine();
//       std::string_view input = fuzz::Text(data, size);
#pragma once
#include <cstdint>
#include <filesystem>
#include <string_view>

#include <unistd.h>

#include "engine/Engine.h"

namespace fuzz {

inline bool StartEngine() {
    engine::Log::SetEcho(false);  // millions of inputs: their log lines would cost more than the parsing
    engine::Application::SetHeadless(true);
    engine::Resources::SetRoot(std::filesystem::path(GAME_SOURCE_DIR) / "assets");
    const auto data = std::filesystem::temp_directory_path() / ("goldshot-fuzz-" + std::to_string(::getpid()));
    engine::Application::SetPersistentDataPath(data);
    engine::PlayerPrefs::Open(data / "prefs.sqlite");
    return true;
}

inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
