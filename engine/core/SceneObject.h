// SceneObject (the engine's game object) and its Transform.
// Roots are owned by their Scene, children by their parent, components by their object.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Scene;
class SceneObject;

// Local pose as set; world pose (position, rotation, scale, matrices) computed on first use and
// kept until this transform or a parent moves or it is re-parented.
class Transform {
public:
    explicit Transform(SceneObject& owner) : mOwner(owner) {}
    SceneObject& gameObject() const { return mOwner; }

    Vector3 localPosition() const { return mLocalPosition; }
    void SetLocalPosition(Vector3 p) {
        if (Differs(p, mLocalPosition)) { mLocalPosition = p; Changed(); }
    }
    Quaternion localRotation() const { return mLocalRotation; }
    void SetLocalRotation(Quaternion q) {
        if (Differs(q, mLocalRotation)) { mLocalRotation = q; Changed(); }
    }
    Vector3 localEulerAngles() const { return mLocalRotation.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }
    Vector3 localScale() const { return mLocalScale; }
    void SetLocalScale(Vector3 s) {
        if (Differs(s, mLocalScale)) { mLocalScale = s; Changed(); }
    }

    Vector3 position() const;
    void SetPosition(Vector3 p);
    Quaternion rotation() const;
    void SetRotation(Quaternion q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    Vector3 lossyScale() const;

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    void SetForward(Vector3 f) { SetRotation(Quaternion::LookRotation(f)); }

    const Matrix4x4& localToWorldMatrix() const;
    const Matrix4x4& worldToLocalMatrix() const;
    Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
    Vector3 InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return rotation().inverse() * d; }
    Vector3 TransformVector(Vector3 v) const { return localToWorldMatrix().MultiplyVector(v); }

    void Translate(Vector3 delta, bool worldSpace = false);
    void Rotate(Vector3 eulerDegrees, bool worldSpace = false);
    void LookAt(Vector3 worldPoint, Vector3 worldUp = Vector3::up());

    // Hierarchy (forwards to the owning object).
    Transform* parent() const;
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const;
    Transform* GetChild(int index) const;
    // A child path "a/b/c" below this transform; inactive children included.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* ancestor) const;
    Transform* root() const;

    // Changes whenever the world pose may have changed (this transform or a parent moved, or it
    // was re-parented): kept beside a pose read, it tells later whether that pose still holds.
    uint32_t version() const { return mVersion; }
    // Changes whenever any transform's version does: nothing moved while it stays the same.
    static uint32_t changeCount() { return sChanges; }
    // The world pose is stale here and below (moves and re-parenting call it).
    void Changed();

    // A watched transform is listed when its version changes, once until the list is cleared,
    // so its watcher (physics) visits what moved instead of all it watches. Watch() keeps the
    // watcher's own data for the transform (null: no longer watched) and lists it at once, for
    // a first look; an entry is null when its transform went since it was listed.
    void Watch(void* data);
    void* watcher() const { return mWatcher; }
    static const std::vector<Transform*>& watchedMoves() { return MovedList(); }
    static void ClearWatchedMoves();
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

private:
    enum Cached : uint8_t { kMatrix = 1, kInverse = 2, kPosition = 4, kRotation = 8, kScale = 16, kAll = 31 };
    template <typename T>
    static bool Differs(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) != 0; }
    const Transform* parentTransform() const;
    void ChangedBelow();
    void List();
    static std::vector<Transform*>& MovedList();

    SceneObject& mOwner;
    Vector3 mLocalPosition;
    Quaternion mLocalRotation;
    Vector3 mLocalScale = Vector3::one();
    uint32_t mVersion = 0;
    void* mWatcher = nullptr;
    uint32_t mListSlot = 0;  // place in the list of watched moves, while listed
    bool mListed = false;
    mutable uint8_t mStale = kAll;  // world values not computed since the last change
    mutable Vector3 mPosition, mScale;
    mutable Quaternion mRotation;
    mutable Matrix4x4 mMatrix, mInverse;
    static inline uint32_t sChanges = 0;
};

// Which component types are a given class, each found once: room for a fixed number of types,
// so asking never uses the heap (a type beyond the room is cast each time).
struct CastAnswers {
    static constexpr size_t kRoom = 128;
    const std::type_info* types[kRoom] = {};
    bool answers[kRoom] = {};
    // The answer kept for `type` (`added` when its place was just taken), or null when full.
    bool* Find(const std::type_info* type, bool& added) {
        size_t i = (reinterpret_cast<uintptr_t>(type) >> 3) * 0x9E3779B1u % kRoom;
        for (size_t n = 0; n < kRoom; ++n, i = (i + 1) % kRoom) {
            added = !types[i];
            if (added) types[i] = type;
            if (added || types[i] == type) return &answers[i];
        }
        return nullptr;
    }
};

// dynamic_cast<T*>(c), answered once per component type when T is a component class: a cast
// walks the class tree comparing type names at each step, and lookups by type try every
// component of the objects they visit. Objects live on the main thread.
template <typename T>
T* CastComponent(Component* c) {
    if constexpr (std::is_same_v<std::remove_cv_t<T>, Component>) {
        return c;
    } else if constexpr (std::is_base_of_v<Component, T>) {
        static CastAnswers known;
        bool added = false;
        bool* is = known.Find(&typeid(*c), added);
        if (!is) return dynamic_cast<T*>(c);
        if (added) *is = dynamic_cast<T*>(c) != nullptr;
        return *is ? static_cast<T*>(c) : nullptr;
    } else {
        return dynamic_cast<T*>(c);
    }
}

class SceneObject : public Object {
public:
    explicit SceneObject(std::string name = "GameObject");
    ~SceneObject() override;

    // A new active object: a root of the active scene, or a child of parent.
    static SceneObject* Create(std::string name = "GameObject", SceneObject* parent = nullptr);

    std::string name;
    std::string tag = "Untagged";

    int layer() const { return mLayer; }
    void SetLayer(int layer) {
        const int was = mLayer;
        mLayer = layer < 0 ? 0 : (layer > 31 ? 31 : layer);
        if (mLayer != was && onLayerChanged) onLayerChanged(*this, was);
    }
    void SetLayerRecursively(int layer);
    bool CompareTag(std::string_view t) const { return tag == t; }

    Transform& transform() { return mTransform; }
    const Transform& transform() const { return mTransform; }

    bool activeSelf() const { return mActiveSelf; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    Scene* scene() const;
    SceneObject* parent() const { return mParent; }
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return mChildren; }
    int childCount() const { return static_cast<int>(mChildren.size()); }
    SceneObject* GetChild(int index) const;
    void SetParent(SceneObject* parent, bool worldPositionStays = true);
    // Room for `components` components and `children` children in all, the room adding them one by
    // one would end with: a template's build grows neither list as it goes.
    void KeepRoom(size_t components, size_t children);
    // A direct child path "a/b"; inactive objects included.
    SceneObject* FindChild(std::string_view path) const;
    // The first object named `name` anywhere below this one (itself excluded), inactive included.
    SceneObject* FindInHierarchy(std::string_view name) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    std::string Path() const;  // "Root/Child/This", for logs
    void AppendPath(std::string& out) const;  // the same added to `out`

    // Wakes the component at once when the object is active. Null when that wake (or a scene
    // load it asked for) destroyed the new component.
    template <typename T, typename... A>
    T* AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        Ref<T> added(c.get());
        AttachComponent(std::move(c));
        return added.get();
    }
    // By registered type name; null (and a log line) when the name is unknown.
    Component* AddComponent(const std::string& typeName);
    template <typename T>
    T* GetComponent() const {
        for (auto& c : mComponents)
            if (auto* t = CastComponent<T>(c.get()); t && !c->state().destroyed) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : mComponents)
            if (auto* t = CastComponent<T>(c.get()); t && !c->state().destroyed) out.push_back(t);
        return out;
    }
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : mChildren)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        ForEachInChildren<T>([&out](T* t) { out.push_back(t); }, includeInactive);
        return out;
    }
    // f(T*) for each of them in the same order, without a list (f must not change the tree).
    template <typename T, typename F>
    void ForEachInChildren(F&& f, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        VisitInChildren<T>(f, includeInactive);
    }
    template <typename T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->mParent)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return mComponents; }

    // Calls `method` on every component of this object that registered it; an unknown
    // name is logged. Returns whether any component received it.
    bool SendMessage(std::string_view method, const MessageArg& arg = {});
    // The same on this object and every descendant.
    void BroadcastMessage(std::string_view method, const MessageArg& arg = {});

    // An active object in the loaded scenes by name or path ("Canvas/TopParent").
    static SceneObject* Find(std::string_view nameOrPath);
    // Every object in the loaded scenes (inactive too) with this name.
    static std::vector<SceneObject*> FindAllNamed(std::string_view name);
    template <typename T>
    static T* FindObjectOfType(bool includeInactive = false);
    template <typename T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false);

    // A fresh copy: from the template node the object was built from, else an empty copy
    // with the same name, pose and component types.
    SceneObject* Clone(SceneObject* parent = nullptr) const;
    std::unique_ptr<SceneObject> CloneDetached() const;
    // The template node it was built from (null for an object built from none) and its document.
    const nlohmann::json* sourceNode() const { return mSourceNode; }
    const std::shared_ptr<const nlohmann::json>& sourceDocument() const { return mSourceDoc; }

    // Engine bookkeeping.
    void AttachComponent(std::unique_ptr<Component> c);
    void RemoveComponentNow(Component* c);
    std::unique_ptr<SceneObject> DetachChild(SceneObject* child);
    void AdoptChild(std::unique_ptr<SceneObject> child, int index = -1);
    void SetSceneRoot(Scene* scene) { mScene = scene; }
    void SetConstructing(bool constructing) { mConstructing = constructing; }
    bool constructing() const { return mConstructing; }
    void SetSourceNode(std::shared_ptr<const nlohmann::json> doc, const nlohmann::json* node) {
        mSourceDoc = std::move(doc);
        mSourceNode = node;
    }
    // Whether `a` comes before `b` in the order a search of the loaded scenes visits objects:
    // scenes in load order, roots in order, each one before its children.
    static bool BeforeInScenes(const SceneObject& a, const SceneObject& b);
    // Changes whenever any object gets or loses a parent, moves among its siblings, or gains or
    // loses a component: what systems that cache who is below whom, and with what, watch.
    static uint32_t structureVersion() { return sStructureVersion; }
    // The same for what is below this object (itself included): what a cache of one subtree
    // (a canvas's UI) watches, untouched by changes elsewhere.
    uint32_t subtreeVersion() const { return mSubtreeVersion; }
    // Changes whenever the active flag of an object that counts its switches changes, or the
    // enabled flag of one of its components (the UI has its objects counted).
    static uint32_t switchVersion() { return sSwitchVersion; }
    void CountSwitches() { mCountsSwitches = true; }
    static void NoteSwitch(const SceneObject* o) {  // for Component::SetEnabled
        if (o && o->mCountsSwitches) ++sSwitchVersion;
    }
    // Called with an object given a new parent (or made a root) by SetParent, for systems that
    // cache who is below whom (physics: which body a collider moves with).
    static inline void (*onParentChanged)(SceneObject& moved) = nullptr;
    // Called with an object whose layer changed, and the layer it had (physics: the trees it
    // keeps per layer).
    static inline void (*onLayerChanged)(SceneObject& object, int was) = nullptr;
    // Runs Awake/OnEnable below this object where it is now active, or OnDisable where not.
    void PropagateActivation(bool nowActive);
    // Collects this object and all descendants, parents first.
    void CollectSubtree(std::vector<SceneObject*>& out);

private:
    template <typename T, typename F>
    void VisitInChildren(F& f, bool includeInactive) const {
        for (auto& c : mComponents)
            if (auto* t = CastComponent<T>(c.get()); t && !c->state().destroyed) f(t);
        for (auto& ch : mChildren)
            if (includeInactive || (ch->mActiveSelf && !ch->mConstructing)) ch->VisitInChildren<T>(f, includeInactive);
    }
    void ActivateComponent(Component* c);
    void StructureChanged();  // here and in every parent's subtree

    Transform mTransform;
    int mLayer = 0;
    bool mActiveSelf = true;
    bool mConstructing = false;
    bool mCountsSwitches = false;
    uint32_t mSubtreeVersion = 0;
    SceneObject* mParent = nullptr;
    Scene* mScene = nullptr;  // set on roots only
    std::vector<std::unique_ptr<SceneObject>> mChildren;
    std::vector<std::unique_ptr<Component>> mComponents;
    std::shared_ptr<const nlohmann::json> mSourceDoc;
    const nlohmann::json* mSourceNode = nullptr;
    static inline uint32_t sStructureVersion = 0;
    static inline uint32_t sSwitchVersion = 0;
};

template <typename T>
T* Component::GetComponent() const { return mOwner ? mOwner->GetComponent<T>() : nullptr; }
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return mOwner ? mOwner->GetComponentInChildren<T>(includeInactive) : nullptr;
}

// What Clone copies an object left as built from, kept without the object: its template node.
// A holder of copies keeps this instead of an inactive original (empty: the object was built
// from no template, and only Clone copies it). Without `withChildren`, copies leave out the
// children the node lists (their holder may add them later from patterns of their own).
class ClonePattern {
public:
    ClonePattern() = default;
    explicit ClonePattern(const SceneObject& original, bool withChildren = true)
        : mDoc(original.sourceDocument()), mNode(original.sourceNode()), mWithChildren(withChildren) {}
    explicit operator bool() const { return mNode != nullptr; }
    // A fresh copy under parent (null when empty).
    SceneObject* Clone(SceneObject* parent) const;

private:
    std::shared_ptr<const nlohmann::json> mDoc;
    const nlohmann::json* mNode = nullptr;
    bool mWithChildren = true;
};

// Destroy at the end of the frame (after `delay` seconds of game time when given).
void Destroy(SceneObject* object, float delay = 0.0f);
void Destroy(Component* component, float delay = 0.0f);
// Destroy at once: for pools and the editor.
void DestroyImmediate(SceneObject* object);
void DestroyImmediate(Component* component);
// Moves the object's root into the run-long scene.
void DontDestroyOnLoad(SceneObject* object);

}  // namespace engine

#include "engine/core/Scene.h"

namespace engine {
template <typename T>
T* SceneObject::FindObjectOfType(bool includeInactive) {
    for (Scene* s : SceneManager::LoadedScenes())
        for (auto& root : s->roots())
            if (auto* t = root->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}
template <typename T>
std::vector<T*> SceneObject::FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    for (Scene* s : SceneManager::LoadedScenes())
        for (auto& root : s->roots()) {
            auto v = root->GetComponentsInChildren<T>(includeInactive);
            out.insert(out.end(), v.begin(), v.end());
        }
    return out;
}
}  // namespace engine
