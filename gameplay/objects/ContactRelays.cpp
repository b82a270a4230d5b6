/*
 * Turns physics contacts into a light vibration or into events for other code. LandSound uses the
 * other object's layer as its memory, while ColliderMessage keeps no contact state and passes
 * itself along as the second argument.
 */
#include "gameplay/objects/ContactRelays.h"

#include "engine/ui/JsonFields.h"
#include "platform/GameApplication.h"

using namespace engine;

REGISTER_COMPONENT(LandSound);
REGISTER_COMPONENT(ColliderMessage);

void LandSound::OnCollisionEnter(const Collision& collision) {
    SceneObject* other = collision.gameObject();
    if (!other || other->layer() != kNotLandedLayer) return;
    // Layer 0 fails the test above, so later contacts of the same object stay silent.
    other->SetLayer(0);
    GameApplication::Instance()->TapticImpact(QelApplication::TapticImpactType::Light);
}

void ColliderMessage::Deserialize(const nlohmann::json& fields, TemplateContext&) {
    int type = 0;
    json_fields::Read(fields, "mColliderType", type);
    mColliderType = static_cast<ColliderType>(type);
}

void ColliderMessage::OnCollisionEnter(const Collision& collision) {
    SceneObject* other = collision.gameObject();
    // This event needs a ColliderMessage on both sides; the tag event below follows for any
    // collision.
    if (other && other->GetComponent<ColliderMessage>() && ED_CollisionEnter) ED_CollisionEnter(&collision, this);
    if (ED_CollisionTag) ED_CollisionTag(&collision, this);
}

void ColliderMessage::OnTriggerEnter(Collider& other) {
    if (ED_TriggerEnter) ED_TriggerEnter(&other, this);
}
