/*
 * Records a flat list of parts by walking an object tree, parent before children, and later writes
 * the recorded values back in the same order. Save has to run while the tree still looks as built,
 * because Restore knows no other source.
 */
#include "lobby/BuiltLook.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace engine;

void BuiltLook::Save(SceneObject& root) {
    mParts.clear();
    SaveTree(root);
}

// The object's own active flag is saved, not whether its parents are shown, so a child under a
// hidden parent keeps its own setting. The rect, graphic and text flags tell Restore which of the
// optional values were really read.
void BuiltLook::SaveTree(SceneObject& object) {
    Part part;
    part.object = &object;
    part.active = object.activeSelf();
    const Transform& t = object.transform();
    part.position = t.localPosition();
    part.scale = t.localScale();
    part.rotation = t.localRotation();
    if (RectTransform* rt = RectTransform::Of(object)) {
        part.rect = true;
        part.anchored = rt->anchoredPosition();
    }
    if (const auto* g = object.GetComponent<Graphic>()) {
        part.graphic = true;
        part.color = g->color;
    }
    if (const auto* label = object.GetComponent<Text>()) {
        part.text = true;
        part.label = label->text();
    }
    mParts.push_back(std::move(part));
    for (int i = 0; i < object.childCount(); ++i) SaveTree(*object.GetChild(i));
}

void BuiltLook::Restore() const {
    for (const Part& part : mParts) {
        SceneObject* object = part.object.get();
        // A part whose object no longer exists is skipped; objects added after Save have no part
        // and stay untouched.
        if (!object) continue;
        object->SetActive(part.active);
        Transform& t = object->transform();
        t.SetLocalPosition(part.position);
        t.SetLocalRotation(part.rotation);
        t.SetLocalScale(part.scale);
        if (part.rect)
            if (RectTransform* rt = RectTransform::Of(*object)) rt->SetAnchoredPosition(part.anchored);
        if (part.graphic)
            if (auto* g = object->GetComponent<Graphic>()) g->color = part.color;
        if (part.text)
            if (auto* label = object->GetComponent<Text>(); label && label->text() != part.label) label->SetText(part.label);
    }
}
