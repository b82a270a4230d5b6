// PoolManager: resting (inactive) scene objects by object name, handed out again instead of
// instantiating their template anew; objects can also be returned after game-time seconds.
//   auto* go = Singleton<PoolManager>::Instance()->CreatePool("coloured", PoolType::Effect, parent);
//   Singleton<PoolManager>::Instance()->RecyclePool(2.0f, go, false);
// The template cache is keyed by name alone: the first PoolType asked for a name sticks.
#pragma once
#include <algorithm>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/SceneObject.h"
#include "framework/Singleton.h"

enum class PoolType { None = 0, Bullet = 1, Weapon = 2, Object = 3, Effect = 4, Map = 5 };

// The resource folder of a pooled object ("" for None and any unknown value).
const char* PoolTypePrefix(PoolType type);

// The resting objects of one name, oldest first: a queue over a list that keeps its room, so
// taking and returning objects every shot allocates nothing.
class RestingQueue {
public:
    using Item = engine::Ref<engine::SceneObject>;
    bool empty() const { return mHead == mItems.size(); }
    Item& front() { return mItems[mHead]; }
    void pop_front();
    void emplace_back(engine::SceneObject* obj);
    // One more object of this pool exists: the queue makes room for all of them resting at once
    // now, while an object is being made, so a later recycle never grows it mid-game. Objects
    // destroyed meanwhile (a map's level objects go with their map) no longer count.
    void NoteMade(engine::SceneObject* obj);
    size_t room() const { return mItems.capacity(); }
    // None resting; the room stays.
    void clear() {
        mItems.clear();
        mHead = 0;
    }
    template <typename P>
    void erase_if(P pred) {
        mItems.erase(std::remove_if(mItems.begin() + static_cast<long>(mHead), mItems.end(), pred), mItems.end());
    }
    auto begin() { return mItems.begin() + static_cast<long>(mHead); }
    auto end() { return mItems.end(); }
    auto begin() const { return mItems.begin() + static_cast<long>(mHead); }
    auto end() const { return mItems.end(); }

private:
    std::vector<Item> mItems;
    size_t mHead = 0;           // items before it were taken
    std::vector<Item> mMade;  // the objects made, cleared of destroyed ones as it fills
};

class PoolManager : public Singleton<PoolManager> {
    COMPONENT(PoolManager)
public:
    struct AwaitRecycle {
        float AwaitTime = 0;
        float StartTime = 0;
        bool IsNullParent = false;
        engine::Ref<engine::SceneObject> Pool;
    };

    void Awake() override;

    // An active object named objName: a resting one, or a new one under parent.
    // Null, with an error logged, when the template cannot be loaded.
    engine::SceneObject* CreatePool(const std::string& objName, PoolType type, engine::Transform* parent);
    engine::SceneObject* CreatePool(const std::string& objName, engine::Transform* parent) {
        return CreatePool(objName, PoolType::None, parent);
    }
    // As CreatePool, but a resting object is put under `parent` before it wakes, as a new one
    // is made there: for objects rested as made (RestAsMade).
    engine::SceneObject* TakeAsNew(const std::string& objName, PoolType type, engine::Transform* parent);
    void RecycleObj(engine::SceneObject* obj);
    // Returns an object made as new by its owner (a level object of a map being replaced) at
    // the scene's root, its own pose as its template made it, so it is handed out as a new one
    // would be made.
    void RestAsMade(engine::SceneObject* obj);
    // Makes objects of objName under parent, and rests them, until `count` of them rest: a
    // pool warmed while a scene loads hands them out in play without building any.
    void Warm(const std::string& objName, PoolType type, engine::Transform* parent, size_t count);
    void RecyclePool(float dtime, engine::SceneObject* pool, bool isNullParent);
    // An effect of the effect folder at `position`, its particles played from the start, back
    // in the pool after `seconds` of game time; null when it cannot be loaded.
    engine::SceneObject* PlayEffect(const std::string& objName, engine::Vector3 position, float seconds);
    void UpdateRecycleList();
    void DestroyAllObj();
    void DestroyObj(engine::SceneObject* obj);
    // Destroys the resting objects of objName; the room kept for them stays.
    void DestroyResting(const std::string& objName);

    size_t RestingCount(const std::string& objName) const;
    // The room kept for objName's resting objects.
    size_t RestingRoom(const std::string& objName) const;
    size_t PendingReturns() const { return _lis_AwaitRecycle.size(); }

private:
    // The oldest resting object of objName, still inactive and out of its queue; null when none.
    engine::SceneObject* TakeResting(const std::string& objName);
    // A new object from objName's template; null (logged) when there is none.
    engine::SceneObject* Make(const std::string& objName, PoolType type, engine::Transform* parent);

    std::unordered_map<std::string, RestingQueue> _poolDic;
    // Resource path of each name's template; "" when it failed to load.
    std::unordered_map<std::string, std::string> _prefabs;
    // The pose each name's template gives its root.
    struct Pose {
        engine::Vector3 position, scale;
        engine::Quaternion rotation;
    };
    std::unordered_map<std::string, Pose> _madePoses;
    static constexpr size_t kAwaitRoom = 64;  // effects and marks out at once in a busy map
    std::vector<AwaitRecycle> _lis_AwaitRecycle;
    int _cancellation = 0;
};
