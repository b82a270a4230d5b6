// GunCell: a cell of the gun list as the list sees it: the gun it shows and the tap that picks
// it. The gun shop cell (CommodityItem, one of the economy's screens, a floor up) is the one the
// list's template carries.
#pragma once
#include "engine/core/Component.h"
#include "framework/EventDelegates.h"

class SkinTemplate;

class GunCell : public engine::Component {
public:
    // Raised with the gun key when an owned gun is tapped or a purchase succeeds.
    ED_Void_S ED_OnClickSelect;

    SkinTemplate* GetSkinData() const { return mSkinData; }
    virtual void SetSkinData(SkinTemplate* data) = 0;

protected:
    SkinTemplate* mSkinData = nullptr;  // table rows live as long as their table
};
