/*
 * Measures UI children and places them in rows, columns or grids, handling both dimensions with
 * the same code through an axis index, 0 for width and 1 for height. PreferredSize reports what a
 * group wants and, in rows and columns, can recurse through ChildPreferred into nested groups;
 * SetLayout works out positions from the group's top-left corner and writes them with
 * SetChildAlongAxis. ContentSizeFitter uses the same measurements to size its own rect. The
 * AddLayoutKey methods list the fields that layout depends on, so a new field that affects layout
 * has to be added there too.
 */
#include "engine/ui/LayoutGroup.h"

#include <cmath>

#include "engine/core/Resources.h"
#include "engine/ui/JsonFields.h"
#include "engine/ui/UiTree.h"

namespace engine {

REGISTER_COMPONENT(LayoutElement);
REGISTER_COMPONENT(HorizontalLayoutGroup);
REGISTER_COMPONENT(VerticalLayoutGroup);
REGISTER_COMPONENT(GridLayoutGroup);
REGISTER_COMPONENT(ContentSizeFitter);

namespace {
float& At(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float At(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }

}  // namespace

// Refills the group's own vector on each call, so a reference from an earlier call sees the new
// contents. A nested group has its own vector, which lets ChildPreferred recurse while the caller
// walks this one. A disabled LayoutElement does not take its child out.
std::vector<RectTransform*>& LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*>& out = mLayoutChildren;
    out.clear();
    for (auto& ch : gameObject().children()) {
        if (!ch->activeSelf()) continue;
        if (auto* le = ch->GetComponent<LayoutElement>(); le && le->enabled() && le->ignoreLayout) continue;
        // Of adds a RectTransform to a child that lacks one, so the list holds something to place
        // for it.
        out.push_back(RectTransform::Of(*ch));
    }
    return out;
}

float LayoutGroup::AlignmentOnAxis(int axis) const {
    int a = static_cast<int>(childAlignment);
    return (axis == 0 ? a % 3 : a / 3) * 0.5f;
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
    // With both anchors on one point the parent's size drops out, so sizeDelta is the child's size
    // and anchoredPosition is measured from the parent's top-left corner.
    child.SetAnchors({0, 1}, {0, 1});
    Vector2 sd = child.sizeDelta();
    At(sd, axis) = size;
    child.SetSizeDelta(sd);
    Vector2 ap = child.anchoredPosition();
    Vector2 pv = child.pivot();
    // Turns the near edge into the pivot's position. At pos 10 with pivot 0.5, a width of 100
    // gives x = 60, while a height of 40 gives y = -30, since y grows upwards and pos counts down
    // from the top.
    At(ap, axis) = axis == 0 ? pos + size * pv.x : -pos - size * (1.0f - pv.y);
    child.SetAnchoredPosition(ap);
}

// The first source that applies wins: an enabled LayoutElement with a size set, then a nested
// group, then a text, then the present rect. A preferred size of 0 counts as set; a negative one
// falls through to the next source.
float LayoutGroup::ChildPreferred(RectTransform& child, int axis) {
    if (auto* le = child.gameObject().GetComponent<LayoutElement>(); le && le->enabled()) {
        float p = axis == 0 ? le->preferredWidth : le->preferredHeight;
        if (p >= 0) return p;
    }
    if (auto* g = child.gameObject().GetComponent<LayoutGroup>(); g && g->enabled()) return g->PreferredSize(axis);
    if (auto* t = child.gameObject().GetComponent<Text>(); t && t->enabled())
        return axis == 0 ? t->preferredWidth() : t->preferredHeight();
    return At(child.rect().size(), axis);
}

void LayoutGroup::Deserialize(const nlohmann::json& f, TemplateContext&) {
    using namespace json_fields;
    Vector4 p;
    if (Find(f, "padding")) {
        Read(f, "padding", p);  // left, right, top, bottom
        padding = {p.x, p.y, p.z, p.w};
    }
    ReadEnum(f, "childAlignment", kTextAnchorNames, childAlignment);
}

// Sizes and gaps add up along the main axis, while across it the largest child decides. Widths 50
// and 30 with spacing 10 and horizontal padding of 10 in total make 100 in a horizontal group and
// 60 in a vertical one.
float HorizontalOrVerticalLayoutGroup::PreferredSize(int axis) {
    const auto& kids = LayoutChildren();
    int main = dynamic_cast<HorizontalLayoutGroup*>(this) ? 0 : 1;
    float total = axis == 0 ? padding.horizontal() : padding.vertical();
    float most = 0, sum = 0;
    for (auto* k : kids) {
        float s = ChildPreferred(*k, axis);
        sum += s;
        most = std::max(most, s);
    }
    // The max keeps an empty group from subtracting a gap, leaving just its padding.
    if (axis == main) return total + sum + spacing * std::max(0, static_cast<int>(kids.size()) - 1);
    return total + most;
}

// Measures the children along the main axis, shares out spare room as equal additions to their
// cells, then places them one after another. `main` is 0 for a row and 1 for a column.
void HorizontalOrVerticalLayoutGroup::Arrange(int main) {
    std::vector<RectTransform*>& kids = LayoutChildren();
    // Reversing in place is fine because LayoutChildren rebuilds the list on its next call.
    if (reverseArrangement) std::reverse(kids.begin(), kids.end());
    // Must come before the sums below: size() - 1 would wrap around on an empty list, and the
    // spare room is divided by the count.
    if (kids.empty()) return;
    int cross = 1 - main;
    Vector2 size = RectTransform::Of(gameObject())->rect().size();
    bool controlMain = main == 0 ? childControlWidth : childControlHeight;
    bool controlCross = main == 0 ? childControlHeight : childControlWidth;
    bool expandMain = main == 0 ? childForceExpandWidth : childForceExpandHeight;
    bool expandCross = main == 0 ? childForceExpandHeight : childForceExpandWidth;
    float padMainStart = main == 0 ? padding.left : padding.top;
    float padCrossStart = main == 0 ? padding.top : padding.left;
    float availMain = At(size, main) - (main == 0 ? padding.horizontal() : padding.vertical());
    float availCross = At(size, cross) - (main == 0 ? padding.vertical() : padding.horizontal());

    std::vector<float>& childSize = mChildSizes;
    childSize.resize(kids.size());
    float used = spacing * static_cast<float>(kids.size() - 1);
    for (size_t i = 0; i < kids.size(); ++i) {
        childSize[i] = controlMain ? ChildPreferred(*kids[i], main) : At(kids[i]->rect().size(), main);
        used += childSize[i];
    }
    // With 200 available and two children of 50 at spacing 10, used is 110, so each cell gains 45
    // and becomes 95 long.
    float extra = expandMain && availMain > used ? (availMain - used) / static_cast<float>(kids.size()) : 0.0f;
    float total = used + extra * static_cast<float>(kids.size());
    float pos = padMainStart + (availMain - total) * (main == 0 ? AlignmentOnAxis(0) : AlignmentOnAxis(1));
    // Children that overflow start at the padding; otherwise centre or end alignment would turn
    // the negative slack into a start before it.
    if (total > availMain) pos = padMainStart;
    for (size_t i = 0; i < kids.size(); ++i) {
        float cellSize = childSize[i] + extra;
        float s = controlMain ? cellSize : childSize[i];
        // A child that keeps its own size sits in its cell by the alignment.
        float inCell = (cellSize - s) * (main == 0 ? AlignmentOnAxis(0) : AlignmentOnAxis(1));
        SetChildAlongAxis(*kids[i], main, pos + inCell, s);
        pos += cellSize + spacing;

        // Measured after the main axis is set, so a child whose cross size depends on its main
        // size is asked with the new one in place. Force expand across the group has an effect
        // only when the group also controls that size.
        float cs = controlCross ? (expandCross ? availCross : ChildPreferred(*kids[i], cross))
                                : At(kids[i]->rect().size(), cross);
        // Overflow is not pinned here: a centred child larger than the room sticks out equally on
        // both sides.
        float crossPos = padCrossStart + (availCross - cs) * AlignmentOnAxis(cross);
        SetChildAlongAxis(*kids[i], cross, crossPos, cs);
    }
}

void HorizontalOrVerticalLayoutGroup::Deserialize(const nlohmann::json& f, TemplateContext& ctx) {
    using namespace json_fields;
    LayoutGroup::Deserialize(f, ctx);
    Read(f, "spacing", spacing);
    Read(f, "childControlWidth", childControlWidth);
    Read(f, "childControlHeight", childControlHeight);
    Read(f, "childForceExpandWidth", childForceExpandWidth);
    Read(f, "childForceExpandHeight", childForceExpandHeight);
    Read(f, "reverseArrangement", reverseArrangement);
}

// Gives the columns in x and the rows in y. A fixed count is raised to at least 1, so the division
// is defined, and the other count is rounded up: 7 children in 3 columns need (7 + 2) / 3 = 3
// rows. A flexible grid ignores n and counts the cells that fit the present rect.
void GridLayoutGroup::CellCounts(int n, int& x, int& y) {
    Vector2 size = RectTransform::Of(gameObject())->rect().size();
    if (constraint == Constraint::FixedColumnCount) {
        x = std::max(1, constraintCount);
        y = (n + x - 1) / x;
    } else if (constraint == Constraint::FixedRowCount) {
        y = std::max(1, constraintCount);
        x = (n + y - 1) / y;
    } else {
        // Cells have one gap fewer than their number, so one spacing is added before dividing by
        // cell plus spacing. Width 320 with cells of 100 and spacing 10 gives 330 / 110 = 3; the
        // small addition keeps rounding from turning such an exact fit into 2.
        x = std::max(1, static_cast<int>(std::floor((size.x - padding.horizontal() + spacing.x + 0.001f) / (cellSize.x + spacing.x))));
        y = std::max(1, static_cast<int>(std::floor((size.y - padding.vertical() + spacing.y + 0.001f) / (cellSize.y + spacing.y))));
    }
}

void GridLayoutGroup::SetLayout() {
    auto& kids = LayoutChildren();
    int n = static_cast<int>(kids.size());
    // An empty grid must stop here, since std::clamp below needs an upper bound of at least 1.
    if (n == 0) return;
    int cx, cy;
    CellCounts(n, cx, cy);
    // perMain is how many children go along the start axis before wrapping; ax and ay are the
    // columns and rows of the block to align. Two children where four columns and three rows fit
    // form a 2 by 1 block, so they are aligned as a pair and not as part of the full grid.
    int perMain, ax, ay;
    if (startAxis == Axis::Horizontal) {
        perMain = std::max(1, cx);
        ax = std::clamp(cx, 1, n);
        ay = std::clamp(cy, 1, (n + perMain - 1) / perMain);
    } else {
        perMain = std::max(1, cy);
        ay = std::clamp(cy, 1, n);
        ax = std::clamp(cx, 1, (n + perMain - 1) / perMain);
    }
    if (constraint != Constraint::Flexible) {  // a fixed count decides the other axis alone
        if (startAxis == Axis::Horizontal) ay = (n + perMain - 1) / perMain;
        else ax = (n + perMain - 1) / perMain;
    }
    Vector2 size = RectTransform::Of(gameObject())->rect().size();
    Vector2 need{ax * cellSize.x + (ax - 1) * spacing.x, ay * cellSize.y + (ay - 1) * spacing.y};
    // The room left after block and padding is shared by the alignment: none, half or all of it
    // goes before the block.
    float startX = padding.left + (size.x - need.x - padding.horizontal()) * AlignmentOnAxis(0);
    float startY = padding.top + (size.y - need.y - padding.vertical()) * AlignmentOnAxis(1);
    int corner = static_cast<int>(startCorner);
    for (int i = 0; i < n; ++i) {
        // With a horizontal start axis and perMain 3, child 4 lands in column 1, row 1, counting
        // from 0.
        int px = startAxis == Axis::Horizontal ? i % perMain : i / perMain;
        int py = startAxis == Axis::Horizontal ? i / perMain : i % perMain;
        // Corner values 1 and 3 are on the right, 2 and 3 at the bottom. The index is mirrored
        // within the block: with ax 3, column 0 becomes column 2.
        if (corner % 2 == 1) px = ax - 1 - px;
        if (corner / 2 == 1) py = ay - 1 - py;
        SetChildAlongAxis(*kids[i], 0, startX + (cellSize.x + spacing.x) * px, cellSize.x);
        SetChildAlongAxis(*kids[i], 1, startY + (cellSize.y + spacing.y) * py, cellSize.y);
    }
}

// A flexible grid's answer depends on its present rect: with room for 3 columns and a horizontal
// start axis, 7 children need 3 rows, which for cells 100 high and spacing 10 is 320 plus padding.
float GridLayoutGroup::PreferredSize(int axis) {
    int n = static_cast<int>(LayoutChildren().size());
    int cx, cy;
    // Counting at least one child makes an empty grid with a fixed count still ask for one row or
    // column of cells.
    CellCounts(std::max(n, 1), cx, cy);
    if (constraint == Constraint::Flexible) {
        // Flexible grids fill the width first (or the height for a vertical start axis).
        if (startAxis == Axis::Horizontal) cy = (n + cx - 1) / std::max(cx, 1);
        else cx = (n + cy - 1) / std::max(cy, 1);
    }
    int count = axis == 0 ? cx : cy;
    float cell = axis == 0 ? cellSize.x : cellSize.y, sp = axis == 0 ? spacing.x : spacing.y;
    float pad = axis == 0 ? padding.horizontal() : padding.vertical();
    return pad + (count > 0 ? count * cell + (count - 1) * sp : 0.0f);
}

void GridLayoutGroup::Deserialize(const nlohmann::json& f, TemplateContext& ctx) {
    using namespace json_fields;
    LayoutGroup::Deserialize(f, ctx);
    Read(f, "cellSize", cellSize);
    Read(f, "spacing", spacing);
    // ReadEnum turns the index of a name into the enum value, so these lists must keep the order
    // of the enum declarations.
    static const char* const corners[] = {"UpperLeft", "UpperRight", "LowerLeft", "LowerRight"};
    ReadEnum(f, "startCorner", corners, startCorner);
    static const char* const axes[] = {"Horizontal", "Vertical"};
    ReadEnum(f, "startAxis", axes, startAxis);
    static const char* const cons[] = {"Flexible", "FixedColumnCount", "FixedRowCount"};
    ReadEnum(f, "constraint", cons, constraint);
    Read(f, "constraintCount", constraintCount);
}

void LayoutElement::Deserialize(const nlohmann::json& f, TemplateContext&) {
    using namespace json_fields;
    Read(f, "ignoreLayout", ignoreLayout);
    Read(f, "preferredWidth", preferredWidth);
    Read(f, "preferredHeight", preferredHeight);
}

// Width is fitted before height, so a height that depends on the width, as in a flexible grid, is
// measured against the new one. An enabled layout group takes precedence over a text; with
// neither, the size stays as it is.
void ContentSizeFitter::SetLayoutSize() {
    RectTransform* rt = RectTransform::Of(gameObject());
    for (int axis = 0; axis < 2; ++axis) {
        if ((axis == 0 ? horizontalFit : verticalFit) != FitMode::PreferredSize) continue;
        float want = 0;
        if (auto* g = gameObject().GetComponent<LayoutGroup>(); g && g->enabled()) want = g->PreferredSize(axis);
        else if (auto* t = gameObject().GetComponent<Text>()) want = axis == 0 ? t->preferredWidth() : t->preferredHeight();
        else continue;
        rt->SetSizeWithCurrentAnchors(axis, want);
    }
}

void ContentSizeFitter::Deserialize(const nlohmann::json& f, TemplateContext&) {
    using namespace json_fields;
    static const char* const modes[] = {"Unconstrained", "PreferredSize"};
    ReadEnum(f, "horizontalFit", modes, horizontalFit);
    ReadEnum(f, "verticalFit", modes, verticalFit);
}

}  // namespace engine

namespace engine {

// The enabled state belongs in the key because ChildPreferred passes over a disabled group, which
// changes the parent's layout as well.
void LayoutGroup::AddLayoutKey(LayoutKey& key) const {
    key.Add(enabled());
    for (float p : {padding.left, padding.right, padding.top, padding.bottom}) key.Add(p);
    key.Add(static_cast<int>(childAlignment));
}

void HorizontalOrVerticalLayoutGroup::AddLayoutKey(LayoutKey& key) const {
    LayoutGroup::AddLayoutKey(key);
    key.Add(spacing);
    for (bool b : {childControlWidth, childControlHeight, childForceExpandWidth, childForceExpandHeight, reverseArrangement})
        key.Add(b);
}

void GridLayoutGroup::AddLayoutKey(LayoutKey& key) const {
    LayoutGroup::AddLayoutKey(key);
    for (float f : {cellSize.x, cellSize.y, spacing.x, spacing.y}) key.Add(f);
    for (int i : {static_cast<int>(startCorner), static_cast<int>(startAxis), static_cast<int>(constraint), constraintCount})
        key.Add(i);
}

// Disabling the element alters layout even if its fields stay the same, since both LayoutChildren
// and ChildPreferred then ignore it.
void LayoutElement::AddLayoutKey(LayoutKey& key) const {
    key.Add(enabled());
    key.Add(ignoreLayout);
    key.Add(preferredWidth);
    key.Add(preferredHeight);
}

void ContentSizeFitter::AddLayoutKey(LayoutKey& key) const {
    key.Add(enabled());
    key.Add(static_cast<int>(horizontalFit));
    key.Add(static_cast<int>(verticalFit));
}

}  // namespace engine
