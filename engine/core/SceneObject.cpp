/*
 * Implements the object tree: poses that are computed on demand, ownership moves between parents
 * and scenes, and the wake and sleep calls of components. A local pose change marks the world
 * values of the transform and everything below it stale, and the getters recompute each value when
 * it is next read. Structural edits raise version counters that caches elsewhere compare.
 * Activation compares activeInHierarchy() before and after a change and runs PropagateActivation
 * only when it differs. Objects change hands as unique_ptr, detached from the old owner first and
 * then adopted by the new one.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <bit>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {

// ---- Transform -------------------------------------------------------------------------

const Transform* Transform::parentTransform() const {
    SceneObject* p = mOwner.parent();
    return p ? &p->transform() : nullptr;
}

// Marks all five cached values stale, then does the same for every descendant. This keeps the rule
// the getters rest on: a cleared stale bit means that neither this transform nor one above it has
// changed since the value was computed.
void Transform::Changed() {
    mStale = kAll;
    ++mVersion;
    ++sChanges;
    if (mWatcher && !mListed) List();
    if (!mOwner.children().empty()) ChangedBelow();  // most moved objects have no children
}

Transform::~Transform() {
    // The slot is nulled, not erased, because erasing would shift the later entries and make their
    // mListSlot wrong.
    if (mListed) MovedList()[mListSlot] = nullptr;
}

// Never freed: transforms destroyed at exit may still take themselves off it. Room for a busy
// scene's moves from the start, so a frame that moves more than the ones before it does not
// grow the list.
std::vector<Transform*>& Transform::MovedList() {
    static auto* list = [] {
        auto* made = new std::vector<Transform*>();
        made->reserve(4096);
        return made;
    }();
    return *list;
}

void Transform::List() {
    std::vector<Transform*>& list = MovedList();
    mListed = true;
    mListSlot = static_cast<uint32_t>(list.size());
    list.push_back(this);
}

// Passing null stops future listing but leaves an entry already in the list until the next clear,
// so a reader can meet a listed transform whose watcher() is null.
void Transform::Watch(void* data) {
    mWatcher = data;
    if (data && !mListed) List();
}

void Transform::ClearWatchedMoves() {
    std::vector<Transform*>& list = MovedList();
    // The flags must drop along with the entries: a transform still marked as listed would not be
    // listed on its next move, and its destructor would write to a slot that no longer exists.
    for (Transform* t : list)
        if (t) t->mListed = false;
    list.clear();
}

void Transform::ChangedBelow() {
    for (auto& c : mOwner.children()) c->transform().Changed();
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    if (mStale & kMatrix) {
        Matrix4x4 local = Matrix4x4::TRS(mLocalPosition, mLocalRotation, mLocalScale);
        const Transform* p = parentTransform();
        // The parent's matrix is fetched through its own cache, so after a move high in the tree
        // each ancestor is rebuilt once, however many children ask. Parent times local means that
        // the local pose is applied to a point first.
        mMatrix = p ? p->localToWorldMatrix() * local : local;
        mStale &= ~kMatrix;
    }
    return mMatrix;
}

const Matrix4x4& Transform::worldToLocalMatrix() const {
    if (mStale & kInverse) {
        mInverse = localToWorldMatrix().inverse();
        mStale &= ~kInverse;
    }
    return mInverse;
}

Vector3 Transform::position() const {
    const Transform* p = parentTransform();
    // Without a parent the local value is the world value, so it is returned directly and the
    // cache and its stale bit are not used. rotation() and lossyScale() do the same.
    if (!p) return mLocalPosition;
    if (mStale & kPosition) {
        mPosition = p->TransformPoint(mLocalPosition);
        mStale &= ~kPosition;
    }
    return mPosition;
}

void Transform::SetPosition(Vector3 p) {
    if (const Transform* par = parentTransform()) SetLocalPosition(par->InverseTransformPoint(p));
    else SetLocalPosition(p);
}

Quaternion Transform::rotation() const {
    const Transform* p = parentTransform();
    if (!p) return mLocalRotation;
    if (mStale & kRotation) {
        mRotation = (p->rotation() * mLocalRotation).normalized();
        mStale &= ~kRotation;
    }
    return mRotation;
}

void Transform::SetRotation(Quaternion q) {
    // Solves parent * local = q for local, hence the inverse on the left. Normalizing keeps
    // rounding errors from building up over repeated turns.
    if (const Transform* p = parentTransform()) SetLocalRotation((p->rotation().inverse() * q).normalized());
    else SetLocalRotation(q.normalized());
}

Vector3 Transform::lossyScale() const {
    const Transform* p = parentTransform();
    if (!p) return mLocalScale;
    if (mStale & kScale) {
        // A product per axis that ignores rotation: parent (2, 2, 2) and local (3, 1, 1) give (6,
        // 2, 2). A child turned 90 degrees about z under a parent of (2, 1, 1) still reports 2 on
        // its own x axis.
        mScale = Vector3::Scale(p->lossyScale(), mLocalScale);
        mStale &= ~kScale;
    }
    return mScale;
}

void Transform::Translate(Vector3 d, bool worldSpace) {
    // A local delta is turned by the world rotation but not scaled, so its length stays in world
    // units even below a scaled parent.
    SetPosition(position() + (worldSpace ? d : TransformDirection(d)));
}

void Transform::Rotate(Vector3 e, bool worldSpace) {
    Quaternion q = Quaternion::Euler(e);
    // The side of the product picks the axes: q on the left turns about the world's axes, q on the
    // right about the object's own.
    if (worldSpace) SetRotation(q * rotation());
    else SetLocalRotation((mLocalRotation * q).normalized());
}

void Transform::LookAt(Vector3 target, Vector3 up) {
    Vector3 d = target - position();
    // The limit is on the squared length, so a target closer than about 0.000001 units gives no
    // usable direction and the rotation stays as it was.
    if (d.sqrMagnitude() > 1e-12f) SetRotation(Quaternion::LookRotation(d, up));
}

Transform* Transform::parent() const {
    SceneObject* p = mOwner.parent();
    return p ? &p->transform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool stays) { mOwner.SetParent(parent ? &parent->gameObject() : nullptr, stays); }
int Transform::childCount() const { return mOwner.childCount(); }
Transform* Transform::GetChild(int i) const {
    SceneObject* c = mOwner.GetChild(i);
    return c ? &c->transform() : nullptr;
}
Transform* Transform::Find(std::string_view path) const {
    SceneObject* c = mOwner.FindChild(path);
    return c ? &c->transform() : nullptr;
}
int Transform::GetSiblingIndex() const { return mOwner.GetSiblingIndex(); }
void Transform::SetSiblingIndex(int i) { mOwner.SetSiblingIndex(i); }
// Any index past the end would do, since SetSiblingIndex clamps it: with four siblings it becomes
// 3.
void Transform::SetAsLastSibling() { mOwner.SetSiblingIndex(1 << 30); }
// The walk starts at the owner itself, so a transform counts as a child of itself.
bool Transform::IsChildOf(const Transform* a) const {
    for (const SceneObject* o = &mOwner; o; o = o->parent())
        if (&o->transform() == a) return true;
    return false;
}
Transform* Transform::root() const {
    SceneObject* o = &mOwner;
    while (o->parent()) o = o->parent();
    return &o->transform();
}

// ---- SceneObject -----------------------------------------------------------------------

SceneObject::SceneObject(std::string n) : name(std::move(n)), mTransform(*this) {}

// The clears are explicit because members are destroyed in reverse order of declaration, which
// alone would free the components before the children.
SceneObject::~SceneObject() {
    // Children first, then components; lifecycle calls have run already (DestroyNow).
    mChildren.clear();
    mComponents.clear();
}

SceneObject* SceneObject::Create(std::string name, SceneObject* parent) {
    auto obj = std::make_unique<SceneObject>(std::move(name));
    return AttachBuilt(std::move(obj), parent, false);
}

void SceneObject::SetLayerRecursively(int layer) {
    SetLayer(layer);
    for (auto& c : mChildren) c->SetLayerRecursively(layer);
}

// An object under construction counts as inactive together with all below it, so components
// attached to it in that state are stored but not woken.
bool SceneObject::activeInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->mParent)
        if (!o->mActiveSelf || o->mConstructing) return false;
    return true;
}

Scene* SceneObject::scene() const {
    const SceneObject* o = this;
    while (o->mParent) o = o->mParent;
    return o->mScene;
}

SceneObject* SceneObject::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return mChildren[static_cast<size_t>(index)].get();
}

void SceneObject::SetActive(bool active) {
    if (mActiveSelf == active) return;
    bool before = activeInHierarchy();
    mActiveSelf = active;
    // Counted even when a parent is inactive and no component gets a call, since the object's own
    // flag did change.
    NoteSwitch(this);
    bool after = activeInHierarchy();
    // Under an inactive parent both values are false, so only the flag changes; the calls come
    // later, when the parent is activated and its walk reaches this object.
    if (before != after) PropagateActivation(after);
}

// Takes a component through the wake steps it still lacks: Awake once in its life, then OnEnable
// each time it becomes active and enabled. Each flag is set before its call, so a nested
// activation started from inside Awake or OnEnable does not make the same call again.
void SceneObject::ActivateComponent(Component* c) {
    auto& st = c->state();
    if (st.destroyed) return;
    Ref<SceneObject> self(this);
    if (!st.awoken) {
        st.awoken = true;
        if (c->ContactCalls()) ++Component::contactListenersWoken;
        Engine::SafeCall("Awake", c, [c] { c->Awake(); });
        // Awake may have destroyed the object or the component, or switched the object off. The
        // object is tested first because the later tests read data that goes with it.
        if (!self || st.destroyed || !activeInHierarchy()) return;
    }
    if (c->enabled() && !st.enabledCalled) {
        st.enabledCalled = true;
        Engine::Instance().RegisterRunning(c);
        // Only a component that has not started is queued, so switching an object off and on after
        // its start brings OnEnable again but no second Start.
        if (!st.started) Engine::Instance().QueueStart(c);
        Engine::SafeCall("OnEnable", c, [c] { c->OnEnable(); });
    }
}

// Visits an object's components before its children, in both directions, so a parent's components
// wake before those below it. EnterCall and LeaveCall must stay paired around the whole walk,
// nested walks included.
void SceneObject::PropagateActivation(bool nowActive) {
    Ref<SceneObject> self(this);
    Engine& e = Engine::Instance();
    e.EnterCall();
    if (nowActive) {
        // Components by index: Awake may add components or children.
        for (size_t i = 0; i < mComponents.size() && self && activeInHierarchy(); ++i) {
            Ref<Component> c(mComponents[i].get());
            ActivateComponent(c.get());
        }
        for (size_t i = 0; i < mChildren.size() && self && activeInHierarchy(); ++i) {
            SceneObject* ch = mChildren[i].get();
            // A child switched off by its own flag is passed over with its whole subtree; it stays
            // asleep until its own SetActive(true).
            if (ch->mActiveSelf) ch->PropagateActivation(true);
        }
    } else {
        for (size_t i = 0; i < mComponents.size() && self; ++i) {
            Component* c = mComponents[i].get();
            // Routines are stopped for every component, even a disabled one that gets no OnDisable
            // below.
            c->StopAllRoutines();
            if (c->state().enabledCalled) {
                c->state().enabledCalled = false;
                e.UnregisterRunning(c);
                Engine::SafeCall("OnDisable", c, [c] { c->OnDisable(); });
            }
        }
        for (size_t i = 0; i < mChildren.size() && self; ++i) {
            SceneObject* ch = mChildren[i].get();
            if (ch->mActiveSelf) ch->PropagateActivation(false);
        }
    }
    e.LeaveCall();
}

// Raises the global counter and that of this object and each ancestor. Detaching and adopting call
// it on the parent, not on the moved child, whose own subtree is unchanged.
void SceneObject::StructureChanged() {
    ++sStructureVersion;
    for (SceneObject* o = this; o; o = o->mParent) ++o->mSubtreeVersion;
}

void SceneObject::CollectSubtree(std::vector<SceneObject*>& out) {
    out.push_back(this);
    for (auto& c : mChildren) c->CollectSubtree(out);
}

void SceneObject::AttachComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->SetOwner(this);
    // The component is owned and in the list before it wakes, so its Awake can already find it
    // through the object. The raw pointer stays valid because moving a unique_ptr does not move
    // what it points to.
    mComponents.push_back(std::move(c));
    StructureChanged();
    if (activeInHierarchy()) {
        Engine::Instance().EnterCall();
        ActivateComponent(raw);
        Engine::Instance().LeaveCall();
    }
}

Component* SceneObject::AddComponent(const std::string& typeName) {
    auto c = ComponentRegistry::Create(typeName);
    if (!c) {
        Log::Warning(Str("AddComponent: unknown component type '", typeName, "' on '", name, "'"));
        return nullptr;
    }
    Ref<Component> added(c.get());
    AttachComponent(std::move(c));
    return added.get();
}

void SceneObject::RemoveComponentNow(Component* c) {
    for (auto it = mComponents.begin(); it != mComponents.end(); ++it)
        if (it->get() == c) {
            StructureChanged();
            mComponents.erase(it);
            return;
        }
}

std::unique_ptr<SceneObject> SceneObject::DetachChild(SceneObject* child) {
    for (auto it = mChildren.begin(); it != mChildren.end(); ++it)
        if (it->get() == child) {
            auto out = std::move(*it);
            mChildren.erase(it);
            out->mParent = nullptr;
            out->mTransform.Changed();
            StructureChanged();
            return out;
        }
    return nullptr;
}

void SceneObject::KeepRoom(size_t components, size_t children) {
    // Rounds up to a power of two, the capacity that doubling growth would reach: 5 components
    // reserve 8. Room that already suffices is left alone.
    if (components > mComponents.capacity()) mComponents.reserve(std::bit_ceil(components));
    if (children > mChildren.capacity()) mChildren.reserve(std::bit_ceil(children));
}

void SceneObject::AdoptChild(std::unique_ptr<SceneObject> child, int index) {
    child->mParent = this;
    // Only roots carry a scene pointer; scene() climbs to the root to read it, so one left on a
    // child would go stale unnoticed.
    child->mScene = nullptr;
    child->mTransform.Changed();
    StructureChanged();
    // No wake or sleep calls are made here. A caller that moves a live object must compare its
    // activity before and after, as SetParent does.
    if (index < 0 || index >= childCount()) mChildren.push_back(std::move(child));
    else mChildren.insert(mChildren.begin() + index, std::move(child));
}

// Moves the object with its subtree. The order matters: refuse cycles, read world pose and
// activity under the old parent, change owner, restore the pose, and only then run activation
// calls, so those calls see the final place and pose.
void SceneObject::SetParent(SceneObject* newParent, bool stays) {
    if (newParent == mParent) return;
    for (SceneObject* p = newParent; p; p = p->mParent)
        if (p == this) {
            Log::Warning(Str("SetParent: '", name, "' cannot become a child of its own descendant"));
            return;
        }
    Vector3 wp = mTransform.position();
    Quaternion wr = mTransform.rotation();
    Vector3 ws = mTransform.lossyScale();
    bool before = activeInHierarchy();

    std::unique_ptr<SceneObject> self;
    if (mParent) self = mParent->DetachChild(this);
    else if (mScene) self = mScene->RemoveRoot(this);
    // An object with neither parent nor scene is owned by someone else, so there is no unique_ptr
    // to take and nothing changes.
    if (!self) return;

    if (newParent) newParent->AdoptChild(std::move(self));
    else {
        Scene* target = SceneManager::GetActiveScene();
        if (!target) target = SceneManager::RunLongScene();
        target->AddRoot(std::move(self));
    }
    // The hook runs before the pose is restored, so what it reads here is the old local pose under
    // the new parent.
    if (onParentChanged) onParentChanged(*this);
    if (stays) {
        mTransform.SetPosition(wp);
        mTransform.SetRotation(wr);
        Vector3 ps = newParent ? newParent->transform().lossyScale() : Vector3::one();
        // Local scale is world scale divided by the parent's, per axis: world 6 under a parent of
        // 2 gives 3. For a parent axis of about zero the world value is kept, which avoids a
        // division by zero.
        auto div = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
        mTransform.SetLocalScale({div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)});
    }
    bool after = activeInHierarchy();
    if (before != after) PropagateActivation(after);
}

// Takes the first child with a matching name at each level and does not back up: for "a/b" with
// two children named a, only the first is searched for b. An empty path gives null, not this
// object.
SceneObject* SceneObject::FindChild(std::string_view path) const {
    const SceneObject* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (auto& c : cur->mChildren)
            if (c->name == part) { next = c.get(); break; }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<SceneObject*>(cur == this ? nullptr : cur);
}

// Looks at all direct children before going deeper, then searches child by child, so this is not a
// full level order: a match deep below the first child wins over a direct child of the second.
SceneObject* SceneObject::FindInHierarchy(std::string_view n) const {
    for (auto& c : mChildren)
        if (c->name == n) return c.get();
    for (auto& c : mChildren)
        if (SceneObject* f = c->FindInHierarchy(n)) return f;
    return nullptr;
}

int SceneObject::GetSiblingIndex() const {
    // An object with neither parent nor scene falls back to its own child list, where it cannot be
    // found, so the result is 0.
    const auto& list = mParent ? mParent->mChildren : (mScene ? mScene->roots() : mChildren);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return 0;
}

void SceneObject::SetSiblingIndex(int index) {
    if (!mParent) return;  // roots keep their order
    auto& list = mParent->mChildren;
    int cur = GetSiblingIndex();
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (cur == index) return;
    auto self = std::move(list[static_cast<size_t>(cur)]);
    list.erase(list.begin() + cur);
    // The index is the final place, with no correction for the erase: moving A to 2 in A B C D
    // leaves B C D, and inserting at 2 gives B C A D. The clamp keeps it within the shortened
    // list.
    list.insert(list.begin() + index, std::move(self));
    mParent->StructureChanged();
}

// Brings both objects to equal depth, then climbs in step until they share a parent, and compares
// those two siblings. For R/A/X and R/B, X first climbs to A, and the order of A and B under R
// decides. An object is not before itself.
bool SceneObject::BeforeInScenes(const SceneObject& a, const SceneObject& b) {
    auto depth = [](const SceneObject* o) {
        int d = 0;
        for (; o->mParent; o = o->mParent) ++d;
        return d;
    };
    const SceneObject *x = &a, *y = &b;
    int dx = depth(x), dy = depth(y);
    while (dx > dy) { x = x->mParent; --dx; }
    while (dy > dx) { y = y->mParent; --dy; }
    if (x == y) return &a != &b && x == &a;  // an object comes before what is below it
    while (x->mParent != y->mParent) {
        x = x->mParent;
        y = y->mParent;
    }
    if (x->mParent) return x->GetSiblingIndex() < y->GetSiblingIndex();
    const Scene *sx = x->mScene, *sy = y->mScene;
    if (sx != sy) {
        // Whichever scene turns up first in load order decides; if neither is loaded, the answer
        // is false.
        for (const Scene* s : SceneManager::LoadedScenes()) {
            if (s == sx) return true;
            if (s == sy) return false;
        }
        return false;
    }
    return x->GetSiblingIndex() < y->GetSiblingIndex();
}

std::string SceneObject::Path() const {
    std::string path;
    AppendPath(path);
    return path;
}

// The parents write first, so the path comes out from the root down in one string, without a
// temporary at each level.
void SceneObject::AppendPath(std::string& out) const {
    if (mParent) {
        mParent->AppendPath(out);
        out += '/';
    }
    out += name;
}

bool SceneObject::SendMessage(std::string_view method, const MessageArg& arg) {
    bool any = false;
    Ref<SceneObject> self(this);
    for (size_t i = 0; i < mComponents.size() && self; ++i)
        if (mComponents[i]->ReceiveMessage(method, arg)) any = true;
    if (!any) Log::Warning(Str("SendMessage: no component of '", name, "' has a method '", method, "'"));
    return any;
}

void SceneObject::BroadcastMessage(std::string_view method, const MessageArg& arg) {
    std::vector<SceneObject*> all;
    CollectSubtree(all);
    // The receivers are fixed before the first call: objects added by a handler are not reached,
    // and those destroyed by one read as null and are skipped. Unlike SendMessage, an unknown
    // method is not logged.
    std::vector<Ref<SceneObject>> refs(all.begin(), all.end());
    for (auto& r : refs)
        if (SceneObject* o = r.get())
            for (size_t i = 0; i < o->mComponents.size(); ++i) o->mComponents[i]->ReceiveMessage(method, arg);
}

SceneObject* SceneObject::Find(std::string_view path) {
    // A leading slash limits the search to roots: "/Canvas" matches only a root, "Canvas" an
    // object at any depth.
    bool rooted = !path.empty() && path.front() == '/';
    if (rooted) path.remove_prefix(1);
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    std::vector<SceneObject*> stack;
    for (Scene* s : SceneManager::LoadedScenes()) {
        for (auto& root : s->roots()) {
            if (!root->activeInHierarchy()) continue;
            if (!rest.empty() || rooted) {
                if (root->name != first) continue;
                SceneObject* f = rest.empty() ? root.get() : root->FindChild(rest);
                // FindChild also returns inactive objects, so the result is checked here; an
                // inactive match sends the search on to the next root.
                if (f && f->activeInHierarchy()) return f;
                continue;
            }
            // A plain name: breadth by roots, then depth below each root.
            stack.assign(1, root.get());
            while (!stack.empty()) {
                SceneObject* o = stack.back();
                stack.pop_back();
                if (!o->activeInHierarchy()) continue;
                if (o->name == first) return o;
                // Pushed in reverse so that the first child is popped first: children A and B go
                // on as B, A, and A with all below it is visited before B.
                for (auto it = o->mChildren.rbegin(); it != o->mChildren.rend(); ++it) stack.push_back(it->get());
            }
        }
    }
    return nullptr;
}

std::vector<SceneObject*> SceneObject::FindAllNamed(std::string_view n) {
    std::vector<SceneObject*> out, all;
    for (Scene* s : SceneManager::LoadedScenes())
        for (auto& root : s->roots()) {
            all.clear();
            root->CollectSubtree(all);
            for (SceneObject* o : all)
                if (o->name == n) out.push_back(o);
        }
    return out;
}

std::unique_ptr<SceneObject> SceneObject::CloneDetached() const {
    std::unique_ptr<SceneObject> copy;
    if (mSourceNode) {
        // The copy starts from the template's data, not from this object's present state; only the
        // name, active flag and local pose are carried over at the end. The document goes along
        // because the node is a plain pointer into it.
        copy = BuildFromNode(*mSourceNode, "clone of " + name, mSourceDoc);
    } else {
        copy = std::make_unique<SceneObject>(name);
        copy->tag = tag;
        copy->mLayer = mLayer;
        for (auto& c : mComponents) {
            // Component types the registry does not know are left out, and the fields of the
            // others are not copied. They are stored without AttachComponent, so nothing wakes
            // while the copy is still detached.
            if (auto nc = ComponentRegistry::Create(c->TypeName())) {
                nc->SetOwner(copy.get());
                copy->mComponents.push_back(std::move(nc));
            }
        }
        for (auto& ch : mChildren)
            if (auto cc = ch->CloneDetached()) copy->AdoptChild(std::move(cc));
    }
    if (!copy) return nullptr;
    copy->name = name;
    // Set directly, since SetActive could start wake calls on a copy that has no parent or scene
    // yet.
    copy->mActiveSelf = mActiveSelf;
    copy->transform().SetLocalPosition(mTransform.localPosition());
    copy->transform().SetLocalRotation(mTransform.localRotation());
    copy->transform().SetLocalScale(mTransform.localScale());
    return copy;
}

SceneObject* SceneObject::Clone(SceneObject* parent) const {
    auto copy = CloneDetached();
    return copy ? AttachBuilt(std::move(copy), parent, false) : nullptr;
}

SceneObject* ClonePattern::Clone(SceneObject* parent) const {
    if (!mNode) return nullptr;
    const auto name = mNode->find("name");
    // The origin is only a label passed to the build; a node whose name is missing or no string is
    // labelled "an object".
    const std::string origin = "clone of " + (name != mNode->end() && name->is_string() ? name->get<std::string>() : "an object");
    return AttachBuilt(BuildFromNode(*mNode, origin, mDoc, nullptr, nullptr, mWithChildren), parent, false);
}

// ---- destroy helpers -------------------------------------------------------------------

void Destroy(SceneObject* o, float delay) {
    if (o) Engine::Instance().QueueDestroy(o, nullptr, delay);
}
void Destroy(Component* c, float delay) {
    if (c) Engine::Instance().QueueDestroy(nullptr, c, delay);
}
void DestroyImmediate(SceneObject* o) {
    if (o) Engine::Instance().DestroyNow(o);
}
void DestroyImmediate(Component* c) {
    if (c) Engine::Instance().DestroyNow(c);
}

void DontDestroyOnLoad(SceneObject* o) {
    if (!o) return;
    // The whole tree moves with its root, because only roots belong to a scene directly. Poses and
    // activity stay as they were, so no activation calls are needed.
    SceneObject* root = &o->transform().root()->gameObject();
    Scene* from = root->scene();
    Scene* runLong = SceneManager::RunLongScene();
    if (from == runLong || !from) return;
    auto owned = from->RemoveRoot(root);
    if (owned) runLong->AddRoot(std::move(owned));
}

}  // namespace engine
