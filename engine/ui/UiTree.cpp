/*
 * Flattens a canvas's object tree into an array in drawing order and detects when layout has to
 * run again. Update rebuilds the nodes, their parts and the list of watched inputs when the
 * structure changes; LayoutInputsChanged then compares a small key for each watched input with the
 * one stored before. Update has to come first, since the keys are built from the pointers it
 * gathers. Global counters of switches and rectangle changes let most calls skip the node keys.
 */
#include "engine/ui/UiTree.h"

#include <functional>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"

namespace engine {

// A text of whatever length takes three words of the key: two for the hash and one for the size.
void LayoutKey::Add(std::string_view text) {
    const uint64_t h = std::hash<std::string_view>()(text);
    Add(static_cast<uint32_t>(h));
    Add(static_cast<uint32_t>(h >> 32));
    Add(static_cast<uint32_t>(text.size()));
}

bool UiTree::HasGroup(const Node& n) const {
    for (uint32_t k = 0; k < n.partCount; ++k)
        if (mParts[n.firstPart + k].kind == kLayout) return true;
    return false;
}

void UiTree::Update(SceneObject& root) {
    if (mBuilt && mRoot == &root && mBuiltAt == root.subtreeVersion()) return;
    mRoot = &root;
    mBuiltAt = root.subtreeVersion();
    mBuilt = true;
    // Makes the next LayoutInputsChanged report a change and compare every entry, which also
    // replaces keys left over from the previous tree.
    mKeysFresh = true;
    mNodes.clear();
    mParts.clear();
    mWatched.clear();
    mDirect.clear();
    Add(root, 0);
    // What layout reads: every node's rectangle and activity, the layout components, and the
    // texts a fitter or a group measures.
    for (uint32_t i = 0; i < mNodes.size(); ++i) {
        const Node& n = mNodes[i];
        n.object->CountSwitches();
        mWatched.push_back({Watched::kNode, i, nullptr});
        if (n.fitter) mWatched.push_back({Watched::kFitter, i, n.fitter});
        // A text matters to layout only if its own object has a fitter or its parent has a layout
        // group. The root is its own parent, so index 0 is excluded from the parent test.
        const bool measured = n.fitter || (i > 0 && HasGroup(mNodes[n.parent]));
        for (const auto& c : n.object->components()) {
            Component* comp = c.get();
            if (auto* group = CastComponent<LayoutGroup>(comp)) mWatched.push_back({Watched::kGroup, i, group});
            else if (auto* element = CastComponent<LayoutElement>(comp)) mWatched.push_back({Watched::kElement, i, element});
            else if (auto* text = measured ? CastComponent<Text>(comp) : nullptr) mWatched.push_back({Watched::kText, i, text});
        }
    }
    mKeys.resize(mWatched.size());
    for (uint32_t i = 0; i < mWatched.size(); ++i)
        if (mWatched[i].kind != Watched::kNode) mDirect.push_back(i);
}

LayoutKey UiTree::KeyOf(const Watched& w) const {
    LayoutKey k;
    switch (w.kind) {
        case Watched::kNode: {
            const Node& n = mNodes[w.node];
            k.Add(n.object->activeSelf());
            if (n.rect) n.rect->AddLayoutKey(k);
            break;
        }
        case Watched::kGroup: {
            auto* g = static_cast<const LayoutGroup*>(w.component);
            g->AddLayoutKey(k);
            // Where its children stand: the group puts them back when something moved them.
            uint32_t places = 0;
            // Summing the versions keeps the key the same size for any number of children, while a
            // version change in one of them alters the sum.
            for (const auto& ch : g->gameObject().children()) places += ch->transform().version();
            k.Add(places);
            break;
        }
        case Watched::kElement: static_cast<const LayoutElement*>(w.component)->AddLayoutKey(k); break;
        case Watched::kFitter: static_cast<const ContentSizeFitter*>(w.component)->AddLayoutKey(k); break;
        case Watched::kText: static_cast<const Text*>(w.component)->AddLayoutKey(k); break;
    }
    return k;
}

// Stores the new key on a difference, so each change is reported once.
bool UiTree::Differs(uint32_t watched) {
    LayoutKey k = KeyOf(mWatched[watched]);
    if (k == mKeys[watched]) return false;
    mKeys[watched] = k;
    return true;
}

bool UiTree::LayoutInputsChanged() {
    bool changed = mKeysFresh;
    mKeysFresh = false;
    // The counters are shared by all trees, so a change under another canvas also leads to the
    // full comparison here, which then finds equal keys.
    const bool nodesHold =
        !changed && mSeenSwitches == SceneObject::switchVersion() && mSeenRects == sRectVersion;
    mSeenSwitches = SceneObject::switchVersion();
    mSeenRects = sRectVersion;
    if (nodesHold) {
        // Uses |= so that Differs runs for each entry even after a change is found. Stopping early
        // would leave old keys behind and report the same change again on the next call.
        for (uint32_t i : mDirect) changed |= Differs(i);
        return changed;
    }
    for (uint32_t i = 0; i < mWatched.size(); ++i) changed |= Differs(i);
    return changed;
}

// Appends a node before its children, so a subtree is the contiguous range from its index to end.
// A root with children A and B, where A has a child A1, gives the order root, A, A1, B with ends
// 4, 3, 3, 4.
void UiTree::Add(SceneObject& o, uint32_t parent) {
    const uint32_t index = static_cast<uint32_t>(mNodes.size());
    Node n{&o, nullptr, nullptr, 0, static_cast<uint32_t>(mParts.size()), 0, parent};
    for (auto& c : o.components()) {
        Component* comp = c.get();
        if (c->state().destroyed) continue;
        if (!n.rect) n.rect = CastComponent<RectTransform>(comp);
        if (!n.fitter) n.fitter = CastComponent<ContentSizeFitter>(comp);
        // The first matching kind wins, so each component yields at most one part; the others give
        // zero and are skipped. The parts are pushed before the children are visited, which keeps
        // a node's parts contiguous.
        const Kind kind = CastComponent<CanvasGroup>(comp)                               ? kGroup
                          : CastComponent<Graphic>(comp)                                 ? kGraphic
                          : CastComponent<Mask>(comp) || CastComponent<RectMask2D>(comp) ? kMask
                          : CastComponent<LayoutGroup>(comp)                             ? kLayout
                                                                                         : Kind{};
        if (kind) mParts.push_back({comp, kind});
    }
    n.partCount = static_cast<uint32_t>(mParts.size()) - n.firstPart;
    mNodes.push_back(n);
    for (auto& ch : o.children()) Add(*ch, index);
    // Set through the index because the recursion may have reallocated mNodes.
    mNodes[index].end = static_cast<uint32_t>(mNodes.size());
}

}  // namespace engine
