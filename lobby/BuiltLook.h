// BuiltLook: how a board item looks as built (each object under it: shown or not, its place,
// turn and size, its rectangle's anchor place, its colour and text), saved when it is made and
// put back when the item is reused, whatever its animations and drags left on it.
//   mLook.Save(gameObject());   ...   mLook.Restore();
#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class SceneObject;
}  // namespace engine

class BuiltLook {
public:
    void Save(engine::SceneObject& root);
    void Restore() const;

private:
    struct Part {
        engine::Ref<engine::SceneObject> object;
        bool active = true;
        engine::Vector3 position, scale;
        engine::Quaternion rotation;
        bool rect = false;
        engine::Vector2 anchored;
        bool graphic = false;
        engine::Color color;
        bool text = false;
        std::string label;
    };
    void SaveTree(engine::SceneObject& object);
    std::vector<Part> mParts;
};
