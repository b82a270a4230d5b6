// Every live instance of a component class, kept by its constructor and destructor, so what is
// looked up every frame (the main camera, the listener, the sun) needs no search of the scenes.
//   Camera::Camera() { Instances<Camera>::Add(this); }   Camera::~Camera() { Instances<Camera>::Remove(this); }
//   Camera* main = Instances<Camera>::First([](Camera* c) { return c->CompareTag(...); });
#pragma once
#include <algorithm>
#include <vector>

#include "engine/core/SceneObject.h"

namespace engine {

template <typename T>
class Instances {
public:
    static void Add(T* c) { List().push_back(c); }
    static void Remove(T* c) { std::erase(List(), c); }
    static const std::vector<T*>& All() { return List(); }

    // Enabled, on an active object of a loaded scene, not being destroyed: what a search of the
    // scenes for enabled ones finds.
    static bool Live(const T* c) {
        if (!c->attached() || c->state().destroyed || !c->enabled() || !c->gameObject().activeInHierarchy()) return false;
        const Scene* s = c->gameObject().scene();
        return s && s->isLoaded();
    }

    // Whether a comes before b where a search of the scenes finds them.
    static bool Before(const T* a, const T* b) {
        if (&a->gameObject() != &b->gameObject()) return SceneObject::BeforeInScenes(a->gameObject(), b->gameObject());
        for (auto& c : a->gameObject().components()) {
            if (c.get() == a) return true;
            if (c.get() == b) return false;
        }
        return false;
    }

    // The first live instance that `pick` accepts, in the scenes' order.
    template <typename F>
    static T* First(F&& pick) {
        T* found = nullptr;
        for (T* c : List())
            if (Live(c) && pick(c) && (!found || Before(c, found))) found = c;
        return found;
    }

private:
    static std::vector<T*>& List() {
        static auto* list = new std::vector<T*>();  // never freed: instances may go after exit starts
        return *list;
    }
};

}  // namespace engine
