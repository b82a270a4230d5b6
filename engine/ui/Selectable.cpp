/*
 * Turns pointer, selection and submit events into widget state, colour and value changes.
 * Selectable keeps the press, hover and selection flags, and ApplyTint picks one colour from them
 * and from whether interaction is allowed. Button and Toggle act on click or submit, and a Toggle
 * in a group has its ToggleGroup switch the others off. Slider converts between a value, a 0..1
 * fraction and the anchors of its fill and handle. Deserialize writes fields directly without
 * raising value events; Start then joins groups and brings visuals up to date.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/JsonFields.h"

namespace engine {

REGISTER_COMPONENT(Button);
REGISTER_COMPONENT(Toggle);
REGISTER_COMPONENT(ToggleGroup);
REGISTER_COMPONENT(Slider);

namespace {
// Points out at the T component of the object the path leads to. A missing key, object or
// component of this widget leaves things as the callback finds them. out must be a member of self:
// the callback keeps a plain reference to it and checks that self is alive before writing.
template <typename T>
void ResolveRef(const nlohmann::json& f, const char* key, TemplateContext& ctx, Component* self, Ref<T>& out) {
    const nlohmann::json* path = json_fields::Find(f, key);
    if (!path) return;
    Ref<Component> alive(self);
    ctx.Resolve(*path, [alive, &out](SceneObject* o) {
        if (alive && o) out = o->GetComponent<T>();
    });
}
}  // namespace

// The widget's own flag comes first, so the groups are not looked at when it is off.
bool Selectable::IsInteractable() const { return mInteractable && GroupsAllowInteraction(); }

// Caches which groups apply, not their answer: the flags are read on each call, so switching a
// group takes effect without any structure change.
bool Selectable::GroupsAllowInteraction() const {
    const SceneObject& self = gameObject();
    // Nothing anywhere gained or lost a parent or a component: the groups found still stand.
    // Otherwise the same holds while this object's root and what is below it stay the same.
    if (!mGroupsFound || SceneObject::structureVersion() != mGroupsStructure) {
        const SceneObject* root = &self;
        while (root->parent()) root = root->parent();
        // The global version can change because of some unrelated object. Then only the walk to
        // the root is paid for, and the list is rebuilt only if this tree differs.
        if (!mGroupsFound || root != mGroupsRoot || root->subtreeVersion() != mGroupsRootVersion) {
            mGroups.clear();
            for (const SceneObject* o = &self; o; o = o->parent())
                if (auto* g = o->GetComponent<CanvasGroup>()) mGroups.emplace_back(g);
            mGroupsRoot = root;
            mGroupsRootVersion = root->subtreeVersion();
            mGroupsFound = true;
        }
        // Stored even when the list was kept, so the next call can skip the walk to the root.
        mGroupsStructure = SceneObject::structureVersion();
    }
    // As CanvasGroup::AllowsInteraction: enabled groups only, up to one that ignores its parents.
    for (const Ref<CanvasGroup>& ref : mGroups) {
        const CanvasGroup* g = ref.get();
        // A group that is gone or disabled neither blocks nor stops the search, even if it ignores
        // its parents.
        if (!g || !g->enabled()) continue;
        if (!g->interactable) return false;
        if (g->ignoreParentGroups) break;
    }
    return true;
}

void Selectable::Awake() {
    // A graphic assigned earlier is kept; otherwise the one on this object is used.
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
    ApplyTint();
}

void Selectable::OnDisable() {
    // A disabled widget may not get the matching up, exit or deselect event, and stale flags would
    // show when it is enabled again.
    mDown = mInside = mSelected = false;
    ApplyTint();
}

// The first matching state wins: disabled, pressed, highlighted, selected, normal. If the pointer
// slides off while held, isPressed() and mInside are both false, so the selected or normal colour
// shows.
void Selectable::ApplyTint() {
    Graphic* g = targetGraphic.get();
    if (!g || transition != Transition::ColorTint) return;
    Color c = !IsInteractable() ? colors.disabledColor
              : isPressed()     ? colors.pressedColor
              : mInside         ? colors.highlightedColor
              : mSelected       ? colors.selectedColor
                                : colors.normalColor;
    g->tint = c * colors.colorMultiplier;
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    mDown = true;
    EventSystem::current().SetSelectedGameObject(&gameObject());
    ApplyTint();
}
// Not tested for interactability, so a press also ends on a widget that was switched off while
// held.
void Selectable::OnPointerUp(PointerEventData&) {
    mDown = false;
    ApplyTint();
}
void Selectable::OnPointerEnter(PointerEventData&) {
    mInside = true;
    ApplyTint();
}
void Selectable::OnPointerExit(PointerEventData&) {
    mInside = false;
    ApplyTint();
}
void Selectable::OnSelect(BaseEventData&) {
    mSelected = true;
    ApplyTint();
}
void Selectable::OnDeselect(BaseEventData&) {
    mSelected = false;
    ApplyTint();
}

void Selectable::Deserialize(const nlohmann::json& f, TemplateContext& ctx) {
    using namespace json_fields;
    Read(f, "interactable", mInteractable);
    // Listed in the order of Transition's values.
    static const char* const transitions[] = {"None", "ColorTint"};
    ReadEnum(f, "transition", transitions, transition);
    if (auto* c = Find(f, "colors")) {
        Read(*c, "normal", colors.normalColor);
        Read(*c, "highlighted", colors.highlightedColor);
        Read(*c, "pressed", colors.pressedColor);
        Read(*c, "selected", colors.selectedColor);
        Read(*c, "disabled", colors.disabledColor);
        Read(*c, "multiplier", colors.colorMultiplier);
    }
    ResolveRef(f, "targetGraphic", ctx, this, targetGraphic);
}

// The state is tested at the click itself, so a button switched off between press and release does
// not fire.
void Button::OnPointerClick(PointerEventData&) {
    if (isActiveAndEnabled() && IsInteractable()) onClick();
}
void Button::OnSubmit(BaseEventData&) {
    if (isActiveAndEnabled() && IsInteractable()) onClick();
}

// --- Toggle ---

void Toggle::Start() {
    // Deserialize only stores the group. Clearing it and going through SetGroup registers the
    // toggle and applies the group's rule; if several are loaded as on, a later Start turns the
    // earlier ones off.
    if (ToggleGroup* g = group.get()) {
        group = nullptr;
        SetGroup(g);
    }
    Show();
}

// Leaves the old group before joining the new one. A toggle that arrives switched on takes over,
// turning the others off with their events; null just leaves.
void Toggle::SetGroup(ToggleGroup* g) {
    if (ToggleGroup* old = group.get()) old->Unregister(this);
    group = g;
    if (g) {
        g->Register(this);
        if (mOn) g->TurnOthersOff(this);
    }
}

// Does nothing when the state is unchanged. The refusal to switch off the last toggle applies only
// while it is active and enabled, so a hidden one can still be cleared.
void Toggle::Set(bool on, bool notify) {
    if (mOn == on) return;
    ToggleGroup* g = group.get();
    // The last toggle on in a group that needs one stays on.
    if (!on && g && !g->allowSwitchOff && g->ActiveToggles().size() <= 1 && isActiveAndEnabled()) return;
    // Must precede TurnOthersOff. With A on and B being switched on, both then count as active, so
    // A may go off; before this, A would be the last one and refuse.
    mOn = on;
    // The others raise their own change events here even when notify is false, and before this
    // toggle's event.
    if (on && g) g->TurnOthersOff(this);
    Show();
    if (notify) onValueChanged(mOn);
}

void Toggle::Show() {
    // Switches the graphic's whole object, not just the component.
    if (Graphic* g = graphic.get()) g->gameObject().SetActive(mOn);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (isActiveAndEnabled() && IsInteractable()) SetIsOn(!mOn);
}
void Toggle::OnSubmit(BaseEventData&) {
    if (isActiveAndEnabled() && IsInteractable()) SetIsOn(!mOn);
}

void Toggle::Deserialize(const nlohmann::json& f, TemplateContext& ctx) {
    Selectable::Deserialize(f, ctx);
    // Written directly, past the group rule and the event; Start applies the rule and shows the
    // result.
    json_fields::Read(f, "isOn", mOn);
    ResolveRef(f, "graphic", ctx, this, graphic);
    ResolveRef(f, "group", ctx, this, group);
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (auto& t : mToggles)
        if (Toggle* p = t.get(); p && p->isOn()) out.push_back(p);
    return out;
}

void ToggleGroup::Register(Toggle* t) {
    // Joining twice keeps one entry, so ActiveToggles does not count a toggle double.
    if (std::find(mToggles.begin(), mToggles.end(), t) == mToggles.end()) mToggles.push_back(t);
}
void ToggleGroup::Unregister(Toggle* t) {
    // Also clears out entries whose toggle no longer exists.
    std::erase_if(mToggles, [t](const Ref<Toggle>& r) { return !r || r.get() == t; });
}
// Goes through SetIsOn, so each toggle switched off updates its graphic and tells its listeners.
void ToggleGroup::TurnOthersOff(Toggle* on) {
    for (auto& t : mToggles)
        if (Toggle* p = t.get(); p && p != on && p->isOn()) p->SetIsOn(false);
}
void ToggleGroup::Deserialize(const nlohmann::json& f, TemplateContext&) { json_fields::Read(f, "allowSwitchOff", allowSwitchOff); }

// --- Slider ---

float Slider::normalizedValue() const {
    // A range of no length has no fraction; it counts as the start.
    return maxValue == minValue ? 0.0f : Mathf::InverseLerp(minValue, maxValue, mValue);
}

void Slider::Set(float v, bool notify) {
    // Ordering the bounds lets minValue be the larger one, for a slider that counts down.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = Mathf::Clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    bool changed = v != mValue;
    mValue = v;
    // Runs even when the value is unchanged, so an edited range or direction is drawn too. The
    // event needs a real change: with whole numbers, going from 3.1 to 3.4 stays at 3 and is
    // silent.
    UpdateVisuals();
    if (changed && notify) onValueChanged(mValue);
}

void Slider::UpdateVisuals() {
    float n = normalizedValue();
    bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    int axis = vertical ? 1 : 0;
    auto set = [&](Vector2& v, float x) { (axis == 0 ? v.x : v.y) = x; };
    if (RectTransform* fill = fillRect.get()) {
        // Anchors are fractions of the parent, and the cross axis keeps its full 0..1 stretch. For
        // n = 0.3, left to right fills 0..0.3 with the handle at 0.3; right to left fills 0.7..1
        // with the handle at 0.7.
        Vector2 mn{0, 0}, mx{1, 1};
        if (reversed) set(mn, 1 - n);
        else set(mx, n);
        fill->SetAnchors(mn, mx);
    }
    if (RectTransform* handle = handleRect.get()) {
        Vector2 mn{0, 0}, mx{1, 1};
        float at = reversed ? 1 - n : n;
        set(mn, at);
        set(mx, at);
        handle->SetAnchors(mn, mx);
    }
}

void Slider::UpdateDrag(PointerEventData& e) {
    RectTransform* area = nullptr;
    // Measures in the parent of the handle, or else of the fill, because their anchors are
    // fractions of that same rectangle. This keeps the handle under the pointer.
    if (RectTransform* h = handleRect.get()) area = h->parentRect();
    if (!area)
        if (RectTransform* f = fillRect.get()) area = f->parentRect();
    if (!area) area = RectTransform::Of(gameObject());
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*area, e.position, e.pressEventCamera(), local)) return;
    Rect r = area->rect();
    bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    // Local coordinates start at the pivot, so the rectangle's edge is subtracted first: x -100,
    // width 200 and pointer -40 give 60 / 200 = 0.3. A rectangle without length gives 0.
    float n = vertical ? (r.height > 0 ? (local.y - r.y) / r.height : 0) : (r.width > 0 ? (local.x - r.x) / r.width : 0);
    n = Mathf::Clamp01(n);
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) n = 1 - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& e) {
    // The base handles press and selection first; then the value jumps to the pressed place
    // without waiting for a drag.
    Selectable::OnPointerDown(e);
    if (IsInteractable()) UpdateDrag(e);
}
void Slider::OnDrag(PointerEventData& e) {
    if (IsInteractable()) UpdateDrag(e);
}

void Slider::Deserialize(const nlohmann::json& f, TemplateContext& ctx) {
    using namespace json_fields;
    Selectable::Deserialize(f, ctx);
    static const char* const dirs[] = {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"};
    ReadEnum(f, "direction", dirs, direction);
    Read(f, "minValue", minValue);
    Read(f, "maxValue", maxValue);
    Read(f, "wholeNumbers", wholeNumbers);
    // Stored without an event; Start draws it.
    Read(f, "value", mValue);
    ResolveRef(f, "fillRect", ctx, this, fillRect);
    ResolveRef(f, "handleRect", ctx, this, handleRect);
}

}  // namespace engine
