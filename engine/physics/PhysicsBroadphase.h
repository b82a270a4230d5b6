// The broadphase of the physics world (engine internal): Bullet's two trees of bounds, plus a
// tree per layer for the objects of a layer that never meets itself (spent cartridges falling
// side by side). Those are tested against everything else but never against their own tree, so
// a crowd of them costs in proportion to its size, not to its square.
//   world.addRigidBody(body, DefaultFilter | LayeredBroadphase::ApartMark(22), AllFilter);
// An object's tree is chosen by the mark it joins with; an object whose layer changes while it
// is in the world keeps the tree it joined. A move made with Bullet's deferred flag set looks
// for no new pairs, in any tree (a parked object's move far off). A query that names its layers
// passes over the apart trees of the others, unless an object left that layer since it joined.
#pragma once
#include <cstdint>

#include <btBulletCollisionCommon.h>

namespace engine {

class LayeredBroadphase : public btDbvtBroadphase {
public:
    // The filter group bits that keep an object apart with the others of `layer` (0 to 31).
    static int ApartMark(int layer);
    // How many objects are kept apart on `layer`.
    int apartCount(int layer) const;
    // The layers the queries that follow look for (a bit per layer; all by default).
    void SetQueryLayers(uint32_t layers) { mQueryLayers = layers; }
    // An object left `layer`: it may still be in that layer's apart tree.
    void LayerLeft(int layer) { mLeft |= 1u << (layer & 31); }

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int group, int mask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& callback,
                 const btVector3& aabbMin = btVector3(0, 0, 0), const btVector3& aabbMax = btVector3(0, 0, 0)) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
    void resetPool(btDispatcher* dispatcher) override;

private:
    static constexpr int kLayers = 32;
    // Pairs `leaf` with every leaf of the trees it does not belong to (`own`: its apart layer, or -1).
    void PairAcross(const btDbvtNode* leaf, int own, bool bulletTrees);

    btDbvt mApart[kLayers];
    uint32_t mUsed = 0;   // a bit per layer whose apart tree holds something
    uint32_t mQueryLayers = ~0u;
    uint32_t mLeft = 0;   // a bit per layer some object has left (never cleared)
    int mRefits[kLayers] = {};  // per apart tree, leaves moved since its last build
    btAlignedObjectArray<const btDbvtNode*> mRayStack;
};

}  // namespace engine
