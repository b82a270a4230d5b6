// The player's silver balance: twelve thousand-groups stored under "silver" as group text.
// Credits carry and debits borrow between groups; every change is stored, flushed and
// announced through onBalanceChanged. Only currency index 0 ("silver") has a balance.
#pragma once
#include <string>

#include "archive/ScientificCount.h"
#include "framework/EventDelegates.h"

class CurrencyController {
public:
    static const std::string CURRENCIES[3];
    static const float DEFAULT_CURRENCIES[3];
    static constexpr const char* kStoreKey = "silver";
    static constexpr const char* kDefaultBalance = "0,2,0,0,0,0,0,0,0,0,0,0";

    // The live balance, read from the store on first use. Code that replaces it follows
    // with a debit of 0, which stores it and raises the event.
    static ScientificCountList& Lis_SilverBalance();

    static ED_Void onBalanceChanged;
    static ED_Void_F onBallanceIncreased;  // declared for listeners; nothing raises it

    static void CreditBalance(int index, const ScientificCountList& dic_UnitValue);
    // A float past the twelve groups saturates the balance at 999 in every group.
    static void CreditBalance(int index, float value);
    // Refuses (false, balance unchanged, no event) when the amount is above the balance.
    static bool DebitBalance(int index, const ScientificCountList& dic_UnitValue);
    static bool DebitBalance(int index, float value);
    static void AddBalance(int index, const ScientificCountList& dic_UnitValue);
    static void SubBalance(int index, const ScientificCountList& dic_UnitValue);
    static std::string GetTextBalance(int index);

    // Forgets the balance in memory; the next use reads the store again (a new run, or a
    // store that was just wiped, so nothing stale is written back over it).
    static void ReloadFromStore();
    // Makes the room a credit and its stored text use, so the first credit in play allocates nothing.
    static void MakeRoom();

private:
    static void Store();
};
