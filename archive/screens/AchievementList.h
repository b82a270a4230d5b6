// AchievementList: the list both achievement screens show (the lobby's pop-up Achievement and
// the main game's AchievementPanel): item views copied from a hidden AchievementItem template
// into a recycling list view, bound to the rows in list order (AchievementItem::ListOrder).
//   mList.Bind(template, listView);   // once
//   mList.UpdateList();                // re-orders the rows and refreshes the views
#pragma once
#include <map>
#include <vector>

#include "engine/core/Object.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine
class AchievementItem;
class AchievementTemplate;
class ListScrollRect;

class AchievementList {
public:
    // Hides the template and makes the list view build its views from it.
    void Bind(engine::SceneObject* model, ListScrollRect* listView);
    void UpdateList();

    engine::Transform* InstantiateItem(int modelIndex, int dataIndex);
    void UpdateItemInfo(int modelIndex, int dataIndex);

    const std::vector<AchievementTemplate*>& Rows() const { return lis_AchievementTemplate; }
    ListScrollRect* ListView() const { return mListView.get(); }

private:
    engine::Ref<engine::SceneObject> Model_AchievementItem;
    engine::Ref<ListScrollRect> mListView;
    std::map<int, engine::Ref<AchievementItem>> mDic_AchievementItem;
    std::vector<AchievementTemplate*> lis_AchievementTemplate;
    bool mBuilt = false;
};
