// Achievement: the lobby's achievement pop-up, a dialog of the lobby panel's template. Each
// opening orders the list anew (AchievementItem::ListOrder); items claim their rewards.
#pragma once
#include "archive/screens/AchievementList.h"
#include "lobby/LobbyDialog.h"

class Achievement : public LobbyDialog {
    COMPONENT(Achievement)
public:
    void Awake() override;
    void Start() override;
    void OpenPlane();
    void OnClickClose();
    void UpdateList();
    const AchievementList& List() const { return mList; }

private:
    AchievementList mList;
    bool mStarted = false;
};
