// Silver arithmetic costs: float to thousand-groups, the display text, and one credit (which
// rebuilds the stored text and commits the store).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "archive/CurrencyController.h"
#include "archive/LargeNumberController.h"
#include "engine/services/PlayerPrefs.h"

namespace {

void BM_SilverFloatToGroups(benchmark::State& state) {
    float value = 123456789.0f;
    for (auto _ : state) {
        // DoNotOptimize keeps the compiler from dropping a call whose result is otherwise unused.
        benchmark::DoNotOptimize(LargeNumberController::ToScientificCountForFloat(value));
        value += 1.0f;
    }
}
BENCHMARK(BM_SilverFloatToGroups);

void BM_SilverDisplayText(benchmark::State& state) {
    // Built outside the loop, so only the conversion to text is timed.
    ScientificCountList groups = LargeNumberController::MakeGroups({5, 123, 45, 999});
    for (auto _ : state) benchmark::DoNotOptimize(LargeNumberController::ToText(groups));
}
BENCHMARK(BM_SilverDisplayText);

// Runs on a throwaway store. The reload after Open makes the controller start from this store's
// balance rather than one left in memory, and the store is closed before its directory is deleted.
// The benchmark library may call the function several times, and the deletion gives each call an
// empty store.
void BM_SilverCredit(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / "goldshot-bench-silver";
    std::filesystem::create_directories(dir);
    engine::PlayerPrefs::Open(dir / "prefs.sqlite");
    CurrencyController::ReloadFromStore();
    for (auto _ : state) CurrencyController::CreditBalance(0, 1500.0f);
    engine::PlayerPrefs::Close();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SilverCredit);

}  // namespace
