// The event system: each frame every pointer (finger; the mouse is finger 0) is ray-cast against
// the UI, top-most first, then against the 3D scene seen by cameras with a PhysicsRaycaster, and
// pointer, drag, selection and navigation events go to handlers on the hit object or the first
// parent that has one, as engines do:
//   press    -> pointer down (the pressed object: first handler of down, else of click, up the tree)
//   move     -> enter / exit, begin drag once past the drag threshold, then drag
//   release  -> pointer up to the pressed object; click when released over it and not dragged
//               away; drop on the object under the pointer; end drag
// A component handles an event by deriving from the handler interface:
//   class Knob : public Component, public IDragHandler { void OnDrag(PointerEventData& e) override; };
// The ordered hit list is EventSystem::current().RaycastAll(data, hits).
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace engine {

class Camera;
class Canvas;
class Graphic;
class UiTree;

struct RaycastResult {
    Ref<SceneObject> gameObject;
    Ref<Graphic> graphic;  // UI hits
    Ref<Camera> camera;    // null for overlay canvases
    float distance = 0;
    int sortingOrder = 0;
    int depth = 0;  // draw order within the canvas
    Vector2 screenPosition;
    Vector3 worldPosition, worldNormal;
    bool isValid() const { return static_cast<bool>(gameObject); }
};

class BaseEventData {
public:
    virtual ~BaseEventData() = default;
    bool used = false;
    void Use() { used = true; }
    SceneObject* selectedObject() const;
};

enum class MoveDirection { Left, Up, Right, Down, None };

class AxisEventData : public BaseEventData {
public:
    Vector2 moveVector;
    MoveDirection moveDir = MoveDirection::None;
};

class PointerEventData : public BaseEventData {
public:
    int pointerId = 0;
    Vector2 position, delta, pressPosition, scrollDelta;
    Ref<SceneObject> pointerEnter, pointerPress, rawPointerPress, lastPress, pointerDrag;
    RaycastResult pointerCurrentRaycast, pointerPressRaycast;
    std::vector<Ref<SceneObject>> hovered;
    bool eligibleForClick = false, dragging = false, useDragThreshold = true;
    int clickCount = 0;
    float clickTime = 0;

    Camera* pressEventCamera() const { return pointerPressRaycast.camera.get(); }
    Camera* enterEventCamera() const { return pointerCurrentRaycast.camera.get(); }
    bool IsPointerMoving() const { return delta.sqrMagnitude() > 0; }
};

// Handler interfaces, one per event.
struct IPointerEnterHandler { virtual ~IPointerEnterHandler() = default; virtual void OnPointerEnter(PointerEventData&) = 0; };
struct IPointerExitHandler { virtual ~IPointerExitHandler() = default; virtual void OnPointerExit(PointerEventData&) = 0; };
struct IPointerDownHandler { virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(PointerEventData&) = 0; };
struct IPointerUpHandler { virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(PointerEventData&) = 0; };
struct IPointerClickHandler { virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(PointerEventData&) = 0; };
struct IInitializePotentialDragHandler {
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData&) = 0;
};
struct IBeginDragHandler { virtual ~IBeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData&) = 0; };
struct IDragHandler { virtual ~IDragHandler() = default; virtual void OnDrag(PointerEventData&) = 0; };
struct IEndDragHandler { virtual ~IEndDragHandler() = default; virtual void OnEndDrag(PointerEventData&) = 0; };
struct IDropHandler { virtual ~IDropHandler() = default; virtual void OnDrop(PointerEventData&) = 0; };
struct IScrollHandler { virtual ~IScrollHandler() = default; virtual void OnScroll(PointerEventData&) = 0; };
struct IUpdateSelectedHandler { virtual ~IUpdateSelectedHandler() = default; virtual void OnUpdateSelected(BaseEventData&) = 0; };
struct ISelectHandler { virtual ~ISelectHandler() = default; virtual void OnSelect(BaseEventData&) = 0; };
struct IDeselectHandler { virtual ~IDeselectHandler() = default; virtual void OnDeselect(BaseEventData&) = 0; };
struct IMoveHandler { virtual ~IMoveHandler() = default; virtual void OnMove(AxisEventData&) = 0; };
struct ISubmitHandler { virtual ~ISubmitHandler() = default; virtual void OnSubmit(BaseEventData&) = 0; };
struct ICancelHandler { virtual ~ICancelHandler() = default; virtual void OnCancel(BaseEventData&) = 0; };

namespace ExecuteEvents {
// Whether c is a live handler of type H.
template <typename H>
bool IsHandler(const std::unique_ptr<Component>& c) {
    return dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled() && !c->state().destroyed;
}
// Handlers of type H on obj: its active, enabled components that derive from H.
template <typename H>
std::vector<Ref<Component>> Handlers(SceneObject* obj) {
    std::vector<Ref<Component>> out;
    if (!obj || !obj->activeInHierarchy()) return out;
    for (auto& c : obj->components())
        if (IsHandler<H>(c)) out.push_back(c.get());
    return out;
}
template <typename H>
bool CanHandle(SceneObject* obj) {
    if (!obj || !obj->activeInHierarchy()) return false;
    for (auto& c : obj->components())
        if (IsHandler<H>(c)) return true;
    return false;
}
// obj or the first parent with a handler of type H.
template <typename H>
SceneObject* GetEventHandler(SceneObject* obj) {
    for (SceneObject* o = obj; o; o = o->parent())
        if (CanHandle<H>(o)) return o;
    return nullptr;
}
// Calls every handler of type H on obj; true when there was one. The handlers are the ones
// there when it starts (kept in place for the usual few, so a drag each frame allocates nothing).
template <typename H, typename D, typename F>
bool Execute(SceneObject* obj, D& data, F H::*fn) {
    if (!obj || !obj->activeInHierarchy()) return false;
    constexpr size_t kInPlace = 4;
    Ref<Component> inPlace[kInPlace];
    std::vector<Ref<Component>> more;
    size_t count = 0;
    for (auto& c : obj->components())
        if (IsHandler<H>(c)) {
            if (count < kInPlace) inPlace[count] = c.get();
            else more.emplace_back(c.get());
            ++count;
        }
    for (size_t i = 0; i < count; ++i) {
        Component* c = (i < kInPlace ? inPlace[i] : more[i - kInPlace]).get();
        if (!c || !c->isActiveAndEnabled()) continue;
        H* h = dynamic_cast<H*>(c);
        Engine::SafeCall("UI event handler", c, [&] { (h->*fn)(data); });
    }
    return count > 0;
}
// Execute on the first object from obj upwards that handles H; returns that object.
template <typename H, typename D, typename F>
SceneObject* ExecuteHierarchy(SceneObject* obj, D& data, F H::*fn) {
    SceneObject* target = GetEventHandler<H>(obj);
    if (target) Execute<H>(target, data, fn);
    return target;
}
}  // namespace ExecuteEvents

// A hit of the 3D scene, as the physics layer reports it.
struct SceneHit {
    SceneObject* object = nullptr;
    float distance = 0;
    Vector3 point, normal;
};
// Casts a ray into the 3D scene, filling `hits` nearest first. Physics::RaycastAll by default;
// tests and tools can set another.
using SceneRaycastFn = std::function<void(const Ray& ray, float maxDistance, uint32_t layerMask, std::vector<SceneHit>& hits)>;

// Put on a camera: pointers also hit the 3D objects it sees (after the UI).
class PhysicsRaycaster : public Component {
    COMPONENT(PhysicsRaycaster)
public:
    uint32_t eventMask = 0xFFFFFFFFu;
    static std::vector<PhysicsRaycaster*> All();  // enabled ones
    void OnEnable() override;
    void OnDisable() override;
    void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) override;
};

class EventSystem : public EngineSystem {
public:
    static EventSystem& current();
    static void SetSceneRaycaster(SceneRaycastFn fn);

    bool enabled = true;
    bool sendNavigationEvents = true;
    int pixelDragThreshold = 10;

    // Every UI element under data.position (top-most first), then 3D hits (nearest first).
    void RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results);
    std::vector<RaycastResult> RaycastAll(Vector2 screenPosition);
    // Whether the pointer (any pointer for -1) is over a UI element.
    bool IsPointerOverGameObject(int pointerId = -1) const;
    const PointerEventData* GetPointer(int pointerId) const;

    SceneObject* currentSelectedGameObject() const { return mSelected.get(); }
    void SetSelectedGameObject(SceneObject* obj);

    // One pass over the input of this frame (the engine runs it at the start of the frame).
    void Process();

    const char* SystemName() const override { return "EventSystem"; }
    int Order() const override { return -900; }
    void BeginFrame() override;
    void OnReset() override;

private:
    EventSystem() = default;
    void ProcessPress(PointerEventData& d, bool pressed, bool released);
    void ProcessMove(PointerEventData& d);
    void ProcessDrag(PointerEventData& d);
    void HandleExitAndEnter(PointerEventData& d, SceneObject* newEnter);
    void DeselectIfSelectionChanged(SceneObject* over);
    bool SendUpdateSelected();
    void SendNavigation();
    PointerEventData& Pointer(int id);
    // The UI hits under `point` on one canvas (with their draw order) into mUiHits.
    void WalkCanvas(UiTree& tree, Vector2 point, const Camera* cam, bool blockedAbove);

    std::vector<std::unique_ptr<PointerEventData>> mPointers;
    std::vector<std::unique_ptr<PointerEventData>> mSparePointers;  // released, for the next presses
    std::vector<RaycastResult> mHits;
    std::vector<Ref<SceneObject>> mLeaving;  // what a pointer hovered, while it is told it is left
    // Kept across frames for the ray-casts.
    std::vector<Canvas*> mCanvases;
    std::vector<std::pair<Graphic*, int>> mUiHits;
    std::vector<std::pair<uint32_t, bool>> mWalk;
    std::vector<SceneHit> mSceneHits;
    Ref<SceneObject> mSelected;
    SceneRaycastFn mSceneRaycast;
};

// Exposes every event as a virtual (all do nothing but run the triggers added for them), so
// relays can derive from it and keep triggers added in code firing.
enum class EventTriggerType {
    PointerEnter, PointerExit, PointerDown, PointerUp, PointerClick, InitializePotentialDrag, BeginDrag, Drag,
    EndDrag, Drop, Scroll, UpdateSelected, Select, Deselect, Move, Submit, Cancel, Count
};

class EventTrigger : public Component, public IPointerEnterHandler, public IPointerExitHandler,
                     public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler,
                     public IInitializePotentialDragHandler, public IBeginDragHandler, public IDragHandler,
                     public IEndDragHandler, public IDropHandler, public IScrollHandler,
                     public IUpdateSelectedHandler, public ISelectHandler, public IDeselectHandler,
                     public IMoveHandler, public ISubmitHandler, public ICancelHandler {
    COMPONENT(EventTrigger)
public:
    void AddTrigger(EventTriggerType type, std::function<void(BaseEventData&)> fn);

    void OnPointerEnter(PointerEventData& e) override { Fire(EventTriggerType::PointerEnter, e); }
    void OnPointerExit(PointerEventData& e) override { Fire(EventTriggerType::PointerExit, e); }
    void OnPointerDown(PointerEventData& e) override { Fire(EventTriggerType::PointerDown, e); }
    void OnPointerUp(PointerEventData& e) override { Fire(EventTriggerType::PointerUp, e); }
    void OnPointerClick(PointerEventData& e) override { Fire(EventTriggerType::PointerClick, e); }
    void OnInitializePotentialDrag(PointerEventData& e) override { Fire(EventTriggerType::InitializePotentialDrag, e); }
    void OnBeginDrag(PointerEventData& e) override { Fire(EventTriggerType::BeginDrag, e); }
    void OnDrag(PointerEventData& e) override { Fire(EventTriggerType::Drag, e); }
    void OnEndDrag(PointerEventData& e) override { Fire(EventTriggerType::EndDrag, e); }
    void OnDrop(PointerEventData& e) override { Fire(EventTriggerType::Drop, e); }
    void OnScroll(PointerEventData& e) override { Fire(EventTriggerType::Scroll, e); }
    void OnUpdateSelected(BaseEventData& e) override { Fire(EventTriggerType::UpdateSelected, e); }
    void OnSelect(BaseEventData& e) override { Fire(EventTriggerType::Select, e); }
    void OnDeselect(BaseEventData& e) override { Fire(EventTriggerType::Deselect, e); }
    void OnMove(AxisEventData& e) override { Fire(EventTriggerType::Move, e); }
    void OnSubmit(BaseEventData& e) override { Fire(EventTriggerType::Submit, e); }
    void OnCancel(BaseEventData& e) override { Fire(EventTriggerType::Cancel, e); }

private:
    void Fire(EventTriggerType type, BaseEventData& e);
    std::vector<std::pair<EventTriggerType, std::function<void(BaseEventData&)>>> mTriggers;
};

}  // namespace engine
