/*
 * Checks a scroll list that shows many data items through a few reused cell views, and the
 * component that brings a cell to rest in the middle. Make() builds the scroll view and must run
 * first; ListViewTranCount then creates the views through Cells() and binds data to them. Each
 * binding is logged in `bound` as a pair of view index and data index, so the tests can see which
 * view was reused for which item. Scrolling is done by placing the content directly.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/ui/Canvas.h"
#include "engine/ui/ScrollRect.h"
#include "framework/ui/ListScrollRect.h"
#include "framework/ui/ListToCenter.h"
#include "support/EngineTest.h"

using namespace engine;

// A scroll view of the given size with a top-left anchored content carrying the list.
class WidgetList : public testing_support::EngineTest {
protected:
    SceneObject* scroll = nullptr;
    ScrollRect* sr = nullptr;
    ListScrollRect* list = nullptr;
    RectTransform* content = nullptr;
    // Keeps order and repeats, so a needless second binding shows up; BoundData() drops both.
    std::vector<std::pair<int, int>> bound;

    void Make(bool horizontal, Vector2 view, Vector2 cell) {
        SceneObject* canvas = SceneObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        scroll = SceneObject::Create("scroll", canvas);
        RectTransform::Of(scroll)->SetSizeDelta(view);
        sr = scroll->AddComponent<ScrollRect>();
        sr->horizontal = horizontal;
        sr->vertical = !horizontal;
        SceneObject* c = SceneObject::Create("content", scroll);
        content = RectTransform::Of(c);
        // With anchor and pivot at the top left, scrolling down makes the content's y grow and
        // scrolling right makes its x fall, while cells lie at negative y.
        content->SetAnchors({0, 1}, {0, 1});
        content->SetPivot({0, 1});
        content->SetAnchoredPosition({0, 0});
        sr->content = content;
        list = c->AddComponent<ListScrollRect>();
        list->CellSize = cell;
        // Subscribed before the list is filled, so the first bindings are logged as well.
        list->ED_UpdateItem += [this](int m, int d) { bound.emplace_back(m, d); };
        Frames(1);
    }
    // Reads CellSize when a cell is made, not when Cells() is called, and parents the cell to the
    // content, where the list positions it.
    ListScrollRect::ItemFun Cells() {
        return [this](int, int) {
            SceneObject* o = SceneObject::Create("cell", &content->gameObject());
            RectTransform::Of(o)->SetSizeDelta(list->CellSize);
            return &o->transform();
        };
    }
    std::vector<bool> Shown() {
        std::vector<bool> out;
        for (auto& m : list->mlis_ModelData) out.push_back(m.model->gameObject().activeSelf());
        return out;
    }
    std::set<int> BoundData() {
        std::set<int> out;
        for (auto& b : bound) out.insert(b.second);
        return out;
    }
    // Calls WrapContent itself, so the views are moved and rebound before it returns and no frame
    // is needed.
    void ScrollTo(Vector2 p) {
        content->SetAnchoredPosition(p);
        list->WrapContent(false);
    }
};

// A view 450 high with cells of 100 gets 6 views, even for 3 items; the spare ones exist but are
// inactive and are not bound.
TEST_F(WidgetList, VerticalSetUpMakesViewsAndHidesTheSpareOnes) {
    Make(false, {200, 450}, {100, 100});
    list->ListViewTranCount(3, Cells());
    EXPECT_EQ(list->mModelCount, 6);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, true, true, false, false, false}));
    EXPECT_EQ(BoundData(), (std::set<int>{0, 1, 2}));
    // The content is as long as its rows plus a fixed 70: 3 rows give 370, 10 rows give 1070.
    EXPECT_FLOAT_EQ(content->sizeDelta().y, 300 + 70);

    bound.clear();
    // Without a maker function the list goes on with the 6 views it has and switches the spare
    // ones on.
    list->ListViewTranCount(10);
    EXPECT_EQ(Shown(), std::vector<bool>(6, true));
    EXPECT_EQ(BoundData(), (std::set<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_FLOAT_EQ(content->sizeDelta().y, 1000 + 70);
}

TEST_F(WidgetList, ScrollingMovesTopViewsDownAndRebindsThemOnce) {
    Make(false, {200, 450}, {100, 100});
    list->ListViewTranCount(100, Cells());
    bound.clear();
    ScrollTo({0, 400});
    // The middle of the viewport is now at 400 + 225 = 625 down the content. Views 0 to 2, at 50,
    // 150 and 250, are more than 300 away and move down by six cells; view 3, at 350, is 275 away
    // and stays.
    EXPECT_EQ(bound, (std::vector<std::pair<int, int>>{{0, 6}, {1, 7}, {2, 8}}));
    // Item 6 has its centre at 6 * 100 + 50.
    EXPECT_FLOAT_EQ(list->mlis_ModelData[0].model->transform().localPosition().y, -650);
}

TEST_F(WidgetList, LoopListWrapsDataIndexesAndEmptyLoopBindsNothing) {
    Make(false, {200, 450}, {100, 100});
    list->isLoop = true;
    list->ListViewTranCount(0, Cells());
    EXPECT_TRUE(bound.empty());
    EXPECT_EQ(Shown(), std::vector<bool>(6, false));

    // The last view lies more than three cells below the centre: it wraps above the first.
    list->ListViewTranCount(5);
    // View 5 would lie at 550, which is 325 from the middle at 225. It moves up six cells to -50,
    // so its index is -1, and with 5 items that wraps to item 4.
    EXPECT_EQ(list->mlis_ModelData[5].dataIndex, -1);
    EXPECT_EQ(bound.back(), std::make_pair(5, 4));
    EXPECT_EQ(Shown(), std::vector<bool>(6, true));
}

TEST_F(WidgetList, GroupsPlaceCellsBelowTheirTitles) {
    Make(false, {200, 450}, {100, 100});
    list->columns = 2;
    list->GroupSize = {0, 40};
    list->ListViewTranCount(5, Cells(), 3, [this](int) {
        return &SceneObject::Create("title", &content->gameObject())->transform();
    });
    // Groups of 3 items in 2 columns: 2 rows each; item 3 starts the second group.
    EXPECT_EQ(list->mMaxGroupNum, 2);
    // Item 2 is in row 1 below one title, item 3 in row 2 below two. Each title pushes all later
    // cells down by 40.
    EXPECT_EQ(list->CellPosition(2), (Vector2{50, -150 - 40}));
    EXPECT_EQ(list->CellPosition(3), (Vector2{50, -250 - 80}));
    ASSERT_EQ(list->mlis_GroupTitle.size(), 2u);
    EXPECT_EQ(list->mlis_GroupTitle[1]->name, "Group_1");
    // Two rows, the first title, and half of its own height.
    EXPECT_FLOAT_EQ(list->mlis_GroupTitle[1]->transform().localPosition().y, -(200 + 40 + 20));
    // The second group has 2 items, which fill one row, but the length still counts two rows for
    // it.
    EXPECT_FLOAT_EQ(content->sizeDelta().y, 40 * 2 + 100 * 4 + 70);
}

// A width of 50 holds no whole cell of 100; zero columns would leave no way to place a cell.
TEST_F(WidgetList, AdaptiveColumnsNeverDropBelowOne) {
    Make(false, {50, 450}, {100, 100});
    list->isAdaptive = true;
    list->ListViewTranCount(4, Cells());
    EXPECT_EQ(list->columns, 1);
    EXPECT_EQ(list->mModelCount, 6);
}

TEST_F(WidgetList, MagnifiesTheCentreAndReportsEachNewCentreOnce) {
    Make(true, {300, 100}, {100, 100});
    list->isCenter = list->isMagnify = true;
    std::vector<std::pair<int, int>> centre;
    list->ED_CenterItem += [&](int m, int d) { centre.emplace_back(m, d); };
    list->ListViewTranCount(10, Cells());
    auto scale = [&](int m) { return list->mlis_ModelData[m].model->transform().localScale().x; };
    // The first cell's centre at 50 has to meet the viewport's middle at 150, so the content
    // shifts by 100.
    EXPECT_FLOAT_EQ(content->anchoredPosition().x, 100);
    EXPECT_NEAR(scale(0), 1.2f, 1e-4);
    EXPECT_NEAR(scale(1), 1.0f, 1e-4);
    // The middle now lies between cells 0 and 1, 50 from either. The scale falls evenly from 1.2
    // at the middle to 1.0 one cell away, so both get 1.1.
    ScrollTo({50, 0});
    EXPECT_NEAR(scale(0), 1.1f, 1e-4);
    EXPECT_NEAR(scale(1), 1.1f, 1e-4);
    ScrollTo({0, 0});
    // The repeated position must not report the same centre again.
    ScrollTo({0, 0});
    EXPECT_EQ(centre, (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}}));
}

TEST_F(WidgetList, ScrollingToACellRestsItInTheMiddle) {
    Make(true, {300, 100}, {100, 100});
    auto* snap = scroll->AddComponent<ListToCenter>();
    snap->sListScrollRect = list;
    list->isCenter = list->isMagnify = true;
    int centred = -1;
    list->ED_CenterItem += [&](int, int d) { centred = d; };
    list->ListViewTranCount(10, Cells());
    // Goes forward, back to the first and on to the last cell, so both directions and both ends
    // are covered. Cell 3 rests at 100 - 300 = -200.
    for (int index : {3, 0, 9}) {
        snap->SetTargetPos(index);
        Frames(120);
        EXPECT_FLOAT_EQ(content->anchoredPosition().x, 100 - 100.0f * index) << index;
        EXPECT_EQ(centred, index);
    }
}

TEST_F(WidgetList, UpdatePageFiresOncePastFiftyUnits) {
    Make(false, {200, 450}, {100, 100});
    list->ListViewTranCount(100, Cells());
    int pages = 0;
    list->ED_UpdatePage = [&] { ++pages; };
    // 40 units are too few to ask for a page, 60 are enough, and going on to 80 does not ask
    // again.
    ScrollTo({0, 40});
    EXPECT_EQ(pages, 0);
    ScrollTo({0, 60});
    ScrollTo({0, 80});
    EXPECT_EQ(pages, 1);
}

TEST_F(WidgetList, ReleaseWithoutVelocitySnapsToTheNearestCell) {
    Make(true, {300, 100}, {100, 100});
    auto* snap = scroll->AddComponent<ListToCenter>();
    snap->sListScrollRect = list;
    list->ListViewTranCount(10, Cells());
    // Rest positions: the viewport's middle on a cell, from the first (100) to the tenth (-800).
    const struct {
        // Releasing at -60 goes to -100, which is 40 away, not to 0, which is 60 away. Releases
        // beyond either end, such as 260 or -1500, come back to the first or last cell.
        float from, to;
    } cases[] = {{70, 100}, {-60, -100}, {-130, -100}, {-240, -200}, {260, 100}, {-1500, -800}};
    for (const auto& c : cases) {
        content->SetAnchoredPosition({c.from, 0});
        // Clears any speed left from the pass before, so that distance alone decides the target.
        sr->StopMovement();
        PointerEventData e;
        snap->OnEndDrag(e);
        Frames(120);
        EXPECT_FLOAT_EQ(content->anchoredPosition().x, c.to) << c.from;
        EXPECT_FALSE(snap->_centering);
    }
}
