// A canvas's objects in the order the UI is drawn (each one before the ones below it), with the
// components the per-frame walks look at (groups, graphics, masks, layout), kept until an object
// below the canvas is added, removed, re-parented or re-ordered or gains or loses a component
// (SceneObject::structureVersion). The walks read activity and enabled flags as they go, so
// switching things on and off needs no rebuild.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/SceneObject.h"

namespace engine {

class ContentSizeFitter;
class RectTransform;

class UiTree {
public:
    enum Kind : uint8_t { kGroup = 1, kGraphic = 2, kMask = 4, kLayout = 8 };
    struct Part {
        Component* component;
        Kind kind;
    };
    struct Node {
        SceneObject* object;
        RectTransform* rect;        // its first RectTransform, or null
        ContentSizeFitter* fitter;  // its first ContentSizeFitter, or null
        uint32_t end;               // the index past the last node below this one
        uint32_t firstPart, partCount;
    };

    // Rebuilt from `root` when the structure changed since the last call (or the root did).
    void Update(SceneObject& root);
    const std::vector<Node>& nodes() const { return mNodes; }
    const Part* parts(const Node& n) const { return mParts.data() + n.firstPart; }

    // Visits the nodes whose objects are active, leaving out everything below an inactive one:
    // each before the nodes below it.
    template <typename F>
    void PreOrder(F&& f) const {
        for (uint32_t i = 0; i < mNodes.size();) {
            const Node& n = mNodes[i];
            if (!n.object->activeSelf()) {
                i = n.end;
                continue;
            }
            f(n);
            ++i;
        }
    }
    // The same, each after the nodes below it.
    template <typename F>
    void PostOrder(F&& f) {
        mOpen.clear();
        for (uint32_t i = 0; i < mNodes.size();) {
            while (!mOpen.empty() && mNodes[mOpen.back()].end <= i) {
                f(mNodes[mOpen.back()]);
                mOpen.pop_back();
            }
            const Node& n = mNodes[i];
            if (!n.object->activeSelf()) {
                i = n.end;
                continue;
            }
            mOpen.push_back(i++);
        }
        while (!mOpen.empty()) {
            f(mNodes[mOpen.back()]);
            mOpen.pop_back();
        }
    }

private:
    void Add(SceneObject& o);

    SceneObject* mRoot = nullptr;
    uint32_t mBuiltAt = 0;
    bool mBuilt = false;
    std::vector<Node> mNodes;
    std::vector<Part> mParts;
    std::vector<uint32_t> mOpen;
};

}  // namespace engine
