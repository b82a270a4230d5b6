/*
 * Recycles a small set of item views over a long list by giving each view a data index and moving
 * it as the content scrolls. A ListViewTranCount call runs layout, then creates views and group
 * titles, then ResetChildPositions, which numbers the views from 0 and lets WrapContent carry them
 * to the visible window. After that the scroll view's onValueChanged drives WrapContent. Distances
 * are measured from the scroll view's centre, converted from cached world corners into content
 * space, so the corners must be current before any wrap. Handlers on ED_UpdateItem should be added
 * before the count is set, because the first binding happens inside that call.
 */
#include "framework/ui/ListScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/JsonFields.h"

using namespace engine;

REGISTER_COMPONENT(ListScrollRect);

namespace {
// A view never moves more often than this in one wrap step (guards degenerate layouts).
constexpr int kMaxMovesPerStep = 10000;

// Rounds up for counts of zero or more: 7 items in 3 columns give (7 + 2) / 3 = 3 lines. A divisor
// of zero or less gives 0.
int CeilDiv(int a, int b) { return b > 0 ? (a + b - 1) / b : 0; }
Vector2 XY(Vector3 v) { return {v.x, v.y}; }
}  // namespace

// With both scroll flags set, or with no scroll view, the list is laid out vertically.
bool ListScrollRect::horizontalList() const {
    return mScrollRect && mScrollRect->horizontal && !mScrollRect->vertical;
}

void ListScrollRect::Awake() { TakeReferences(); }

// Can be called repeatedly: a scroll view set by the template is kept, and the parent search runs
// only when there is none. Awake calls it, and so do the entry points that may come before Awake.
void ListScrollRect::TakeReferences() {
    if (!mScrollRect) mScrollRect = gameObject().GetComponentInParent<ScrollRect>();
    mRectSelf = RectTransform::Of(gameObject());
    if (!mScrollRect) {
        Log::Error(Str("ListScrollRect on \"", gameObject().name, "\": no scroll view"));
        return;
    }
    mRectScrollRect = RectTransform::Of(mScrollRect->gameObject());
    // Compares against the view actually subscribed to, so repeated calls leave one handler, and a
    // changed scroll view loses the old handler before it gets the new one.
    if (mSubscribed.get() != mScrollRect.get()) {
        if (mSubscribed) mSubscribed->onValueChanged.RemoveHandle(mValueHandle);
        Ref<ListScrollRect> self(this);
        mValueHandle = mScrollRect->onValueChanged.Add([self](Vector2) {
            // Passing false means that scrolling re-binds only the views that change index.
            if (self) self->WrapContent(false);
        });
        mSubscribed = mScrollRect;
    }
}

void ListScrollRect::OnDestroy() {
    if (mSubscribed) mSubscribed->onValueChanged.RemoveHandle(mValueHandle);
}

Vector2 ListScrollRect::ViewportSize() {
    RectTransform* view = mScrollRect && mScrollRect->viewport ? mScrollRect->viewport.get() : mRectScrollRect.get();
    return view ? view->size() : Vector2{};
}

// Caches world-space corners in the order top left, top right, bottom left, bottom right, which
// differs from the order GetWorldCorners returns. CenterInContent relies on entries 0 and 3 being
// opposite corners.
void ListScrollRect::UpdateConners() {
    if (!mRectScrollRect) return;
    ScrollRectStartPos = mRectScrollRect->transform().position();
    auto c = mRectScrollRect->GetWorldCorners();  // bottom-left, top-left, top-right, bottom-right
    conners = {XY(c[1]), XY(c[2]), XY(c[0]), XY(c[3])};
}

// The midpoint of two opposite corners after conversion to content space. It changes as the
// content scrolls even though the cached corners do not.
Vector2 ListScrollRect::CenterInContent() {
    Transform& content = transform();
    Vector3 tl = content.InverseTransformPoint({conners[0].x, conners[0].y, ScrollRectStartPos.z});
    Vector3 br = content.InverseTransformPoint({conners[3].x, conners[3].y, ScrollRectStartPos.z});
    return XY((tl + br) * 0.5f);
}

// Turns a data index into a grid slot, skipping the empty slots that pad a group's last line. With
// 5 items per group in 3 columns, a group occupies 6 slots, so index 7 becomes 7 / 5 * 6 + 7 % 5 =
// 8.
int ListScrollRect::CellIndex(int d) const {
    if (mGroupItemNum < 1) return d;
    return d / mGroupItemNum * mGroupMaxItemNum + d % mGroupItemNum;
}

// C++ remainders keep the sign of the dividend, so negatives are shifted up: with 5 items, -1
// becomes 4 and 7 becomes 2.
int ListScrollRect::Wrapped(int d) const {
    if (mMaxNum <= 0) return d;
    int r = d % mMaxNum;
    return r < 0 ? r + mMaxNum : r;
}

Vector2 ListScrollRect::CellPosition(int d) const {
    float w = CellSize.x, h = CellSize.y;
    int s = CellIndex(d);
    bool groups = mGroupItemNum >= 1 && mGroupMaxItemNum > 0;
    int g = groups ? s / mGroupMaxItemNum : 0;
    if (horizontalList()) {
        float x = w * (s / columns + 0.5f) + (groups ? GroupSize.x * (g + 1) : 0);
        return {x, -h * (s % columns + 0.5f)};
    }
    float y = -h * (s / columns + 0.5f) - (groups ? GroupSize.y * (g + 1) : 0);
    return {w * (s % columns + 0.5f), y};
}

// Derives columns, view count, content size and start position from the viewport and mMaxNum. It
// must run before CreateItems and CreateGroups, which use its counts. False means that references
// are missing or the cell size is not positive, and callers then stop.
bool ListScrollRect::InitLayoutData() {
    if (!mRectScrollRect || !mRectSelf) return false;
    float w = CellSize.x, h = CellSize.y;
    if (w <= 0 || h <= 0) {
        Log::Error(Str("ListScrollRect on \"", gameObject().name, "\": CellSize must be positive"));
        return false;
    }
    UpdateConners();
    UpdatePagePos = Vector3{(conners[0].x + conners[3].x) * 0.5f, (conners[0].y + conners[3].y) * 0.5f,
                            ScrollRectStartPos.z};
    Vector2 view = mRectScrollRect->size();
    bool horizontal = horizontalList();
    // Spacing counts towards the fit: a 500 wide view with 100 wide cells and a 10 gap gives
    // floor(500 / 110) = 4 columns.
    if (isAdaptive)
        columns = horizontal ? static_cast<int>(std::floor(view.y / (h + Spacing.y)))
                             : static_cast<int>(std::floor(view.x / (w + Spacing.x)));
    columns = std::max(columns, 1);  // a viewport narrower than one cell still gets a column
    int lines = horizontal ? static_cast<int>(std::floor(view.x / w)) : static_cast<int>(std::floor(view.y / h));
    // Two lines beyond the whole ones that fit: a 600 high view of 100 high cells holds 6 lines,
    // so 8 lines of views exist. That leaves a spare line at either end to move before a gap
    // shows.
    mModelCount = columns * (lines + 2);

    float sx = Spacing.x, sy = Spacing.y;
    int n = std::max(mMaxNum, 0);
    Vector2 size;
    if (mGroupItemNum < 1) {
        // A run of lines has one gap fewer than it has lines, hence the single spacing subtracted
        // from each size.
        int rows = CeilDiv(n, columns);
        size = horizontal ? Vector2{(w + sx) * rows - sx, (h + sy) * columns - sy}
                          : Vector2{(w + sx) * columns - sx, (h + sy) * rows - sy + offsetMaxDown};
    } else {
        // Each group reserves the same number of lines, even a last group that is only partly
        // filled, so group offsets stay a plain multiplication.
        mOneGroupMaxRow = CeilDiv(mGroupItemNum, columns);
        mMaxGroupNum = CeilDiv(n, mGroupItemNum);
        mGroupMaxItemNum = columns * mOneGroupMaxRow;
        float lines = static_cast<float>(mOneGroupMaxRow * mMaxGroupNum);
        size = horizontal
                   ? Vector2{(GroupSize.x + sx) * mMaxGroupNum + (sx + w) * lines - sx, (h + sy) * columns - sy}
                   : Vector2{(w + sx) * columns - sx,
                             (GroupSize.y + sy) * mMaxGroupNum + (sy + h) * lines - sy + offsetMaxDown};
    }
    mRectSelf->SetSizeDelta(size);

    // Measured after the resize and before the move, since the centred position below is a
    // correction relative to where the content is now. With the content at y = 0, centre y = -300
    // and cells 100 high, the new y is -250, which puts the first cell's centre at -300.
    Vector2 center = CenterInContent();
    Vector2 pos = mRectSelf->anchoredPosition();
    if (!horizontal) {
        // Centred: the first cell's centre on the viewport's centre, wherever the content was.
        pos = isCenter ? Vector2{(view.x - size.x) / 2, pos.y + center.y + h / 2} : Vector2{(view.x - size.x) / 2, 0};
    } else {
        float vh = ViewportSize().y;
        pos = isCenter ? Vector2{pos.x + center.x - w / 2, -(vh - size.y) / 2} : Vector2{0, -(vh - size.y) / 2};
    }
    // A loop scrolls beyond the content's own edges, which the default Unrestricted type permits.
    if (isCenter && isLoop && mScrollRect) mScrollRect->movementType = setMovementType;
    mRectSelf->SetAnchoredPosition(pos);
    // Taken once the content is in its start position, as the baseline from which WrapContent
    // measures scrolling for ED_UpdatePage.
    mLayoutCenter = CenterInContent();
    return true;
}

// Replaces the whole pool: old views are destroyed, then the callback is asked for mModelCount new
// ones. A null result is skipped, so the pool can be smaller than mModelCount, while modelIndex
// still matches the number given to the callback.
void ListScrollRect::CreateItems() {
    if (!mFun_InstantiateItem || !mRectSelf) return;
    for (auto& m : mlis_ModelData)
        if (m.model) engine::Destroy(&m.model->gameObject());
    mlis_ModelData.clear();
    Vector2 size = mRectSelf->sizeDelta();
    for (int m = 0; m < mModelCount; ++m) {
        Transform* t = mFun_InstantiateItem(m, m);
        if (!t) {
            Log::Warning(Str("ListScrollRect on \"", gameObject().name, "\": the item callback gave no view for ", m));
            continue;
        }
        SceneObject& obj = t->gameObject();
        obj.name = std::to_string(m);
        t->SetParent(&transform(), true);
        t->SetLocalScale(Vector3::one());
        obj.SetActive(true);
        // Parks the new view far outside the content until Place gives it a cell.
        t->SetLocalPosition({-9999 - size.x / 2, -9999 - size.y / 2, 0});
        mlis_ModelData.push_back({m, RectTransform::Of(obj), m});
    }
}

// Builds one title per group; titles are not recycled like the item views.
void ListScrollRect::CreateGroups() {
    if (!mFun_InstantiateGroup || !mRectSelf) return;
    for (auto& g : mlis_GroupTitle)
        if (g) engine::Destroy(g.get());
    mlis_GroupTitle.clear();
    Vector2 size = mRectSelf->sizeDelta();
    bool horizontal = horizontalList();
    for (int g = 0; g < mMaxGroupNum; ++g) {
        Transform* t = mFun_InstantiateGroup(g);
        if (!t) continue;
        t->gameObject().name = "Group_" + std::to_string(g);
        t->SetParent(&transform(), true);
        t->SetLocalScale(Vector3::one());
        t->gameObject().SetActive(true);
        // Centres the title in the strip that CellPosition leaves free. With 2 lines of 100 and
        // titles of 40, title 1 is at -(240 + 20) = -260, spanning -240 to -280, and its first
        // cell begins at -280.
        Vector2 p = horizontal ? Vector2{g * (mOneGroupMaxRow * CellSize.x + GroupSize.x) + GroupSize.x / 2, -size.y / 2}
                               : Vector2{size.x / 2, -(g * (mOneGroupMaxRow * CellSize.y + GroupSize.y) + GroupSize.y / 2)};
        t->SetLocalPosition({p.x, p.y, 0});
        mlis_GroupTitle.emplace_back(&t->gameObject());
    }
}

void ListScrollRect::Place(ModelData& m) {
    if (!m.model) return;
    Vector2 p = CellPosition(m.dataIndex);
    m.model->transform().SetLocalPosition({p.x, p.y, 0});
}

// The one gate to ED_UpdateItem: handlers receive an index from 0 to mMaxNum - 1. A loop wraps the
// index into that range, and a plain list drops one outside it.
void ListScrollRect::CallEventUpdateItem(bool isUpdate, int modelIndex, int dataIndex) {
    if (!isUpdate || !ED_UpdateItem) return;
    if (isLoop) {
        if (mMaxNum <= 0) return;  // an empty loop has nothing to show
        dataIndex = Wrapped(dataIndex);
    } else if (dataIndex < 0 || dataIndex >= mMaxNum) {
        return;
    }
    ED_UpdateItem(modelIndex, dataIndex);
}

// Restarts the numbering at the first cells, re-binds, and then wraps to the current scroll
// position. The positions must be set first because WrapContent measures each view from where it
// stands.
void ListScrollRect::ResetChildPositions() {
    for (size_t i = 0; i < mlis_ModelData.size(); ++i) {
        ModelData& m = mlis_ModelData[i];
        m.dataIndex = static_cast<int>(i);
        CallEventUpdateItem(true, m.modelIndex, m.dataIndex);
        Place(m);
    }
    WrapContent(true);
}

// Moves every view lying more than half the pool's length from the viewport centre to the other
// side. With isUpdate set, views inside the window are bound again even if they did not move,
// which refreshes changed data.
void ListScrollRect::WrapContent(bool isUpdate) {
    if (mlis_ModelData.empty() || !mRectSelf || CellSize.x <= 0 || CellSize.y <= 0) return;
    Vector2 c = CenterInContent();
    bool horizontal = horizontalList();
    float cell = horizontal ? CellSize.x : CellSize.y;
    // Half the pool's length along the scroll axis: 8 views of 100 in one column give 400.
    float half = cell * static_cast<float>(mlis_ModelData.size()) / columns / 2;
    // Along the scroll axis, "ahead" is where higher data indexes lie: right, or down.
    float dir = horizontal ? 1.0f : -1.0f;
    auto offset = [&](const ModelData& m) {
        Vector3 p = m.model->transform().localPosition();
        return horizontal ? p.x - c.x : p.y - c.y;
    };
    for (ModelData& m : mlis_ModelData) {
        if (!m.model) continue;
        float d = offset(m);
        // Repeats because a jump can leave a view several pool lengths behind. With 5 views of 100
        // in one column and the centre at -400, the view at -50 is 350 behind, over the limit of
        // 250, so index 0 becomes 5 at -550.
        for (int moves = 0; moves < kMaxMovesPerStep; ++moves) {
            float ahead = d * dir;  // > half: past the window's far end, < -half: behind it
            int step = ahead < -half ? mModelCount : ahead > half ? -mModelCount : 0;
            if (step == 0) break;
            // Stepping by mModelCount keeps the index's remainder by mModelCount, so views
            // starting on different indexes below that count cannot land on the same one.
            int next = m.dataIndex + step;
            // At either end of a plain list the view stays put, though it is outside the window,
            // since no data exists for it on the other side.
            if (!isLoop && (next < 0 || next >= mMaxNum)) break;
            m.dataIndex = next;
            Place(m);
            CallEventUpdateItem(true, m.modelIndex, m.dataIndex);
            d = offset(m);
        }
        if (std::fabs(d) <= half) CallEventUpdateItem(isUpdate, m.modelIndex, m.dataIndex);
        // Hides surplus views when the list is shorter than the pool: 3 items with 8 views leave 5
        // inactive.
        bool shown = isLoop ? mMaxNum > 0 : m.dataIndex >= 0 && m.dataIndex < mMaxNum;
        if (m.model->gameObject().activeSelf() != shown) m.model->gameObject().SetActive(shown);
        if (isMagnify) {
            // Runs from 1 at the centre to 0 one cell away. With cells of 100, centerScale 1.2 and
            // a distance of 25, t is 0.75 and the scale 1.15.
            float t = std::clamp((cell - std::fabs(d)) / cell, 0.0f, 1.0f);
            m.model->transform().SetLocalScale(Vector3::one() * (1 + (centerScale - 1) * t));
            // Past 0.5 means closer than half a cell. The unwrapped index is remembered so the
            // event fires on a change, not on each scroll step, while the handler gets the wrapped
            // one.
            if (t > 0.5f && m.dataIndex != CenterDataIndex && ED_CenterItem) {
                CenterDataIndex = m.dataIndex;
                ED_CenterItem(m.modelIndex, Wrapped(m.dataIndex));
            }
        }
    }
    // Fires once the content has moved up more than 50 units from its laid-out position. The
    // delegate is cleared before the call, so a handler may install the next one without losing
    // it.
    if (ED_UpdatePage && mLayoutCenter.y - c.y > 50) {
        ED_Void page = ED_UpdatePage;
        ED_UpdatePage = nullptr;
        page();
    }
}

// Keeps the cached corners right when the scroll view itself moves; otherwise WrapContent would
// measure from the old centre.
void ListScrollRect::Update() {
    if (mRectScrollRect && !(mRectScrollRect->transform().position() == ScrollRectStartPos)) UpdateConners();
}

void ListScrollRect::ListViewTranCount(int count, ItemFun fun, int groupitemnum, GroupFun groupfun) {
    if (!mFun_InstantiateItem) TakeReferences();
    mMaxNum = count;
    mFun_InstantiateItem = std::move(fun);
    mGroupItemNum = groupitemnum;
    mFun_InstantiateGroup = std::move(groupfun);
    if (!InitLayoutData()) return;
    CreateItems();
    CreateGroups();
    ResetChildPositions();
}

// Reuses the existing item views for a new count and rebuilds only the titles. Layout runs again,
// so a list that is not centred returns to its start.
void ListScrollRect::ListViewTranCount(int count, Transform*) {
    mMaxNum = count;
    if (!InitLayoutData()) return;
    CreateGroups();
    ResetChildPositions();
}

// Prepares the views before any data is known. They stay parked and unbound until a count is set.
void ListScrollRect::InitViewTran(ItemFun fun) {
    TakeReferences();
    mMaxNum = 0;
    mFun_InstantiateItem = std::move(fun);
    if (!InitLayoutData()) return;
    CreateItems();
}

// A place in content space, not a scroll position. Without groups it is the cell's top-left
// corner: index 5 in 2 columns of 100 by 80 cells in a vertical list gives {100, -160}, while
// CellPosition gives the centre {150, -200}.
Vector2 ListScrollRect::GetAnchoredPositionByDataIndex(int d) const {
    float w = CellSize.x, h = CellSize.y;
    int s = CellIndex(d);
    bool groups = mGroupItemNum >= 1 && mGroupMaxItemNum > 0;
    int g = groups ? s / mGroupMaxItemNum : 0;
    if (horizontalList())
        return groups ? Vector2{w * (s / columns) + GroupSize.x * g, h * (1 - s % columns)}
                      : Vector2{w * (d / columns), -h * (d % columns)};
    return groups ? Vector2{w * (s % columns) + w / 2, -h * (s / columns) - GroupSize.y * g}
                  : Vector2{w * (d % columns), -h * (d / columns)};
}

// With a 500 wide viewport and 100 wide cells the offset is 200, so x = -130 gives k = round(-3.3)
// = -3 and snaps to -100. A plain list of 3 cells in one column limits k to -2, giving 0.
Vector2 ListScrollRect::GetAnchoredPositionByPos(Vector2 oldpos) {
    float w = CellSize.x;
    if (w <= 0) return oldpos;
    float offset = (ViewportSize().x - w) / 2;
    // The nearest cell rest position offset + w * k (k whole); a list that does not loop rests
    // on one of its cells (k from -(cells - 1) to 0).
    float k = std::round((oldpos.x - offset) / w);
    if (!isLoop && mMaxNum > 0) k = std::clamp(k, -static_cast<float>(CeilDiv(mMaxNum, std::max(columns, 1)) - 1), 0.0f);
    return {offset + w * k, oldpos.y};
}

// Uses the same rest positions as the snapping above: index 3 with those sizes gives 200 - 300 =
// -100. The index is not wrapped or clamped.
Vector2 ListScrollRect::GetCenteredPositionByDataIndex(int dataIndex) {
    const float w = CellSize.x;
    const float y = mRectSelf ? mRectSelf->anchoredPosition().y : 0.0f;
    return {(ViewportSize().x - w) / 2 - w * static_cast<float>(dataIndex / std::max(columns, 1)), y};
}

// Negating the item's position brings it to the content's anchor point along the scroll axis; the
// other axis is kept. A null item gives the current position.
Vector2 ListScrollRect::GetAnchoredPositionByItem(SceneObject* item) {
    Vector2 pos = mRectSelf ? mRectSelf->anchoredPosition() : Vector2{};
    if (!item) return pos;
    Vector3 local = item->transform().localPosition();
    if (horizontalList()) return {-local.x, pos.y};
    return {pos.x, -local.y};
}

// The position is set first so that the reset wraps the views to the new place.
void ListScrollRect::SetInitContentPos(Vector2 ve) {
    if (mRectSelf) mRectSelf->SetAnchoredPosition(ve);
    ResetChildPositions();
}

// Adopts the object's existing children as the pool. The old entries are dropped without
// destroying their objects, since those may be the very children collected next.
void ListScrollRect::SortBasedOnScrollMovement() {
    TakeReferences();
    mlis_ModelData.clear();
    for (auto& child : gameObject().children()) mlis_ModelData.push_back({0, RectTransform::Of(*child), 0});
    mMaxNum = 999;
    if (!InitLayoutData()) return;
    ResetChildPositions();
}

void ListScrollRect::Deserialize(const nlohmann::json& f, TemplateContext& ctx) {
    using namespace json_fields;
    Read(f, "columns", columns);
    Read(f, "CellSize", CellSize);
    Read(f, "Spacing", Spacing);
    Read(f, "GroupSize", GroupSize);
    Read(f, "mMaxNum", mMaxNum);
    Read(f, "isAdaptive", isAdaptive);
    Read(f, "isCenter", isCenter);
    Read(f, "isMagnify", isMagnify);
    Read(f, "isLoop", isLoop);
    Read(f, "offsetMaxDown", offsetMaxDown);
    Read(f, "mGroupItemNum", mGroupItemNum);
    Read(f, "centerSpeed", centerSpeed);
    Read(f, "centerScale", centerScale);
    Read(f, "minDistance", minDistance);
    Read(f, "scrollSensitive", scrollSensitive);
    ReadEnum(f, "setMovementType", kMovementTypeNames, setMovementType);
    // The reference is checked when the resolver calls back, in case this component has gone by
    // then.
    Ref<ListScrollRect> self(this);
    if (auto* p = Find(f, "mScrollRect"))
        ctx.Resolve(*p, [self](SceneObject* o) {
            if (self && o) self->mScrollRect = o->GetComponent<ScrollRect>();
        });
}
