/*
 * Keeps switched-off objects for reuse, in one queue for each object name, and makes new ones from
 * templates when a queue has none to give. Objects go out through CreatePool or TakeAsNew and come
 * back through RecycleObj, either directly or by way of RecyclePool, whose waiting list is worked
 * off by a repeating tick. The object's name is the key on the way back, so renaming one in play
 * sends it to another queue. Queues hold Refs, which give null once their object is destroyed.
 */
#include "framework/PoolManager.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"

using namespace engine;

REGISTER_COMPONENT(PoolManager);

const char* PoolTypePrefix(PoolType type) {
    switch (type) {
        case PoolType::Bullet: return "Entities/Prefabs/Bullets/";
        case PoolType::Weapon: return "Entities/Prefabs/Weapon/";
        case PoolType::Object: return "Entities/Prefabs/";
        case PoolType::Effect: return "Effect/";
        case PoolType::Map: return "Entities/Prefabs/Map/";
        default: return "";
    }
}

// The queue must not be empty. Taken slots stay in front of mHead, so taking shifts nothing, and
// clear keeps the vector's capacity for later returns.
void RestingQueue::pop_front() {
    mItems[mHead++] = nullptr;
    if (empty()) {
        mItems.clear();
        mHead = 0;
    }
}

void RestingQueue::emplace_back(engine::SceneObject* obj) {
    if (mHead > 0 && mItems.size() == mItems.capacity()) {  // the taken ones make room
        // With 16 slots full and 6 of them taken, the other 10 move to the front and the new
        // object becomes the 11th without a heap call.
        mItems.erase(mItems.begin(), mItems.begin() + static_cast<long>(mHead));
        mHead = 0;
    }
    mItems.emplace_back(obj);
}

void RestingQueue::NoteMade(engine::SceneObject* obj) {
    if (mMade.size() == mMade.capacity()) {
        // Destroyed objects are dropped before any growth. With room for 16, 9 survivors double it
        // to 32, while 8 leave it at 16, half free.
        std::erase_if(mMade, [](const Item& made) { return !made; });
        // Mostly alive: room for as many again, so the next clearing is as far off.
        if (mMade.size() * 2 > mMade.capacity()) mMade.reserve(std::max<size_t>(16, mMade.capacity() * 2));
    }
    mMade.emplace_back(obj);
    // Resting room follows the number made, not the number returned: a 17th object with room for
    // 16 raises it to 34.
    if (mMade.size() > mItems.capacity()) mItems.reserve(std::max<size_t>(16, mMade.size() * 2));
}

void PoolManager::Awake() {
    // IsInvoking, InvokeRepeating and CancelInvoke below use this same text, so it must change in
    // all of them together.
    RegisterMethod("UpdateRecycleList", &PoolManager::UpdateRecycleList);
    _lis_AwaitRecycle.reserve(kAwaitRoom);
}

// A reused object keeps the parent it rested under; parent counts only when a new one is made.
// TakeAsNew applies it in both cases.
SceneObject* PoolManager::CreatePool(const std::string& objName, PoolType type, Transform* parent) {
    if (SceneObject* obj = TakeResting(objName)) {
        obj->SetActive(true);
        return obj;
    }
    return Make(objName, type, parent);
}

SceneObject* PoolManager::TakeAsNew(const std::string& objName, PoolType type, Transform* parent) {
    if (SceneObject* obj = TakeResting(objName)) {
        obj->transform().SetParent(parent, false);
        obj->SetActive(true);
        return obj;
    }
    return Make(objName, type, parent);
}

SceneObject* PoolManager::TakeResting(const std::string& objName) {
    auto it = _poolDic.find(objName);
    if (it == _poolDic.end()) return nullptr;
    auto& resting = it->second;
    while (!resting.empty()) {
        SceneObject* obj = resting.front().get();
        resting.pop_front();
        if (obj) return obj;  // else destroyed while resting
    }
    return nullptr;
}

SceneObject* PoolManager::Make(const std::string& objName, PoolType type, Transform* parent) {
    // The lookup is remembered by name, a failed one as an empty path, so the template is looked
    // for once. type therefore counts only at the first request for a name.
    auto [prefab, added] = _prefabs.try_emplace(objName);
    if (added) {
        std::string path = PoolTypePrefix(type) + objName;
        if (Resources::TemplateExists(path)) prefab->second = path;
    }
    SceneObject* obj = prefab->second.empty()
                           ? nullptr
                           : Resources::Instantiate(prefab->second, parent ? &parent->gameObject() : nullptr);
    if (!obj) {
        Log::Error(Str("PoolManager: no object template for '", objName, "' (", PoolTypePrefix(type), objName, ")"));
        return nullptr;
    }
    obj->name = objName;
    _poolDic[objName].NoteMade(obj);
    const Transform& t = obj->transform();
    // try_emplace keeps the pose of the first object made under this name, which RestAsMade puts
    // back.
    _madePoses.try_emplace(objName, Pose{t.localPosition(), t.localScale(), t.localRotation()});
    return obj;
}

void PoolManager::Warm(const std::string& objName, PoolType type, Transform* parent, size_t count) {
    bool colliders = false;
    // Asked for 10 with 4 resting, this makes 6.
    for (size_t resting = RestingCount(objName); resting < count; ++resting) {
        SceneObject* obj = Make(objName, type, parent);
        if (!obj) break;
        RecycleObj(obj);
        // Its physics made now, so its first use in play builds none.
        obj->ForEachInChildren<Collider>([&colliders](Collider* c) {
            c->ReadyToJoin();
            colliders = true;
        }, true);
    }
    if (colliders) Collider::KeepRoomToJoin();
    KeepRoomForInvokes(1);  // the recycle tick, so the first return in play makes no heap call
}

void PoolManager::RecycleObj(SceneObject* obj) {
    if (!obj || !obj->IsAlive()) return;
    auto& resting = _poolDic[obj->name];
    // Only a switched-off object can be resting already: an active one skips the walk of the
    // queue, which holds every bullet resting after a burst of fire.
    if (!obj->activeSelf())
        for (auto& r : resting)
            if (r.get() == obj) {
                Log::Warning(Str("PoolManager: '", obj->name, "' returned twice; it rests once"));
                return;
            }
    obj->SetActive(false);
    resting.emplace_back(obj);
}

void PoolManager::RestAsMade(SceneObject* obj) {
    if (!obj || !obj->IsAlive()) return;
    obj->SetActive(false);
    obj->transform().SetParent(nullptr, false);
    if (auto pose = _madePoses.find(obj->name); pose != _madePoses.end()) {
        obj->transform().SetLocalPosition(pose->second.position);
        obj->transform().SetLocalRotation(pose->second.rotation);
        obj->transform().SetLocalScale(pose->second.scale);
    }
    // The object is already switched off, so RecycleObj walks the queue here and catches a second
    // return.
    RecycleObj(obj);
}

SceneObject* PoolManager::PlayEffect(const std::string& objName, Vector3 position, float seconds) {
    SceneObject* fx = CreatePool(objName, PoolType::Effect, nullptr);
    if (!fx) return nullptr;
    fx->transform().SetPosition(position);
    // A pooled effect comes back with its last play over: it starts afresh.
    fx->ForEachInChildren<ParticleSystem>(
        [](ParticleSystem* particles) {
            particles->Stop(false, true);
            particles->Play(false);
        },
        true);
    // The caller may use fx only until this return; afterwards it can be handed out again.
    RecyclePool(seconds, fx, false);
    return fx;
}

// The tick runs every 0.1 s, so a return comes a little late: 0.25 s asked for as the tick starts
// ends at about 0.3 s. An object destroyed while waiting leaves a null Ref, which RecycleObj
// ignores.
void PoolManager::RecyclePool(float dtime, SceneObject* pool, bool isNullParent) {
    _lis_AwaitRecycle.push_back({dtime, Time::time(), isNullParent, Ref<SceneObject>(pool)});
    if (!IsInvoking("UpdateRecycleList")) InvokeRepeating("UpdateRecycleList", 0.0f, 0.1f);
}

void PoolManager::UpdateRecycleList() {
    _cancellation = static_cast<int>(_lis_AwaitRecycle.size());
    if (_cancellation == 0) return;
    const float now = Time::time();
    // The ones still waiting close up in one pass, in their order (a burst of effects ending
    // together must not shift the list once for each); returns made meanwhile join at the end
    // and are looked at in this pass too.
    size_t kept = 0;
    for (size_t i = 0; i < _lis_AwaitRecycle.size(); ++i) {
        AwaitRecycle& entry = _lis_AwaitRecycle[i];
        if (!(entry.AwaitTime < now - entry.StartTime)) {
            // With the second of three due, the third moves from index 1 + 1 to 1 and the erase
            // below cuts from 2.
            if (kept != i) _lis_AwaitRecycle[kept] = std::move(entry);
            ++kept;
            continue;
        }
        // Moved out first: a return made during RecycleObj adds to the list, which may move its
        // storage and leave entry dangling.
        const Ref<SceneObject> pooled = std::move(entry.Pool);
        SceneObject* obj = pooled.get();
        if (entry.IsNullParent && obj) obj->SetParent(nullptr, true);
        RecycleObj(obj);
        if (--_cancellation <= 0) CancelInvoke("UpdateRecycleList");
    }
    _lis_AwaitRecycle.erase(_lis_AwaitRecycle.begin() + static_cast<long>(kept), _lis_AwaitRecycle.end());
}

// Reaches resting objects only. Those in play live on, and returning one opens a new queue for its
// name. Known template paths and first poses are kept.
void PoolManager::DestroyAllObj() {
    for (auto& [name, resting] : _poolDic)
        for (auto& r : resting)
            if (SceneObject* obj = r.get()) Destroy(obj);
    _poolDic.clear();
}

void PoolManager::DestroyObj(SceneObject* obj) {
    if (!obj) return;
    // Compares raw pointers, as get gives null for an object no longer alive. The entry goes
    // before Destroy, so TakeResting cannot hand the object out.
    if (auto it = _poolDic.find(obj->name); it != _poolDic.end())
        it->second.erase_if([obj](const Ref<SceneObject>& r) { return r.rawUnchecked() == obj; });
    if (obj->IsAlive()) Destroy(obj);
}

void PoolManager::DestroyResting(const std::string& objName) {
    auto it = _poolDic.find(objName);
    if (it == _poolDic.end()) return;
    for (auto& r : it->second)
        if (SceneObject* obj = r.get()) Destroy(obj);
    it->second.clear();
}

size_t PoolManager::RestingRoom(const std::string& objName) const {
    auto it = _poolDic.find(objName);
    return it == _poolDic.end() ? 0 : it->second.room();
}

// Destroyed entries do not count, so Warm makes up for them.
size_t PoolManager::RestingCount(const std::string& objName) const {
    auto it = _poolDic.find(objName);
    if (it == _poolDic.end()) return 0;
    return static_cast<size_t>(std::count_if(it->second.begin(), it->second.end(), [](auto& r) { return r.get() != nullptr; }));
}
