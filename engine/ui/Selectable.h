// Interactive widgets: Selectable (interactable flag and colour tint), Button, Toggle (with
// ToggleGroup) and Slider. They take events from the EventSystem.
//   button->onClick += [this] { Close(); };
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/InlineVector.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace engine {

class CanvasGroup;

// One of these colours is chosen by state, scaled by colorMultiplier and written to the graphic's
// tint.
struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.0f;
};

// Shared base of the widgets below. A subclass that overrides Awake, LateUpdate, OnDisable or a
// pointer handler must call the base version, or its flags and tint stop following events.
class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler,
                   public IPointerEnterHandler, public IPointerExitHandler, public ISelectHandler,
                   public IDeselectHandler {
public:
    enum class Transition { None, ColorTint };
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    // Left null, it is filled in Awake with the Graphic on this object; if there is none, tinting
    // is skipped.
    Ref<Graphic> targetGraphic;

    bool interactable() const { return mInteractable; }
    // Sets only this widget's own flag; a canvas group can still forbid interaction.
    void SetInteractable(bool on) { mInteractable = on; ApplyTint(); }
    // Interactable, and no canvas group above says otherwise.
    bool IsInteractable() const;
    // Needs the pointer still inside, so dragging off a held widget ends the pressed look and
    // returning restores it.
    bool isPressed() const { return mDown && mInside; }

    void Awake() override;
    // Repeated each frame because a canvas group or the public colour fields can change without
    // calling this widget.
    void LateUpdate() override { ApplyTint(); }
    void OnDisable() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnSelect(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;
    void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) override;

protected:
    void ApplyTint();

private:
    // What the canvas groups on this object and above it say about interaction, as
    // CanvasGroup::AllowsInteraction, from groups found once and again only after the objects
    // above it (or their components) changed.
    bool GroupsAllowInteraction() const;

    // mDown, mInside and mSelected follow events and are cleared together by OnDisable.
    bool mInteractable = true, mDown = false, mInside = false, mSelected = false;
    mutable InlineVector<Ref<CanvasGroup>, 4> mGroups;  // from this object up, the nearest first
    // Only compared with the root found anew, not followed, since that object may be gone by then.
    mutable const SceneObject* mGroupsRoot = nullptr;
    // The first covers the tree under the root, the second the structure as a whole, which is the
    // cheaper test and comes first.
    mutable uint32_t mGroupsRootVersion = 0, mGroupsStructure = 0;
    mutable bool mGroupsFound = false;
};

// Fires onClick for a pointer click or a submit, under the same conditions.
class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
    COMPONENT(Button)
public:
    Event<> onClick;
    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit(BaseEventData& e) override;
};

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
    COMPONENT(Toggle)
public:
    Ref<Graphic> graphic;  // shown while on
    // Assigning this directly is meant for before Start, which does the registering. Later changes
    // must use SetGroup, or the group will not know the toggle.
    Ref<ToggleGroup> group;
    Event<bool> onValueChanged;

    bool isOn() const { return mOn; }
    void SetIsOn(bool on) { Set(on, true); }
    // Silences only this toggle; others its group switches off still raise their events.
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }
    void SetGroup(ToggleGroup* g);

    void Start() override;
    // Leaves the group, so the entry does not linger in its list.
    void OnDestroy() override { SetGroup(nullptr); }
    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit(BaseEventData& e) override;
    void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) override;

private:
    void Set(bool on, bool notify);
    void Show();
    bool mOn = false;
};

// At most one toggle of the group is on (exactly one unless allowSwitchOff).
class ToggleGroup : public Component {
    COMPONENT(ToggleGroup)
public:
    // While false, the last active toggle refuses to go off, though a group may still begin with
    // none on.
    bool allowSwitchOff = false;
    std::vector<Toggle*> ActiveToggles() const;
    void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) override;

private:
    // Membership changes only through Toggle, which keeps its group field and this list in step.
    friend class Toggle;
    void Register(Toggle* t);
    void Unregister(Toggle* t);
    void TurnOthersOff(Toggle* on);
    // References, so a toggle that is gone reads as null and is skipped.
    std::vector<Ref<Toggle>> mToggles;
};

// Holds the value itself; the fill and handle are optional and only display it.
class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
    COMPONENT(Slider)
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
    Direction direction = Direction::LeftToRight;
    // May be in descending order. Assigning them does not redraw or clamp; the next Set does both.
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    Ref<RectTransform> fillRect, handleRect;
    Event<float> onValueChanged;

    float value() const { return mValue; }
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float normalizedValue() const;
    // With minValue 10 and maxValue 0, 0.25 gives 10 - 10 * 0.25 = 7.5. Clamping and rounding
    // follow in Set.
    void SetNormalizedValue(float n) { SetValue(minValue + (maxValue - minValue) * n); }

    void Start() override { UpdateVisuals(); }
    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    // Without a threshold, the handle follows even the smallest movement after the press.
    void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
    void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) override;

private:
    void Set(float v, bool notify);
    void UpdateDrag(PointerEventData& e);
    void UpdateVisuals();
    float mValue = 0;
};

}  // namespace engine
