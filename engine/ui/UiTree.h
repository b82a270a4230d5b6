// A canvas's objects in the order the UI is drawn (each one before the ones below it), with the
// components the per-frame walks look at (groups, graphics, masks, layout), kept until an object
// below the canvas is added, removed, re-parented or re-ordered or gains or loses a component
// (SceneObject::subtreeVersion). The walks read activity and enabled flags as they go, so
// switching things on and off needs no rebuild. LayoutInputsChanged() tells whether anything
// layout reads (rectangles, activity, layout components' fields, the texts they measure, the
// places of a group's children) changed since it was last asked. Rectangles and activity change
// only through setters, which count their changes: while the counts stand, only the rest is
// compared.
#pragma once
#include <array>
#include <bit>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/SceneObject.h"

namespace engine {

class ContentSizeFitter;
class RectTransform;

// The fields of a UI component that layout reads, packed for comparison.
class LayoutKey {
public:
    void Add(float v) { Add(std::bit_cast<uint32_t>(v)); }
    void Add(int v) { Add(static_cast<uint32_t>(v)); }
    void Add(bool v) { Add(static_cast<uint32_t>(v)); }
    void Add(uint32_t v) {
        if (mCount < mWords.size()) mWords[mCount++] = v;
    }
    void Add(std::string_view text);  // as a 64-bit hash
    bool operator==(const LayoutKey&) const = default;

private:
    std::array<uint32_t, 20> mWords{};
    uint32_t mCount = 0;
};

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
        uint32_t parent;            // the node above, or the node itself for the root
    };

    // Rebuilt from `root` when the structure changed since the last call (or the root did).
    void Update(SceneObject& root);
    // True when the tree was rebuilt or anything layout reads differs from the last call.
    bool LayoutInputsChanged();
    // Called by RectTransform whenever its anchors, pivot or size change.
    static void NoteRectChange() { ++sRectVersion; }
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
    void Add(SceneObject& o, uint32_t parent);
    // What layout reads of one node or component.
    struct Watched {
        enum Kind : uint8_t { kNode, kGroup, kElement, kFitter, kText } kind;
        uint32_t node;  // kNode: the node's index
        const Component* component;
    };
    LayoutKey KeyOf(const Watched& w) const;
    bool Differs(uint32_t watched);  // and keeps the new key
    bool HasGroup(const Node& n) const;

    SceneObject* mRoot = nullptr;
    uint32_t mBuiltAt = 0;
    bool mBuilt = false;
    bool mKeysFresh = true;  // rebuilt since the keys were last compared
    std::vector<Node> mNodes;
    std::vector<Part> mParts;
    std::vector<uint32_t> mOpen;
    std::vector<Watched> mWatched;
    std::vector<LayoutKey> mKeys;
    // The watched entries other than nodes: fields written directly, looked at on every call.
    std::vector<uint32_t> mDirect;
    // The counts of switches and rectangle changes when the nodes' keys were last compared.
    uint32_t mSeenSwitches = 0, mSeenRects = 0;
    static inline uint32_t sRectVersion = 0;
};

}  // namespace engine
