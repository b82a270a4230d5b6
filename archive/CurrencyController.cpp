/*
 * Holds the balance as twelve groups of three decimal digits, lowest group first, and adds and
 * subtracts on them by hand with carry and borrow. The groups are loaded from the store on first
 * use and written back as text by Store after a change. AddBalance and SubBalance change and store
 * but announce nothing; the Credit and Debit methods wrap them, raise onBalanceChanged afterwards
 * and, for a debit, first check that the amount fits.
 */
#include "archive/CurrencyController.h"

#include <optional>

#include "archive/LargeNumberController.h"
#include "archive/Saturating.h"
#include "engine/core/Log.h"
#include "engine/services/PlayerPrefs.h"
#include "framework/CPlayerPrefs.h"

using namespace engine;

const std::string CurrencyController::CURRENCIES[3] = {"silver", "speed", "ruby"};
const float CurrencyController::DEFAULT_CURRENCIES[3] = {5000, 0, 0};
ED_Void CurrencyController::onBalanceChanged;
ED_Void_F CurrencyController::onBallanceIncreased;

namespace {
// Empty means not read yet: Lis_SilverBalance fills it from the store, and ReloadFromStore empties
// it again.
std::optional<ScientificCountList> sBalance;
constexpr int kGroups = LargeNumberController::kGroupCount;
constexpr size_t kStoreTextRoom = kGroups * 4;  // twelve groups of up to three digits and a comma
// Kept for their room: the lobby credits every few seconds.
thread_local ScientificCountList tAmount;
thread_local std::string tStoreText;
const ScientificCountList& Largest() {
    static const ScientificCountList largest = LargeNumberController::MakeGroups(std::vector<int>(kGroups, 999));
    return largest;
}
}  // namespace

void CurrencyController::MakeRoom() {
    LargeNumberController::ToScientificCountForFloat(0, tAmount);
    tStoreText.reserve(kStoreTextRoom);
    engine::PlayerPrefs::KeepRoomForText(kStoreKey, kStoreTextRoom);
    Largest();
}

ScientificCountList& CurrencyController::Lis_SilverBalance() {
    if (!sBalance) {
        std::string text = CPlayerPrefs::GetString(kStoreKey, kDefaultBalance);
        ScientificCountList list = LargeNumberController::ToScientificCountForCache(text);
        if (list.size() != kGroups) {
            Log::Warning(Str("CurrencyController: \"", kStoreKey, "\" holds ", list.size(),
                             " groups instead of 12: \"", text, "\""));
            ScientificCountList fixed = LargeNumberController::MakeGroups();
            // Groups are kept by position: a stored text of two groups fills the lowest two and
            // leaves the others as MakeGroups made them, while groups past the end of the fixed
            // list are dropped.
            for (size_t i = 0; i < list.size() && i < fixed.size(); ++i) fixed[i].UnitNumber = list[i].UnitNumber;
            list = fixed;
        }
        sBalance = std::move(list);
    }
    return *sBalance;
}

void CurrencyController::ReloadFromStore() { sBalance.reset(); }

void CurrencyController::CreditBalance(int index, const ScientificCountList& dic_UnitValue) {
    AddBalance(index, dic_UnitValue);
    if (onBalanceChanged) onBalanceChanged();
}

void CurrencyController::CreditBalance(int index, float value) {
    // The shared buffer may be reused by a listener that credits again, because AddBalance has
    // finished reading it before the event is raised.
    ScientificCountList& amount = tAmount;
    LargeNumberController::ToScientificCountForFloat(value, amount);
    const ScientificCountList& largest = Largest();
    // A saturated amount would carry past 999d; the balance stops at the largest instead.
    if (value > 0 && LargeNumberController::CompareTheSize(amount, largest) == 0 && index == 0) {
        ScientificCountList& balance = Lis_SilverBalance();
        // The top group may already hold more than 999, so a balance above this limit is left
        // alone rather than lowered to it.
        if (LargeNumberController::CompareTheSize(balance, largest) < 0) balance = largest;
        Store();
        if (onBalanceChanged) onBalanceChanged();
        return;
    }
    CreditBalance(index, amount);
}

bool CurrencyController::DebitBalance(int index, const ScientificCountList& dic_UnitValue) {
    // The amount must be known to fit before SubBalance runs, because its last group has no higher
    // group to borrow from.
    if (LargeNumberController::CompareTheSize(Lis_SilverBalance(), dic_UnitValue) < 0) {
        Log::Info(Str("CurrencyController: debit of ", LargeNumberController::ToText(dic_UnitValue),
                      " refused, balance ", GetTextBalance(index)));
        return false;
    }
    SubBalance(index, dic_UnitValue);
    if (onBalanceChanged) onBalanceChanged();
    return true;
}

bool CurrencyController::DebitBalance(int index, float value) {
    return DebitBalance(index, LargeNumberController::ToScientificCountForFloat(value));
}

void CurrencyController::AddBalance(int index, const ScientificCountList& dic_UnitValue) {
    ScientificCountList& balance = Lis_SilverBalance();
    if (index >= 0 && index < 3 && CURRENCIES[index] == "silver") {
        // Crediting 500 to the groups 600,2 makes 1100 in the first group, which becomes 100 and
        // carries 1, so the result is 100,3. Groups missing from a shorter amount count as 0. One
        // carry is enough for groups up to 999, since 999 + 999 + 1 is below 2000.
        for (size_t i = 0; i < balance.size(); ++i) {
            int v = SaturatingAdd(balance[i].UnitNumber, i < dic_UnitValue.size() ? dic_UnitValue[i].UnitNumber : 0);
            // The carry lands on the next group before its own addition; "d" keeps any excess,
            // up to the largest int.
            if (v >= 1000 && i + 1 < balance.size()) {
                balance[i + 1].UnitNumber = SaturatingAdd(balance[i + 1].UnitNumber, 1);
                v -= 1000;
            }
            balance[i].UnitNumber = v;
        }
    }
    Store();
}

void CurrencyController::SubBalance(int index, const ScientificCountList& dic_UnitValue) {
    ScientificCountList& balance = Lis_SilverBalance();
    // Debiting 500 from 0,2 gives -500 in the first group, which borrows 1000 and leaves 500,1.
    // The borrow can travel: debiting 1 from 0,0,1 leaves 999 and puts -1 in the second group,
    // whose own step turns it into 999 and takes 1 from the third, giving 999,999,0.
    for (size_t i = 0; i < balance.size(); ++i) {
        int s = i < dic_UnitValue.size() ? dic_UnitValue[i].UnitNumber : 0;
        bool last = i + 1 == balance.size();
        if (s > 0) {
            int v = SaturatingAdd(balance[i].UnitNumber, -static_cast<long long>(s));
            if (v >= 0) balance[i].UnitNumber = v;
            else if (!last) {
                balance[i + 1].UnitNumber = SaturatingAdd(balance[i + 1].UnitNumber, -1);
                balance[i].UnitNumber = SaturatingAdd(v, 1000);
            }
        } else if (balance[i].UnitNumber < 0 && !last) {
            // A group left at -1 by the borrow from below passes the borrow on.
            balance[i + 1].UnitNumber = SaturatingAdd(balance[i + 1].UnitNumber, -1);
            balance[i].UnitNumber = SaturatingAdd(balance[i].UnitNumber, 1000);
        }
    }
    Store();
}

std::string CurrencyController::GetTextBalance(int index) { return LargeNumberController::ToText(Lis_SilverBalance()); }

void CurrencyController::Store() {
    LargeNumberController::ToCacheText(Lis_SilverBalance(), tStoreText);
    CPlayerPrefs::SetString(kStoreKey, tStoreText);
    CPlayerPrefs::Save();
}
