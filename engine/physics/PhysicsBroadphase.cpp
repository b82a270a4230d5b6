#include "engine/physics/PhysicsBroadphase.h"

#include <utility>

namespace engine {
namespace {

constexpr int kApartFlag = 1 << 29;
constexpr int kLayerShift = 24;  // the layer sits in the five bits below the flag
// Marks a proxy as kept in an apart tree (Bullet's stages are 0 to STAGECOUNT).
constexpr int kApartStage = btDbvtBroadphase::STAGECOUNT + 1;
// Apart trees are rebuilt by halving down to this many leaves, then by pairing the nearest.
constexpr int kBottomUp = 8;
constexpr int kRefitsPerLeaf = 4;
// A moving apart leaf holds this many more steps of its last move; a longer move (a jump) none.
constexpr float kStepsAhead = 3;
constexpr float kMostAhead = 1;

int ApartLayer(const btBroadphaseProxy& proxy) { return (proxy.m_collisionFilterGroup >> kLayerShift) & 31; }
bool IsApart(const btDbvtProxy& proxy) { return proxy.stage == kApartStage; }

// Every overlap of two leaves becomes a pair (the pair filter still has its say).
struct Pairing : btDbvt::ICollide {
    using btDbvt::ICollide::Process;
    explicit Pairing(btDbvtBroadphase& broadphase) : bp(broadphase) {}
    void Process(const btDbvtNode* a, const btDbvtNode* b) override {
        auto* pa = static_cast<btDbvtProxy*>(a->data);
        auto* pb = static_cast<btDbvtProxy*>(b->data);
        if (pa == pb) return;
        if (pa > pb) std::swap(pa, pb);
        bp.m_paircache->addOverlappingPair(pa, pb);
        ++bp.m_newpairs;
    }
    btDbvtBroadphase& bp;
};

// Hands each leaf a query reaches to its callback.
struct Reach : btDbvt::ICollide {
    using btDbvt::ICollide::Process;
    explicit Reach(btBroadphaseAabbCallback& cb) : callback(cb) {}
    void Process(const btDbvtNode* leaf) override { callback.process(static_cast<btBroadphaseProxy*>(leaf->data)); }
    btBroadphaseAabbCallback& callback;
};

}  // namespace

int LayeredBroadphase::ApartMark(int layer) { return kApartFlag | ((layer & 31) << kLayerShift); }

int LayeredBroadphase::apartCount(int layer) const { return layer >= 0 && layer < kLayers ? mApart[layer].m_leaves : 0; }

void LayeredBroadphase::PairAcross(const btDbvtNode* leaf, int own, bool bulletTrees) {
    Pairing pairing(*this);
    if (bulletTrees)
        for (btDbvt& tree : m_sets)
            if (tree.m_root) tree.collideTTpersistentStack(tree.m_root, leaf, pairing);
    for (uint32_t used = mUsed; used; used &= used - 1) {
        const int layer = __builtin_ctz(used);
        if (layer != own) mApart[layer].collideTTpersistentStack(mApart[layer].m_root, leaf, pairing);
    }
}

btBroadphaseProxy* LayeredBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                                  void* userPtr, int group, int mask, btDispatcher* dispatcher) {
    if (!(group & kApartFlag)) {
        auto* proxy = static_cast<btDbvtProxy*>(
            btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, group, mask, dispatcher));
        if (mUsed) PairAcross(proxy->leaf, -1, false);
        return proxy;
    }
    auto* proxy = new btDbvtProxy(aabbMin, aabbMax, userPtr, group, mask);
    proxy->m_uniqueId = ++m_gid;
    proxy->stage = kApartStage;
    const int layer = ApartLayer(*proxy);
    proxy->leaf = mApart[layer].insert(btDbvtVolume::FromMM(aabbMin, aabbMax), proxy);
    mUsed |= 1u << layer;
    mRefits[layer] = kRefitsPerLeaf * mApart[layer].m_leaves;
    PairAcross(proxy->leaf, layer, true);
    return proxy;
}

void LayeredBroadphase::destroyProxy(btBroadphaseProxy* absProxy, btDispatcher* dispatcher) {
    auto* proxy = static_cast<btDbvtProxy*>(absProxy);
    if (!IsApart(*proxy)) return btDbvtBroadphase::destroyProxy(absProxy, dispatcher);
    const int layer = ApartLayer(*proxy);
    mApart[layer].remove(proxy->leaf);
    if (!mApart[layer].m_root) mUsed &= ~(1u << layer);
    m_paircache->removeOverlappingPairsContainingProxy(proxy, dispatcher);
    delete proxy;
    m_needcleanup = true;
}

void LayeredBroadphase::setAabb(btBroadphaseProxy* absProxy, const btVector3& aabbMin, const btVector3& aabbMax,
                                btDispatcher* dispatcher) {
    auto* proxy = static_cast<btDbvtProxy*>(absProxy);
    if (!IsApart(*proxy)) {
        if (!mUsed) return btDbvtBroadphase::setAabb(absProxy, aabbMin, aabbMax, dispatcher);
        // Bullet's trees pair it with their own; the apart trees only when its leaf changed.
        const btDbvtNode* leaf = proxy->leaf;
        const btDbvtVolume before = leaf->volume;
        btDbvtBroadphase::setAabb(absProxy, aabbMin, aabbMax, dispatcher);
        if (m_deferedcollide) return;  // as in Bullet's trees: the move looks for no new pairs
        if (proxy->leaf != leaf || NotEqual(before, proxy->leaf->volume)) PairAcross(proxy->leaf, -1, false);
        return;
    }
    // Its leaf takes the new bounds (with a margin, so small moves keep it, and room for a few
    // more steps of its last move, so a steady mover keeps it too) and the nodes above grow to
    // hold it; the tree is rebuilt once a step. Bullet's own update would reinsert the leaf from
    // the top, and a stream of like bounds (cartridges ejected one after another) grows one long
    // branch, so every update would walk the whole crowd.
    const btVector3 move = aabbMin - proxy->m_aabbMin;
    proxy->m_aabbMin = aabbMin;
    proxy->m_aabbMax = aabbMax;
    btDbvtNode* leaf = proxy->leaf;
    btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
    if (leaf->volume.Contain(box)) return;
    box.Expand(btVector3(gDbvtMargin, gDbvtMargin, gDbvtMargin));
    if (!m_deferedcollide && move.length2() < kMostAhead * kMostAhead) box.SignedExpand(move * kStepsAhead);
    leaf->volume = box;
    for (btDbvtNode* node = leaf->parent; node && !node->volume.Contain(box); node = node->parent)
        Merge(node->childs[0]->volume, node->childs[1]->volume, node->volume);
    const int layer = ApartLayer(*proxy);
    ++mRefits[layer];
    m_needcleanup = true;
    if (!m_deferedcollide) PairAcross(leaf, layer, true);
}

void LayeredBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& callback,
                                const btVector3& aabbMin, const btVector3& aabbMax) {
    btDbvtBroadphase::rayTest(rayFrom, rayTo, callback, aabbMin, aabbMax);
    Reach reach(callback);
    for (uint32_t used = mUsed & (mQueryLayers | mLeft); used; used &= used - 1) {
        const btDbvt& tree = mApart[__builtin_ctz(used)];
        tree.rayTestInternal(tree.m_root, rayFrom, rayTo, callback.m_rayDirectionInverse, callback.m_signs,
                             callback.m_lambda_max, aabbMin, aabbMax, mRayStack, reach);
    }
}

void LayeredBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) {
    btDbvtBroadphase::aabbTest(aabbMin, aabbMax, callback);
    Reach reach(callback);
    const btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
    for (uint32_t used = mUsed & (mQueryLayers | mLeft); used; used &= used - 1) {
        const btDbvt& tree = mApart[__builtin_ctz(used)];
        tree.collideTV(tree.m_root, box, reach);
    }
}

void LayeredBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    // An apart tree is built again from its leaves, balanced, once they have moved a few times
    // each on average (its nodes only grew to hold them) or a new one went in from the top.
    for (uint32_t used = mUsed; used; used &= used - 1) {
        const int layer = __builtin_ctz(used);
        if (mRefits[layer] < kRefitsPerLeaf * mApart[layer].m_leaves) continue;
        mApart[layer].optimizeTopDown(kBottomUp);
        mRefits[layer] = 0;
    }
    btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
}

void LayeredBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
    btDbvtBroadphase::getBroadphaseAabb(aabbMin, aabbMax);
    for (uint32_t used = mUsed; used; used &= used - 1) {
        const btDbvtVolume& v = mApart[__builtin_ctz(used)].m_root->volume;
        aabbMin.setMin(v.Mins());
        aabbMax.setMax(v.Maxs());
    }
}

void LayeredBroadphase::resetPool(btDispatcher* dispatcher) {
    // Bullet starts its ids again when its own trees are empty; not while apart objects hold ids.
    if (!mUsed) btDbvtBroadphase::resetPool(dispatcher);
}

}  // namespace engine
