// Small builders and a contact recorder shared by the physics tests.
#pragma once
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace physics_test {

using namespace engine;

// Builds the objects the physics tests place in a scene, records the contact calls an object
// receives, and turns query hits into names that can be compared. The builders set layer and place
// before adding the collider, and hand back the object for further changes. A box has no body
// until the test adds one, while a ball gets one at once.
inline SceneObject* Box(const std::string& name, Vector3 pos, Vector3 size = Vector3::one(), int layer = 0,
                        SceneObject* parent = nullptr) {
    SceneObject* o = SceneObject::Create(name, parent);
    o->SetLayer(layer);
    o->transform().SetPosition(pos);
    o->AddComponent<BoxCollider>()->size = size;
    return o;
}

// There is no parent parameter, so the position given is the ball's start in the world. Tests that
// need a kinematic ball must change the body afterwards.
inline SceneObject* Ball(const std::string& name, Vector3 pos, float radius = 0.5f, int layer = 0) {
    SceneObject* o = SceneObject::Create(name);
    o->SetLayer(layer);
    o->transform().SetPosition(pos);
    o->AddComponent<SphereCollider>()->radius = radius;
    o->AddComponent<Rigidbody>();
    return o;
}

// A 20 x 20 floor whose top is at y = 0.
inline SceneObject* Floor(int layer = 0) { return Box("Floor", {0, -0.5f, 0}, {20, 1, 20}, layer); }

// Counts the contact calls its object receives.
class ContactRecorder : public Component {
    COMPONENT(ContactRecorder)
public:
    int enter = 0, stay = 0, exit = 0;
    int triggerEnter = 0, triggerStay = 0, triggerExit = 0;
    std::vector<std::string> others;  // names of the other objects, in call order
    // Overwritten by each enter call, so it describes the latest contact and not the first.
    Collision lastEnter;
    void OnCollisionEnter(const Collision& c) override {
        ++enter;
        lastEnter = c;
        others.push_back("enter:" + c.collider->gameObject().name);
    }
    // Stays are counted but not named in the list, which keeps it to beginnings and ends.
    void OnCollisionStay(const Collision&) override { ++stay; }
    void OnCollisionExit(const Collision& c) override {
        ++exit;
        others.push_back("exit:" + c.collider->gameObject().name);
    }
    void OnTriggerEnter(Collider& c) override {
        ++triggerEnter;
        others.push_back("trigger-enter:" + c.gameObject().name);
    }
    void OnTriggerStay(Collider&) override { ++triggerStay; }
    void OnTriggerExit(Collider& c) override {
        ++triggerExit;
        others.push_back("trigger-exit:" + c.gameObject().name);
    }
};

inline std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
    std::vector<std::string> out;
    // A kept hit can outlive its collider; it then yields a question mark, so the list stays as
    // long as the hits.
    for (auto& h : hits) out.push_back(h.collider ? h.collider->gameObject().name : "?");
    return out;
}

}  // namespace physics_test
