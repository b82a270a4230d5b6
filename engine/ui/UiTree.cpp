#include "engine/ui/UiTree.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"

namespace engine {

void UiTree::Update(SceneObject& root) {
    if (mBuilt && mRoot == &root && mBuiltAt == SceneObject::structureVersion()) return;
    mRoot = &root;
    mBuiltAt = SceneObject::structureVersion();
    mBuilt = true;
    mNodes.clear();
    mParts.clear();
    Add(root);
}

void UiTree::Add(SceneObject& o) {
    const uint32_t index = static_cast<uint32_t>(mNodes.size());
    Node n{&o, nullptr, nullptr, 0, static_cast<uint32_t>(mParts.size()), 0};
    for (auto& c : o.components()) {
        Component* comp = c.get();
        if (c->state().destroyed) continue;
        if (!n.rect) n.rect = dynamic_cast<RectTransform*>(comp);
        if (!n.fitter) n.fitter = dynamic_cast<ContentSizeFitter*>(comp);
        Kind kind = dynamic_cast<CanvasGroup*>(comp)                                   ? kGroup
                    : dynamic_cast<Graphic*>(comp)                                     ? kGraphic
                    : dynamic_cast<Mask*>(comp) || dynamic_cast<RectMask2D*>(comp)     ? kMask
                    : dynamic_cast<LayoutGroup*>(comp)                                 ? kLayout
                                                                                       : Kind{};
        if (kind) mParts.push_back({comp, kind});
    }
    n.partCount = static_cast<uint32_t>(mParts.size()) - n.firstPart;
    mNodes.push_back(n);
    for (auto& ch : o.children()) Add(*ch);
    mNodes[index].end = static_cast<uint32_t>(mNodes.size());
}

}  // namespace engine
