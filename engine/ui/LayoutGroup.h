// Layout groups place their active children; a ContentSizeFitter sizes its own rect to what its
// layout group or text wants; a LayoutElement gives a child its preferred size or takes it out of
// layout. Canvases apply all of them every frame (fitters, then groups); SetLayout() does one
// group now.
// Children are anchored to the group's top-left corner, as engines do.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
};

class LayoutKey;

class LayoutElement : public Component {
    COMPONENT(LayoutElement)
public:
    bool ignoreLayout = false;
    float preferredWidth = -1, preferredHeight = -1;  // < 0: not set
    void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) override;
    void AddLayoutKey(LayoutKey& key) const;  // what layout reads of it
};

class LayoutGroup : public Component {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    virtual void SetLayout() = 0;
    // The size the children need along an axis (0 width, 1 height), padding included.
    virtual float PreferredSize(int axis) = 0;
    // What layout reads of the group's own fields.
    virtual void AddLayoutKey(LayoutKey& key) const;

    void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) override;

protected:
    // The active children that take part, in order (a list of the group's own, kept for its room).
    std::vector<RectTransform*>& LayoutChildren() const;
    float AlignmentOnAxis(int axis) const;  // 0, 0.5 or 1
    // Places a child along an axis: `pos` from the group's top-left edge, `size` its extent.
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size);
    static float ChildPreferred(RectTransform& child, int axis);

private:
    mutable std::vector<RectTransform*> mLayoutChildren;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childControlWidth = false, childControlHeight = false;
    bool childForceExpandWidth = true, childForceExpandHeight = true;
    bool reverseArrangement = false;

    float PreferredSize(int axis) override;
    void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) override;
    void AddLayoutKey(LayoutKey& key) const override;

protected:
    void Arrange(int mainAxis);

private:
    std::vector<float> mChildSizes;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    COMPONENT(HorizontalLayoutGroup)
public:
    void SetLayout() override { Arrange(0); }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    COMPONENT(VerticalLayoutGroup)
public:
    void SetLayout() override { Arrange(1); }
};

class GridLayoutGroup : public LayoutGroup {
    COMPONENT(GridLayoutGroup)
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
    Vector2 cellSize{100, 100};
    Vector2 spacing;
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void SetLayout() override;
    float PreferredSize(int axis) override;
    void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) override;
    void AddLayoutKey(LayoutKey& key) const override;

private:
    void CellCounts(int n, int& x, int& y);
};

class ContentSizeFitter : public Component {
    COMPONENT(ContentSizeFitter)
public:
    enum class FitMode { Unconstrained, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained, verticalFit = FitMode::Unconstrained;
    void SetLayoutSize();
    void AddLayoutKey(LayoutKey& key) const;
    void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) override;
};

}  // namespace engine
