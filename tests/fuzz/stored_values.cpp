// Stored values: whatever text a key holds (a hand-edited or damaged store) reads as a whole
// number, a number, a silver balance, a price or a JSON store without a fault.
#include "FuzzSupport.h"
#include "archive/CurrencyController.h"
#include "archive/LargeNumberController.h"
#include "framework/CPlayerPrefs.h"
#include "framework/QelPlayerPrefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = fuzz::StartEngine();
    (void)ready;
    const std::string text(fuzz::Text(data, size));
    engine::PlayerPrefs::SetString("fuzz", text);
    (void)CPlayerPrefs::GetLong("fuzz", 3);
    (void)CPlayerPrefs::GetFloat("fuzz", 3);
    (void)CPlayerPrefs::GetDouble("fuzz", 3);
    (void)CPlayerPrefs::StringToDouble(text);
    (void)LargeNumberController::ToText(LargeNumberController::ToScientificCountForCache(text));
    (void)LargeNumberController::AnalysisPowerForString(text);
    engine::PlayerPrefs::SetString(CurrencyController::kStoreKey, text);
    CurrencyController::ReloadFromStore();
    (void)CurrencyController::GetTextBalance(0);
    QelPlayerPrefs::Serialize(text);
    (void)QelPlayerPrefs::ToJson();
    return 0;
}
