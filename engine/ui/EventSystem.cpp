/*
 * Turns touches, the wheel and navigation keys into calls on the handler interfaces of scene
 * objects. Each frame Process first updates the selected object, then for each touch finds that
 * finger's data, casts at its position and takes the front hit as the object under it. Press and
 * release, hover and drag steps work from that hit and share their state through the pointer data.
 * The cast lists UI graphics from the top canvas down, then scene objects found through the
 * physics raycasters. Pointer data lives until the finger lifts, then joins a spare list for
 * reuse.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/JsonFields.h"

namespace engine {

REGISTER_COMPONENT(PhysicsRaycaster);
REGISTER_COMPONENT(EventTrigger);

namespace {
constexpr float kDoubleClickTime = 0.3f;
constexpr size_t kHoverRoom = 32;  // objects under a pointer, from a screen's root down
constexpr size_t kPointerRoom = 4;  // fingers pressed at once
constexpr size_t kHitRoom = 32;     // what lies under a pointer
constexpr size_t kCanvasRoom = 8;
constexpr size_t kWalkRoom = 64;    // the open levels of a canvas walk

// The 3D step through the physics world, unless a raycaster was set in its place.
void PhysicsCast(const Ray& ray, float maxDistance, uint32_t mask, std::vector<SceneHit>& out) {
    // Static so the list keeps its room from one cast to the next.
    static std::vector<RaycastHit> hits;
    Physics::RaycastAll(ray, hits, maxDistance, static_cast<int>(mask));
    for (const RaycastHit& h : hits)
        if (Collider* c = h.collider.get()) out.push_back({&c->gameObject(), h.distance, h.point, h.normal});
}

// Kept in the order raycasters were enabled, which is also the order their hits are listed in.
std::vector<Ref<PhysicsRaycaster>>& raycasters() {
    static std::vector<Ref<PhysicsRaycaster>> list;
    return list;
}

// The nearest object that holds both, counting a and b themselves: for a parent and its own child
// it is the parent. Null when either is null or they share no ancestor.
SceneObject* CommonRoot(SceneObject* a, SceneObject* b) {
    for (SceneObject* x = a; x; x = x->parent())
        for (SceneObject* y = b; y; y = y->parent())
            if (x == y) return x;
    return nullptr;
}
}  // namespace

// Reads the selection at the moment of the call, not as it stood when the event was made.
SceneObject* BaseEventData::selectedObject() const { return EventSystem::current().currentSelectedGameObject(); }

EventSystem& EventSystem::current() {
    static EventSystem* sys = [] {
        static EventSystem s;
        // Runs while the static is still being set up, so OnReset must not call current() itself.
        s.OnReset();  // its room, before any raycaster joins
        Engine::Instance().AddSystem(&s);
        return &s;
    }();
    return *sys;
}

// An empty function brings back the physics cast. OnReset leaves this setting alone.
void EventSystem::SetSceneRaycaster(SceneRaycastFn fn) { current().mSceneRaycast = std::move(fn); }

// Drops pointers and selection without sending up, exit or deselect calls. Lists are cleared and
// then reserved again, so later presses can fill them without growing them until the room is used
// up.
void EventSystem::OnReset() {
    raycasters().clear();
    mPointers.clear();
    mSparePointers.clear();
    mHits.clear();
    mSelected = nullptr;
    // Room for the first press: a pointer's data made ahead, and the lists a press fills.
    auto spare = std::make_unique<PointerEventData>();
    spare->hovered.reserve(kHoverRoom);
    mSparePointers.push_back(std::move(spare));
    mSparePointers.reserve(kPointerRoom);
    mPointers.reserve(kPointerRoom);
    mLeaving.reserve(kHoverRoom);
    mHits.reserve(kHitRoom);
    mUiHits.reserve(kHitRoom);
    mCanvases.reserve(kCanvasRoom);
    mWalk.reserve(kWalkRoom);
}

void EventSystem::BeginFrame() {
    // While disabled nothing is sent, and held pointers and the selection stay as they were.
    if (enabled) Process();
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screen) {
    // The cast reads just the position, so a temporary pointer with no id or history will do.
    PointerEventData d;
    d.position = screen;
    std::vector<RaycastResult> out;
    RaycastAll(d, out);
    return out;
}

// Walks a canvas in draw order, carrying what the canvas groups and masks above say, so a
// blocked or masked-out subtree is passed over whole.
void EventSystem::WalkCanvas(UiTree& tree, Vector2 point, const Camera* cam, bool blockedAbove) {
    mUiHits.clear();
    mWalk.clear();  // the open nodes above the current one: where each ends, whether it blocks
    int depth = 0;
    const auto& nodes = tree.nodes();
    // Nodes lie in one flat list, parents before children, and `end` is the index just past a
    // node's subtree. Jumping to it skips the subtree: an inactive node 2 with end 6 goes on at
    // node 6.
    for (uint32_t i = 0; i < nodes.size();) {
        const UiTree::Node& n = nodes[i];
        while (!mWalk.empty() && mWalk.back().first <= i) mWalk.pop_back();
        if (!n.object->activeSelf()) {
            i = n.end;
            continue;
        }
        // Starts from the nearest open parent, or from the groups on and above the canvas when no
        // node is open.
        bool blocked = mWalk.empty() ? blockedAbove : mWalk.back().second;
        Graphic* graphic = nullptr;
        bool clips = false;
        const UiTree::Part* parts = tree.parts(n);
        for (uint32_t k = 0; k < n.partCount; ++k) {
            Component* comp = parts[k].component;
            if (comp->state().destroyed || !comp->enabled()) continue;
            if (parts[k].kind == UiTree::kGroup) {
                auto* g = static_cast<CanvasGroup*>(comp);
                // ignoreParentGroups throws away what came from above, but the group's own
                // blocksRaycasts still counts.
                blocked = (g->ignoreParentGroups ? false : blocked) || !g->blocksRaycasts;
            } else if (parts[k].kind == UiTree::kGraphic && !graphic) {
                // Just the first enabled graphic on an object is taken as its hit target.
                graphic = static_cast<Graphic*>(comp);
            } else if (parts[k].kind == UiTree::kMask) {
                clips = true;
            }
        }
        bool inside = false;
        // The rectangle is tested once for mask and graphic together, and skipped when neither
        // needs the answer. Without a rect `inside` stays false, so a mask then hides its whole
        // subtree.
        if ((clips || (graphic && !blocked && graphic->raycastTarget)) && n.rect)
            inside = RectTransformUtility::RectangleContainsScreenPoint(*n.rect, point, cam);
        if (graphic) {
            // Counts each graphic reached, hit or not, so later ones have higher depths. Those in
            // skipped subtrees add nothing.
            ++depth;
            if (!blocked && graphic->raycastTarget && inside) mUiHits.emplace_back(graphic, depth);
        }
        if (clips && !inside) {  // nothing below a mask shows outside it
            i = n.end;
            continue;
        }
        // Pushed for leaves too; the pop at the top of the loop removes them on the next step.
        mWalk.emplace_back(n.end, blocked);
        ++i;
    }
}

// The front result is the one the pointer acts on. UI hits go in before scene hits, so a graphic
// wins over a scene object at any distance. Scene hits keep the order the cast gave them and are
// not sorted here.
void EventSystem::RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results) {
    results.clear();
    Canvas::All(mCanvases);
    // Canvas::All runs back to front, so it is read in reverse to meet the top canvas first.
    for (auto it = mCanvases.rbegin(); it != mCanvases.rend(); ++it) {
        Canvas* canvas = *it;
        Camera* cam = canvas->eventCamera();
        WalkCanvas(canvas->tree(), data.position, cam, !CanvasGroup::AllowsRaycasts(canvas->gameObject()));
        for (auto h = mUiHits.rbegin(); h != mUiHits.rend(); ++h) {  // top-most first
            Graphic* g = h->first;
            RaycastResult r;
            // Without a camera there is no world point to work out, so distance and world position
            // keep their defaults.
            if (cam) {
                Vector3 w;
                if (!RectTransformUtility::ScreenPointToWorldPointInRectangle(*g->rectTransform(), data.position, cam, w))
                    continue;
                Vector3 toHit = w - cam->transform().position();
                if (Vector3::Dot(toHit, cam->transform().forward()) <= 0) continue;  // behind the camera
                r.distance = toHit.magnitude();
                r.worldPosition = w;
            }
            r.gameObject = &g->gameObject();
            r.graphic = g;
            r.camera = cam;
            r.sortingOrder = canvas->sortingOrder;
            r.depth = h->second;
            r.screenPosition = data.position;
            results.push_back(std::move(r));
        }
    }
    // Goes by index with the size read anew, so the loop stays valid if the list grows during a
    // cast.
    for (size_t i = 0; i < raycasters().size(); ++i) {
        PhysicsRaycaster* pr = raycasters()[i].get();
        if (!pr || !pr->isActiveAndEnabled()) continue;
        Camera* cam = pr->GetComponent<Camera>();
        // The camera must sit on the same object as the raycaster, and the point must lie in the
        // part of the screen it draws to.
        if (!cam || !cam->isActiveAndEnabled() || !cam->pixelRect().Contains(data.position)) continue;
        mSceneHits.clear();
        const float length = cam->farClipPlane - cam->nearClipPlane;
        // A layer needs its bit in both masks: 0b0110 and 0b0011 leave 0b0010.
        const uint32_t mask = pr->eventMask & cam->cullingMask;
        if (mSceneRaycast) mSceneRaycast(cam->ScreenPointToRay(data.position), length, mask, mSceneHits);
        else PhysicsCast(cam->ScreenPointToRay(data.position), length, mask, mSceneHits);
        for (auto& h : mSceneHits) {
            if (!h.object) continue;
            RaycastResult r;
            r.gameObject = h.object;
            r.camera = cam;
            r.distance = h.distance;
            r.worldPosition = h.point;
            r.worldNormal = h.normal;
            r.screenPosition = data.position;
            results.push_back(std::move(r));
        }
    }
}

// A negative id asks about any held pointer. Only UI graphics count; a scene object under the
// finger gives false. The answer comes from the last cast made for that pointer.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    for (auto& p : mPointers)
        if ((pointerId < 0 || p->pointerId == pointerId) && p->pointerCurrentRaycast.isValid() && p->pointerCurrentRaycast.graphic)
            return true;
    return false;
}

// Null once the finger has lifted, since its data has then left the list.
const PointerEventData* EventSystem::GetPointer(int id) const {
    for (auto& p : mPointers)
        if (p->pointerId == id) return p.get();
    return nullptr;
}

// Finds a finger's data or makes it. The data is held by unique_ptr, so the reference stays good
// when the list grows. After release the same object may be handed to another finger, so it should
// not be kept.
PointerEventData& EventSystem::Pointer(int id) {
    for (auto& p : mPointers)
        if (p->pointerId == id) return *p;
    // A released pointer's data is made fresh again for the next press, its lists keeping their room.
    if (!mSparePointers.empty()) {
        std::unique_ptr<PointerEventData> p = std::move(mSparePointers.back());
        mSparePointers.pop_back();
        // Taken out before the data is overwritten, since the assignment would otherwise discard
        // the list's room.
        std::vector<Ref<SceneObject>> hovered = std::move(p->hovered);
        hovered.clear();
        *p = PointerEventData{};
        p->hovered = std::move(hovered);
        mPointers.push_back(std::move(p));
    } else {
        mPointers.push_back(std::make_unique<PointerEventData>());
        // The hovered list and the leaving one swap their room: both get it.
        mPointers.back()->hovered.reserve(kHoverRoom);
        if (mLeaving.capacity() < kHoverRoom) mLeaving.reserve(kHoverRoom);
    }
    mPointers.back()->pointerId = id;
    return *mPointers.back();
}

// OnDeselect runs while the old object is still the selected one, and OnSelect after the new one
// is in place. Selecting the current object again sends nothing.
void EventSystem::SetSelectedGameObject(SceneObject* obj) {
    if (mSelected.get() == obj) return;
    BaseEventData e;
    if (SceneObject* old = mSelected.get()) ExecuteEvents::Execute<IDeselectHandler>(old, e, &IDeselectHandler::OnDeselect);
    mSelected = obj;
    if (obj) ExecuteEvents::Execute<ISelectHandler>(obj, e, &ISelectHandler::OnSelect);
}

// Pressing inside the selected object keeps it selected; pressing elsewhere clears the selection.
// It does not select the new object: that is left to its handlers.
void EventSystem::DeselectIfSelectionChanged(SceneObject* over) {
    SceneObject* selectable = ExecuteEvents::GetEventHandler<ISelectHandler>(over);
    if (selectable != mSelected.get()) SetSelectedGameObject(nullptr);
}

void EventSystem::Process() {
    // Comes before the touches, and when the selected object uses the event, the navigation keys
    // are held back this frame.
    bool used = SendUpdateSelected();
    for (const Touch& t : Input::touches()) {
        PointerEventData& d = Pointer(t.fingerId);
        bool pressed = t.phase == TouchPhase::Began;
        bool released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        d.used = false;
        // A new press has no earlier position, so its delta is zero rather than the distance from
        // a default point.
        d.delta = pressed ? Vector2{} : t.position - d.position;
        d.position = t.position;
        d.scrollDelta = {};
        RaycastAll(d, mHits);
        d.pointerCurrentRaycast = mHits.empty() ? RaycastResult{} : mHits.front();
        // Press goes ahead of move and drag so that these see the new press state. On release both
        // are skipped, as ProcessPress has already ended the drag and the hover.
        ProcessPress(d, pressed, released);
        if (!released) {
            ProcessMove(d);
            ProcessDrag(d);
        } else {
            // Looked up by address because the handlers called above may have changed the list.
            // The loop stops right after the erase, which makes the iterator invalid.
            for (auto it = mPointers.begin(); it != mPointers.end(); ++it)
                if (it->get() == &d) {
                    mSparePointers.push_back(std::move(*it));
                    mPointers.erase(it);
                    break;
                }
        }
    }
    // The wheel scrolls whatever is under the mouse.
    Vector2 wheel = Input::mouseScrollDelta();
    if (wheel.sqrMagnitude() > 0) {
        // The wheel gets data of its own with id -1, so the hover and press state of held pointers
        // is not touched.
        PointerEventData d;
        d.pointerId = -1;
        d.position = Input::mousePosition();
        d.scrollDelta = wheel;
        RaycastAll(d, mHits);
        if (!mHits.empty()) {
            d.pointerCurrentRaycast = mHits.front();
            ExecuteEvents::ExecuteHierarchy<IScrollHandler>(mHits.front().gameObject.get(), d, &IScrollHandler::OnScroll);
        }
    }
    if (sendNavigationEvents && !used) SendNavigation();
}

void EventSystem::ProcessPress(PointerEventData& d, bool pressed, bool released) {
    SceneObject* over = d.pointerCurrentRaycast.gameObject.get();
    if (pressed) {
        d.eligibleForClick = true;
        d.delta = {};
        d.dragging = false;
        d.useDragThreshold = true;
        d.pressPosition = d.position;
        d.pointerPressRaycast = d.pointerCurrentRaycast;
        DeselectIfSelectionChanged(over);
        // Enter calls go out before the down call, so an object is hovered by the time it is
        // pressed.
        if (d.pointerEnter.get() != over) HandleExitAndEnter(d, over);
        SceneObject* newPressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(over, d, &IPointerDownHandler::OnPointerDown);
        // With no down handler in reach, the click handler counts as pressed, so an object that
        // handles just clicks can still get one.
        if (!newPressed) newPressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
        float now = Time::unscaledTime();
        if (newPressed && newPressed == d.lastPress.get()) d.clickCount = now - d.clickTime < kDoubleClickTime ? d.clickCount + 1 : 1;
        else d.clickCount = 1;
        d.clickTime = now;
        // Set after the down call, so OnPointerDown does not yet find the new object here.
        d.pointerPress = newPressed;
        d.rawPointerPress = over;
        // The drag target is fixed at the press, and stays the same wherever the finger goes
        // before the drag begins.
        d.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
        // useDragThreshold was set to true above, so a handler that turns it off here makes the
        // drag begin at the first movement.
        if (SceneObject* drag = d.pointerDrag.get())
            ExecuteEvents::Execute<IInitializePotentialDragHandler>(drag, d, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
    }
    if (released) {
        // Goes to the pressed object even when the finger has slid off it.
        if (SceneObject* press = d.pointerPress.get()) ExecuteEvents::Execute<IPointerUpHandler>(press, d, &IPointerUpHandler::OnPointerUp);
        SceneObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
        // Read again, since OnPointerUp may have destroyed the object. A click needs the release
        // to be over the same click handler that was pressed; a drop is considered only when no
        // click is sent.
        SceneObject* press = d.pointerPress.get();
        if (press && press == clickHandler && d.eligibleForClick)
            ExecuteEvents::Execute<IPointerClickHandler>(press, d, &IPointerClickHandler::OnPointerClick);
        else if (d.pointerDrag && d.dragging)
            ExecuteEvents::ExecuteHierarchy<IDropHandler>(over, d, &IDropHandler::OnDrop);
        d.eligibleForClick = false;
        d.lastPress = d.pointerPress;
        d.pointerPress = nullptr;
        d.rawPointerPress = nullptr;
        // Comes after the drop, with dragging and pointerDrag still set for the handler to read.
        if (SceneObject* drag = d.pointerDrag.get(); drag && d.dragging)
            ExecuteEvents::Execute<IEndDragHandler>(drag, d, &IEndDragHandler::OnEndDrag);
        d.dragging = false;
        d.pointerDrag = nullptr;
        HandleExitAndEnter(d, nullptr);  // a lifted finger hovers nothing
    }
}

void EventSystem::ProcessMove(PointerEventData& d) { HandleExitAndEnter(d, d.pointerCurrentRaycast.gameObject.get()); }

void EventSystem::ProcessDrag(PointerEventData& d) {
    SceneObject* drag = d.pointerDrag.get();
    if (!d.IsPointerMoving() || !drag) return;
    if (!d.dragging) {
        float th = static_cast<float>(pixelDragThreshold);
        // Compares squares to spare a root: with a threshold of 10, a move of (6, 8) gives 100
        // against 100 and begins the drag.
        if (!d.useDragThreshold || (d.pressPosition - d.position).sqrMagnitude() >= th * th) {
            ExecuteEvents::Execute<IBeginDragHandler>(drag, d, &IBeginDragHandler::OnBeginDrag);
            d.dragging = true;
        }
    }
    if (!d.dragging) return;
    // Dragging something other than what was pressed cancels the press.
    if (SceneObject* press = d.pointerPress.get(); press && press != drag) {
        ExecuteEvents::Execute<IPointerUpHandler>(press, d, &IPointerUpHandler::OnPointerUp);
        d.eligibleForClick = false;
        d.pointerPress = nullptr;
        d.rawPointerPress = nullptr;
    }
    // Read again because the begin or up handler may have destroyed the drag target.
    if ((drag = d.pointerDrag.get())) ExecuteEvents::Execute<IDragHandler>(drag, d, &IDragHandler::OnDrag);
}

// Sends exit and enter calls just for the objects that differ. With B holding C and D, moving from
// C to D exits C and enters D, while B and its parents hear nothing. Moving from C to B exits C
// and enters nothing.
void EventSystem::HandleExitAndEnter(PointerEventData& d, SceneObject* newEnter) {
    if (!newEnter || !d.pointerEnter) {
        // Swapped out rather than copied: both lists keep their room.
        mLeaving.clear();
        // Reached when the pointer leaves for nothing, or when the object it was over is gone. The
        // hovered list is already empty when the exit handlers run.
        mLeaving.swap(d.hovered);
        for (auto& h : mLeaving)
            if (SceneObject* o = h.get()) ExecuteEvents::Execute<IPointerExitHandler>(o, d, &IPointerExitHandler::OnPointerExit);
        mLeaving.clear();
        if (!newEnter) {
            d.pointerEnter = nullptr;
            return;
        }
    }
    if (d.pointerEnter.get() == newEnter) return;
    // Null when nothing was hovered, so the enter loop then climbs to the top of the tree.
    SceneObject* root = CommonRoot(d.pointerEnter.get(), newEnter);
    for (SceneObject* t = d.pointerEnter.get(); t && t != root; t = t->parent()) {
        ExecuteEvents::Execute<IPointerExitHandler>(t, d, &IPointerExitHandler::OnPointerExit);
        // Also drops entries whose objects are gone.
        std::erase_if(d.hovered, [t](const Ref<SceneObject>& r) { return r.get() == t || !r; });
    }
    // Changes between the two loops: exit handlers still find the old object here, enter handlers
    // the new one.
    d.pointerEnter = newEnter;
    for (SceneObject* t = newEnter; t && t != root; t = t->parent()) {
        ExecuteEvents::Execute<IPointerEnterHandler>(t, d, &IPointerEnterHandler::OnPointerEnter);
        d.hovered.push_back(t);
    }
}

bool EventSystem::SendUpdateSelected() {
    SceneObject* sel = mSelected.get();
    if (!sel) return false;
    BaseEventData e;
    ExecuteEvents::Execute<IUpdateSelectedHandler>(sel, e, &IUpdateSelectedHandler::OnUpdateSelected);
    // True when the handler marked the event used, which makes Process skip SendNavigation.
    return e.used;
}

void EventSystem::SendNavigation() {
    SceneObject* sel = mSelected.get();
    if (!sel) return;
    AxisEventData move;
    // At most one direction is sent each frame; with several keys down, left wins, then right, up
    // and down.
    if (Input::GetKeyDown(KeyCode::LeftArrow)) move.moveDir = MoveDirection::Left, move.moveVector = {-1, 0};
    else if (Input::GetKeyDown(KeyCode::RightArrow)) move.moveDir = MoveDirection::Right, move.moveVector = {1, 0};
    else if (Input::GetKeyDown(KeyCode::UpArrow)) move.moveDir = MoveDirection::Up, move.moveVector = {0, 1};
    else if (Input::GetKeyDown(KeyCode::DownArrow)) move.moveDir = MoveDirection::Down, move.moveVector = {0, -1};
    if (move.moveDir != MoveDirection::None) ExecuteEvents::Execute<IMoveHandler>(sel, move, &IMoveHandler::OnMove);
    // Read again because OnMove may have changed the selection; submit then goes to the newly
    // selected object.
    if (!(sel = mSelected.get())) return;
    BaseEventData e;
    if (Input::GetKeyDown(KeyCode::Return)) ExecuteEvents::Execute<ISubmitHandler>(sel, e, &ISubmitHandler::OnSubmit);
    // Checked once more, since the submit handler may have cleared or changed the selection.
    if (Input::GetKeyDown(KeyCode::Escape) && (sel = mSelected.get()))
        ExecuteEvents::Execute<ICancelHandler>(sel, e, &ICancelHandler::OnCancel);
}

std::vector<PhysicsRaycaster*> PhysicsRaycaster::All() {
    std::vector<PhysicsRaycaster*> out;
    for (auto& r : raycasters())
        if (PhysicsRaycaster* p = r.get()) out.push_back(p);
    return out;
}
void PhysicsRaycaster::OnEnable() {
    // Must come before the push: the first call runs OnReset, which empties the raycaster list and
    // would drop this entry.
    EventSystem::current();
    raycasters().push_back(this);
}
void PhysicsRaycaster::OnDisable() {
    std::erase_if(raycasters(), [this](const Ref<PhysicsRaycaster>& r) { return !r || r.get() == this; });
}

void PhysicsRaycaster::Deserialize(const nlohmann::json& f, TemplateContext&) {
    // Passes through a signed int and back with its bits unchanged, so -1 becomes a mask with all
    // 32 bits set.
    int mask = static_cast<int>(eventMask);
    json_fields::Read(f, "eventMask", mask);
    eventMask = static_cast<uint32_t>(mask);
}

// Several functions may be added for one type; Fire runs them in the order added.
void EventTrigger::AddTrigger(EventTriggerType type, std::function<void(BaseEventData&)> fn) {
    mTriggers.emplace_back(type, std::move(fn));
}

void EventTrigger::Fire(EventTriggerType type, BaseEventData& e) {
    for (size_t i = 0; i < mTriggers.size(); ++i)
        if (mTriggers[i].first == type) {
            // Copied before the call, because a function that adds a trigger can make the list
            // move its storage. The size is read anew each round, so an added trigger of the same
            // type runs in this pass too.
            auto fn = mTriggers[i].second;
            fn(e);
        }
}

}  // namespace engine
