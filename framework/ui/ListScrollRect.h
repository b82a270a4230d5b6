// ListScrollRect: a list of any length over a scroll view that keeps only columns x (visible
// lines + 2) item views alive. As the content scrolls, a view leaving the window on one side
// moves to the other, takes a new data index and is re-bound through ED_UpdateItem.
// Sits on the scroll content (pivot and anchors at its top-left); the scroll view's
// horizontal flag (without vertical) makes a horizontal list.
//   list->ED_UpdateItem += [this](int model, int data) { Fill(model, data); };
//   list->ListViewTranCount(count, [this](int m, int d) { return MakeCell(); });
//   list->ListViewTranCount(newCount);            // after the data changed
#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/ScrollRect.h"
#include "framework/EventDelegates.h"

// Scroll movement types by name, as templates write them.
inline constexpr const char* kMovementTypeNames[] = {"Unrestricted", "Elastic", "Clamped"};

class ListScrollRect : public engine::Component {
    COMPONENT(ListScrollRect)
public:
    using Transform = engine::Transform;
    using Vector2 = engine::Vector2;
    using Vector3 = engine::Vector3;
    using ItemFun = ED_2Param_Return<int, int, Transform*>;
    using GroupFun = ED_1Param_Return<int, Transform*>;
    using EventUpdateItem = EventDelegate<int, int>;

    struct ModelData {
        int modelIndex = 0;
        engine::Ref<engine::RectTransform> model;
        int dataIndex = 0;
    };

    engine::Ref<engine::ScrollRect> mScrollRect;
    int columns = 1;
    Vector2 CellSize;
    Vector2 Spacing;
    Vector2 GroupSize;
    int mMaxNum = 0;
    bool isAdaptive = false;
    bool isCenter = false;
    bool isMagnify = false;
    bool isLoop = false;
    float offsetMaxDown = 70;
    int mGroupItemNum = 0;
    float centerSpeed = 9;  // kept with the list's settings; the list does not read it
    float centerScale = 1.2f;
    float minDistance = 1;      // kept with the list's settings
    float scrollSensitive = 0;  // kept with the list's settings
    engine::ScrollRect::MovementType setMovementType = engine::ScrollRect::MovementType::Unrestricted;
    engine::Ref<engine::RectTransform> mRectScrollRect;
    engine::Ref<engine::RectTransform> mRectSelf;
    Vector3 UpdatePagePos;
    int mMaxGroupNum = 0;
    int mOneGroupMaxRow = 0;
    int mGroupMaxItemNum = 0;
    int mModelCount = 0;
    ItemFun mFun_InstantiateItem;
    GroupFun mFun_InstantiateGroup;
    std::vector<ModelData> mlis_ModelData;
    std::vector<engine::Ref<engine::SceneObject>> mlis_GroupTitle;
    std::array<Vector2, 4> conners{};  // top left, top right, bottom left, bottom right (world)
    Vector3 ScrollRectStartPos;
    int CenterDataIndex = -999;
    ED_Void ED_UpdatePage;  // one-shot: cleared when it fires
    EventUpdateItem ED_CenterItem;
    EventUpdateItem ED_UpdateItem;

    void ListViewTranCount(int count, ItemFun fun, int groupitemnum = 0, GroupFun groupfun = {});
    void ListViewTranCount(int count, Transform* tran = nullptr);
    void InitViewTran(ItemFun fun);
    void UpdateShow() { ResetChildPositions(); }
    Vector2 GetAnchoredPositionByDataIndex(int dataIndex) const;
    // oldpos with x snapped to the nearest cell of a centred horizontal list.
    Vector2 GetAnchoredPositionByPos(Vector2 oldpos);
    // The content position that rests the cell of dataIndex in the middle of a horizontal list.
    Vector2 GetCenteredPositionByDataIndex(int dataIndex);
    Vector2 GetAnchoredPositionByItem(engine::SceneObject* item);
    void SetInitContentPos(Vector2 ve);
    void SortBasedOnScrollMovement();

    bool horizontalList() const;
    // A view's local position for a data index (top-left origin).
    Vector2 CellPosition(int dataIndex) const;
    void WrapContent(bool isUpdate);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void Deserialize(const nlohmann::json& fields, engine::TemplateContext& ctx) override;

private:
    void TakeReferences();
    bool InitLayoutData();
    void CreateItems();
    void CreateGroups();
    void ResetChildPositions();
    void CallEventUpdateItem(bool isUpdate, int modelIndex, int dataIndex);
    void UpdateConners();
    Vector2 ViewportSize();
    int CellIndex(int dataIndex) const;
    int Wrapped(int dataIndex) const;
    void Place(ModelData& m);
    Vector2 CenterInContent();
    engine::Ref<engine::ScrollRect> mSubscribed;
    engine::Event<Vector2>::Handle mValueHandle = 0;
    Vector2 mLayoutCenter;  // the viewport's centre in the content's space at layout time
};
