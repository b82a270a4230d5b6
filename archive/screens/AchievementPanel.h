// AchievementPanel: the main game's achievement list, a panel made anew each time the game
// scene opens it ("UI/Prefabs/AchievementPanel"); its close button raises ED_OnClickClose and
// the game scene closes it. The list is ordered once, when the panel starts.
#pragma once
#include <string>
#include <vector>

#include "archive/screens/AchievementList.h"
#include "framework/EventDelegates.h"
#include "framework/ui/EffectWidget.h"

class AchievementPanel : public EffectWidget {
    COMPONENT(AchievementPanel)
public:
    static constexpr const char* kPrefab = "UI/Prefabs/AchievementPanel";

    ED_Void ED_OnClickClose;
    const std::vector<AchievementTemplate*>& lis_AchievementTemplate() const { return mList.Rows(); }

    void SuperOnAwake() override;
    void SuperOnStart() override;
    void OnClickClose();

private:
    AchievementList mList;
    std::string tempItemKey;
};
