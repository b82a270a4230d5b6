/*
 * Checks the geometry of the UI: rects under anchors and pivots, row, column and grid groups, size
 * fitters, and the lines a text breaks into. The expected numbers are worked out by hand, on an
 * 800 x 600 screen where a canvas unit is a pixel unless a test scales it. Calling SetLayout or
 * Layout gives a result at once, while the tests of automatic layout change an input and run
 * frames. Two tests count instead of measuring: one the layout passes of a row, the other the heap
 * calls of a text.
 */
#include <gtest/gtest.h>

#include <functional>

#include "bench/support/AllocationCounter.h"
#include "engine/core/AddressSanitizer.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui_support.h"

using namespace engine;
using namespace ui_test;

class UiRectTransform : public testing_support::EngineTest {};

// Across, the anchors span the panel, so the size delta is added to its width: 400 - 20 = 380.
// Down, both anchors sit on the top edge, so the height is the delta itself, 30.
TEST_F(UiRectTransform, StretchedAnchorsFollowTheParentSize) {
    Canvas* canvas = MakeCanvas();
    auto* panel = MakeRect(&canvas->gameObject(), "Panel", {400, 300}, {400, 200});
    auto* bar = RectTransform::Of(SceneObject::Create("Bar", &panel->gameObject()));
    bar->SetAnchors({0, 1}, {1, 1});  // stretched along the top edge
    bar->SetPivot({0.5f, 1});
    bar->SetSizeDelta({-20, 30});
    bar->SetAnchoredPosition({0, -5});
    EXPECT_EQ(bar->rect().size(), Vector2(380, 30));
    auto c = bar->GetWorldCorners();
    EXPECT_FLOAT_EQ(c[1].x, 210);  // top-left: panel's left edge 200 + 10
    EXPECT_FLOAT_EQ(c[1].y, 395);  // panel's top 400 - 5

    // The panel grows around its centre to x 100 to 700. The bar follows without a frame: 600 - 20
    // = 580 wide, with its left edge at 100 + 10.
    panel->SetSizeDelta({600, 200});
    EXPECT_FLOAT_EQ(bar->rect().width, 580);
    EXPECT_FLOAT_EQ(bar->GetWorldCorners()[1].x, 110);
}

TEST_F(UiRectTransform, MovingTheTransformMovesTheAnchoredPosition) {
    Canvas* canvas = MakeCanvas();
    auto* rt = MakeRect(&canvas->gameObject(), "Box", {100, 100}, {50, 50});
    Vector3 lp = rt->transform().localPosition();
    rt->transform().SetLocalPosition(lp + Vector3{30, -10, 0});
    EXPECT_EQ(rt->anchoredPosition(), Vector2(130, 90));
    // The left edge stays at 105 while the right one goes from 155 to 165. The width becomes 60
    // and the pivot in the middle moves by half the change, from 130 to 135.
    rt->SetOffsetMax(rt->offsetMax() + Vector2{10, 0});  // right edge out by 10
    EXPECT_EQ(rt->sizeDelta(), Vector2(60, 50));
    EXPECT_EQ(rt->anchoredPosition(), Vector2(135, 90));
}

TEST_F(UiRectTransform, ScreenPointToLocalThroughOverlayCanvas) {
    Canvas* canvas = MakeCanvas();
    canvas->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = {400, 300};  // the 800 x 600 screen is twice as large
    // Applies the scale at once; the rects and points below are read without running a frame.
    canvas->Refresh();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.0f);
    EXPECT_EQ(canvas->rectTransform()->rect().size(), Vector2(400, 300));
    auto* rt = MakeRect(&canvas->gameObject(), "Box", {100, 50}, {40, 40});
    Vector2 local;
    // On screen the box is centred at 200, 100 and is 80 pixels wide, so it spans x 160 to 240 and
    // y 60 to 140. The point is 10 pixels from the centre each way, which is 5 canvas units.
    // Below, 170, 70 is inside, and 160, 50 lies under the bottom edge.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, {210, 110}, nullptr, local));
    EXPECT_NEAR(local.x, 5, 1e-4);
    EXPECT_NEAR(local.y, 5, 1e-4);
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(*rt, {170, 70}, nullptr));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*rt, {160, 50}, nullptr));
}

class UiLayout : public testing_support::EngineTest {
protected:
    RectTransform* group = nullptr;
    std::vector<RectTransform*> kids;
    // Call it once per test, since the children are appended to the list. They all start at the
    // same place, so any spread between them comes from the layout group.
    void Build(int n, Vector2 groupSize, Vector2 childSize) {
        Canvas* canvas = MakeCanvas();
        group = MakeRect(&canvas->gameObject(), "Group", {400, 300}, groupSize);
        // Changing the pivot can shift the group, which does not matter because TopLeft measures
        // from the group's own corner.
        group->SetPivot({0, 1});
        for (int i = 0; i < n; ++i) kids.push_back(MakeRect(&group->gameObject(), "Item", {0, 0}, childSize));
    }
    // A child's top-left corner relative to the group's top-left corner (y down).
    Vector2 TopLeft(int i) {
        // Corner 1 is the top-left one. World y points up, so the subtraction is turned round to
        // give distances downwards.
        auto c = kids[i]->GetWorldCorners()[1];
        auto g = group->GetWorldCorners()[1];
        return {c.x - g.x, g.y - c.y};
    }
};

TEST_F(UiLayout, HorizontalGroupPlacesChildrenWithPaddingAndSpacing) {
    Build(3, {400, 100}, {50, 40});
    auto* h = group->gameObject().AddComponent<HorizontalLayoutGroup>();
    h->padding = {10, 10, 5, 5};
    h->spacing = 20;
    // Turned off so that the children stay packed; otherwise the spare width of the row would be
    // shared out between them.
    h->childForceExpandWidth = false;
    h->childForceExpandHeight = false;
    h->SetLayout();
    // Each child starts 50 + 20 = 70 after the one before it: 10, 80, 150.
    EXPECT_EQ(TopLeft(0), Vector2(10, 5));
    EXPECT_EQ(TopLeft(1), Vector2(80, 5));
    EXPECT_EQ(TopLeft(2), Vector2(150, 5));

    h->childAlignment = TextAnchor::MiddleRight;  // the row ends at the right padding, centred down
    h->SetLayout();
    // The row is 3 * 50 + 2 * 20 = 190 wide and ends at 400 - 10 = 390, so it starts at 200 and
    // its last child at 340. Down, the padding leaves 90, and a 40 high child is centred at 5 +
    // (90 - 40) / 2 = 30.
    EXPECT_EQ(TopLeft(2), Vector2(340, 30));
    EXPECT_EQ(TopLeft(0), Vector2(200, 30));
}

TEST_F(UiLayout, VerticalGroupControllingSizesSharesTheSpace) {
    Build(2, {200, 300}, {50, 40});
    auto* v = group->gameObject().AddComponent<VerticalLayoutGroup>();
    v->spacing = 10;
    v->childControlWidth = v->childControlHeight = true;
    v->childForceExpandWidth = v->childForceExpandHeight = true;
    v->SetLayout();
    // The spacing comes off first: (300 - 10) / 2 = 145 for each child. The second then starts at
    // 145 + 10 = 155.
    EXPECT_EQ(kids[0]->rect().size(), Vector2(200, 145));
    EXPECT_EQ(TopLeft(1), Vector2(0, 155));
}

TEST_F(UiLayout, GridFillsRowsAndSkipsInactiveChildren) {
    Build(5, {330, 400}, {10, 10});
    kids[1]->gameObject().SetActive(false);
    auto* g = group->gameObject().AddComponent<GridLayoutGroup>();
    g->cellSize = {100, 50};
    g->spacing = {10, 5};
    g->SetLayout();  // 330 wide holds three 100-wide cells with 10 between
    EXPECT_EQ(kids[0]->rect().size(), Vector2(100, 50));
    // The inactive child takes no cell, so children 0, 2 and 3 fill the first row and child 4
    // starts the second, at 50 + 5 = 55 down.
    EXPECT_EQ(TopLeft(0), Vector2(0, 0));
    EXPECT_EQ(TopLeft(2), Vector2(110, 0));
    EXPECT_EQ(TopLeft(3), Vector2(220, 0));
    EXPECT_EQ(TopLeft(4), Vector2(0, 55));
    // Axis 1 is the height: two rows of 50 and one gap of 5.
    EXPECT_FLOAT_EQ(g->PreferredSize(1), 105);

    g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    g->constraintCount = 2;
    g->startCorner = GridLayoutGroup::Corner::UpperRight;
    g->SetLayout();
    // Two columns now fill from the right, but the block of 210 still sits at the group's left
    // edge. The first child is therefore at 110, not at the far right of the 330.
    EXPECT_EQ(TopLeft(0), Vector2(110, 0));
    EXPECT_EQ(TopLeft(2), Vector2(0, 0));
    EXPECT_EQ(TopLeft(4), Vector2(0, 55));
}

TEST_F(UiLayout, ContentSizeFitterGrowsWithTheGrid) {
    Build(7, {220, 10}, {10, 10});
    auto* g = group->gameObject().AddComponent<GridLayoutGroup>();
    g->cellSize = {100, 100};
    g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    auto* fit = group->gameObject().AddComponent<ContentSizeFitter>();
    fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    Frames(1);
    // The column count is left at its default. A height of 400 means four rows of 100, which for
    // seven children takes two columns.
    EXPECT_FLOAT_EQ(group->rect().height, 400);
}

// Canvases lay out again when anything layout reads changes, however it changed: a field set
// by hand or by a tween, a child moved or switched off, a measured text, the screen.
TEST_F(UiLayout, LayoutFollowsEveryChangeOfWhatItReads) {
    Build(3, {400, 100}, {50, 40});
    auto* h = group->gameObject().AddComponent<HorizontalLayoutGroup>();
    h->childForceExpandWidth = h->childForceExpandHeight = false;
    h->spacing = 10;
    Frames(2);
    ASSERT_EQ(TopLeft(1), Vector2(60, 0));
    // The cases build on each other, so their order matters: the spacing of 30 from the first one
    // is still in force when the wider child gives 70 + 30 = 100, and the padding of 4 then makes
    // it 104.
    struct Case {
        const char* what;
        std::function<void()> change;
        Vector2 second;  // where the second child ends up
    } cases[] = {
        {"the spacing field", [&] { h->spacing = 30; }, {80, 0}},
        {"the second child moved by hand", [&] { kids[1]->transform().Translate({5, 5, 0}); }, {80, 0}},
        {"the first child switched off", [&] { kids[0]->gameObject().SetActive(false); }, {0, 0}},
        {"the first child back, wider", [&] { kids[0]->gameObject().SetActive(true); kids[0]->SetSizeDelta({70, 40}); }, {100, 0}},
        {"the padding", [&] { h->padding.left = 4; }, {104, 0}},
    };
    for (const Case& c : cases) {
        c.change();
        Frames(1);
        EXPECT_EQ(TopLeft(1), c.second) << c.what;
    }

    // A text that a fitter measures: the box follows what it says.
    SceneObject* label = SceneObject::Create("Label", &group->gameObject());
    auto* text = label->AddComponent<Text>();
    text->fontSize = 20;
    text->horizontalOverflow = HorizontalWrapMode::Overflow;
    label->AddComponent<ContentSizeFitter>()->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    text->SetText("ab");
    Frames(1);
    const float narrow = RectTransform::Of(*label)->rect().width;
    text->SetText("abcdefgh");
    Frames(1);
    // Four times as many letters, compared with only twice the width, leaves room for letters of
    // unequal width. Doubling the font size below doubles the bound as well.
    EXPECT_GT(RectTransform::Of(*label)->rect().width, narrow * 2);
    text->fontSize = 40;
    Frames(1);
    EXPECT_GT(RectTransform::Of(*label)->rect().width, narrow * 4);
}

// A row that counts the canvas's layout passes over it.
class CountedRow : public HorizontalLayoutGroup {
public:
    int passes = 0;
    // Counts the call and then does the real layout, so the row behaves like a plain one.
    void SetLayout() override {
        ++passes;
        HorizontalLayoutGroup::SetLayout();
    }
};

// Whichever way a layout input changes (a setter, a switch, a field written by hand), the canvas
// lays out again; frames where nothing it reads changed lay out nothing, whatever else moves.
TEST_F(UiLayout, LaysOutAgainOnlyWhenWhatItReadsChanged) {
    Build(2, {400, 100}, {50, 40});
    auto* row = group->gameObject().AddComponent<CountedRow>();
    auto* element = kids[1]->gameObject().AddComponent<LayoutElement>();
    auto* label = SceneObject::Create("Label", &group->gameObject())->AddComponent<Text>();
    label->SetText("ab");
    // A child of the canvas beside the row, so changes to it reach the row only through the canvas
    // laying out again.
    RectTransform* other = MakeRect(group->gameObject().parent(), "Other", {100, 100}, {20, 20});
    auto* tint = other->gameObject().AddComponent<Image>();
    Frames(3);
    // Lets two frames pass uncounted for changes to settle, then requires three frames without a
    // pass. It also leaves the layout at rest for the next case.
    auto quiet = [&](const char* what) {
        Frames(2);  // a pass that moved something is followed by one more
        const int before = row->passes;
        Frames(3);
        EXPECT_EQ(row->passes, before) << what;
    };
    quiet("nothing changed");
    other->SetAnchoredPosition({140, 120});  // a place layout does not read
    other->SetSizeDelta({20, 20});           // the same size again
    tint->color = Color::red();
    quiet("only places and colours");
    SceneObject* elsewhere = SceneObject::Create("Elsewhere");
    SceneObject::Create("Child", elsewhere)->AddComponent<Image>();
    elsewhere->SetActive(false);
    quiet("objects made and switched outside the canvas");

    // These run in order on one scene. The anchors are put back before the pivot case, and what is
    // switched off is switched on again. GetChild(3) is "Late", after the two items and the label;
    // once it is first, GetChild(0) takes that same child out, to a parent outside the canvas.
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"anchorMin", [&] { other->SetAnchorMin({0.1f, 0}); }},
        {"anchorMax", [&] { other->SetAnchorMax({0.2f, 0}); }},
        {"anchors", [&] { other->SetAnchors({0, 0}, {0, 0}); }},
        {"pivot", [&] { other->SetPivot({0, 1}); }},
        {"sizeDelta", [&] { other->SetSizeDelta({30, 20}); }},
        {"offsetMin", [&] { other->SetOffsetMin(other->offsetMin() - Vector2(5, 0)); }},
        {"offsetMax", [&] { other->SetOffsetMax(other->offsetMax() + Vector2(0, 5)); }},
        {"size with the anchors", [&] { other->SetSizeWithCurrentAnchors(1, 44); }},
        {"an object switched off", [&] { other->gameObject().SetActive(false); }},
        {"and on", [&] { other->gameObject().SetActive(true); }},
        {"an element switched off", [&] { element->SetEnabled(false); }},
        {"an element's field", [&] { element->SetEnabled(true); element->preferredWidth = 80; }},
        {"the row's field", [&] { row->spacing = 12; }},
        {"a measured text", [&] { label->SetText("abc"); }},
        {"its size", [&] { label->fontSize = 30; }},
        {"a child moved", [&] { kids[0]->transform().Translate({3, 0, 0}); }},
        {"a child added", [&] { MakeRect(&group->gameObject(), "Late", {0, 0}, {10, 10}); }},
        {"a child put first", [&] { group->gameObject().GetChild(3)->transform().SetAsFirstSibling(); }},
        {"a component added below", [&] { kids[0]->gameObject().AddComponent<LayoutElement>()->preferredWidth = 90; }},
        {"a child taken out", [&] { group->gameObject().GetChild(0)->transform().SetParent(&elsewhere->transform()); }},
    };
    for (const Case& c : cases) {
        // The change must cause at least one pass in the very next frame, and quiet then checks
        // that the passes stop.
        const int before = row->passes;
        c.change();
        Frames(1);
        EXPECT_GT(row->passes, before) << c.what;
        quiet(c.what);
    }
}

class UiText : public testing_support::EngineTest {};

TEST_F(UiText, WrapsAlignsAndTruncates) {
    Canvas* canvas = MakeCanvas();
    auto* rt = MakeRect(&canvas->gameObject(), "Label", {400, 300}, {120, 50});
    auto* t = rt->gameObject().AddComponent<Text>();
    t->fontSize = 20;
    t->SetText("one two three four five six");
    t->alignment = TextAnchor::UpperCenter;
    t->verticalOverflow = VerticalWrapMode::Overflow;
    // The results are held as copies, so an earlier one stays as it was when the text is laid out
    // again with other settings.
    auto all = t->Layout();
    ASSERT_GE(all.lines.size(), 2u);
    for (auto& l : all.lines) {
        EXPECT_LE(l.width, 120.01f) << l.text;
        EXPECT_NEAR(l.x + l.width * 0.5f, 0, 0.01f) << "centred on the pivot";
    }
    // Baselines are measured with y up, so the first line has the larger one.
    EXPECT_GT(all.lines[0].baseline, all.lines[1].baseline);

    t->verticalOverflow = VerticalWrapMode::Truncate;
    auto cut = t->Layout();
    // The cast drops the fraction: only lines that fit whole into the height of 50 are kept.
    EXPECT_EQ(cut.lines.size(), static_cast<size_t>(50 / cut.lineHeight));

    t->resizeTextForBestFit = true;
    t->resizeTextMinSize = 6;
    t->resizeTextMaxSize = 30;
    auto fit = t->Layout();
    // Best fit searches from 6 to 30 and is not capped by the font size of 20. Ending below 20
    // shows that the text was too tall at that size.
    EXPECT_LT(fit.fontSize, 20);
    EXPECT_LE(fit.lines.size() * fit.lineHeight, 50.01f);
}

TEST_F(UiText, LongWordBreaksInsideAndNewlinesKeep) {
    Canvas* canvas = MakeCanvas();
    auto* t = MakeRect(&canvas->gameObject(), "Label", {400, 300}, {40, 500})->gameObject().AddComponent<Text>();
    t->SetText("abcdefghijklmnop\nx");
    auto l = t->Layout();
    // The word needs at least two lines in a width of 40, and the newline adds one for "x".
    // Joining the others again shows that no letter was lost and no hyphen put in.
    ASSERT_GE(l.lines.size(), 3u);
    EXPECT_EQ(l.lines.back().text, "x");
    std::string joined;
    for (size_t i = 0; i + 1 < l.lines.size(); ++i) joined += l.lines[i].text;
    EXPECT_EQ(joined, "abcdefghijklmnop");
}

// A kept label's first layout in play (a pooled pop-up's number, one line) makes no heap call
// once its font is loaded.
TEST_F(UiText, AKeptLabelsFirstOneLineLayoutMakesNoHeapCall) {
    Canvas* canvas = MakeCanvas();
    auto popup = [&] { return MakeRect(&canvas->gameObject(), "Popup", {400, 300}, {200, 40})->gameObject().AddComponent<Text>(); };
    // Laying out the same text in another label first leaves the font and its glyphs loaded, so
    // only the second label's own work is counted.
    Text* shown = popup();
    shown->SetText("+75.9k");
    shown->Layout();
    Text* t = popup();
    const alloc_count::Totals before = alloc_count::ThisThread();
    t->SetText("+75.9k");
    // Held by reference, since a copy of the lines would allocate. The count is taken before the
    // checks for the same reason, as they may use the heap too.
    const auto& laidOut = t->Layout();
    const long calls = alloc_count::ThisThread().allocations - before.allocations;
    ASSERT_EQ(laidOut.lines.size(), 1u);
    EXPECT_EQ(laidOut.lines[0].text, "+75.9k");
    // Only the count is skipped under AddressSanitizer; the text and the number of lines are
    // checked either way.
    if (!kAddressSanitizer) {
        EXPECT_EQ(calls, 0);
    }
}
