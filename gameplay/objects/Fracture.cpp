/*
 * Swaps one intact collider for many loose chunks, and back. FracturedObject collects its chunks
 * on waking and prepares their colliders a little later. Impact then chooses which chunks to
 * Detach and pushes them away from the hit. ResetChunks returns the loose ones to the pose they
 * recorded when they woke.
 */
#include "gameplay/objects/Fracture.h"

#include "framework/TimerManager.h"

using namespace engine;

REGISTER_COMPONENT(FracturedChunk);
REGISTER_COMPONENT(FracturedObject);

void FracturedChunk::Awake() {
    // The pose is kept in local space, so a reset is still right after the whole model has moved.
    mStartPos = transform().localPosition();
    mStartRot = transform().localRotation();
    // Follows the flag instead of plain false, so a chunk freed before it wakes keeps its collider
    // on.
    if (auto* col = GetComponent<Collider>()) col->SetEnabled(mDetached);
}

Rigidbody& FracturedChunk::Body() {
    auto* body = GetComponent<Rigidbody>();
    if (!body) {
        body = gameObject().AddComponent<Rigidbody>();
        body->SetIsKinematic(true);
    }
    return *body;
}

void FracturedChunk::Detach() {
    if (mDetached) return;
    mDetached = true;
    auto& body = Body();
    body.SetIsKinematic(false);
    body.SetUseGravity(true);
    body.WakeUp();
    if (auto* col = GetComponent<Collider>()) col->SetEnabled(true);
}

void FracturedChunk::ResetChunk() {
    mDetached = false;
    if (auto* col = GetComponent<Collider>()) col->SetEnabled(false);
    if (auto* body = GetComponent<Rigidbody>()) {
        // Clears the speeds of the last break, so the next Detach does not start with them.
        body->SetVelocity(Vector3::zero());
        body->SetAngularVelocity(Vector3::zero());
        body->SetIsKinematic(true);
    }
    transform().SetLocalPosition(mStartPos);
    transform().SetLocalRotation(mStartRot);
}

void FracturedObject::Awake() {
    ListFracturedChunks.clear();
    // Walks the whole subtree with a stack instead of recursion. For children A, B, C the list
    // gets C, B, A, and then A's subtree is opened first.
    std::vector<Transform*> open{&transform()};
    while (!open.empty()) {
        Transform* t = open.back();
        open.pop_back();
        for (int i = t->childCount() - 1; i >= 0; --i) {
            Transform* c = t->GetChild(i);
            if (auto* chunk = c->gameObject().GetComponent<FracturedChunk>()) ListFracturedChunks.emplace_back(chunk);
            open.push_back(c);
        }
    }
}

// Two frame steps after the model's build (the first may come later in the same frame), so a
// map's first frame does not wait for it.
void FracturedObject::Start() {
    // The delayed call holds a Ref, so a model destroyed in the meantime is simply skipped.
    Singleton<TimerManager>::Instance()->DoFrameOnce(2, Handler<>([self = Ref<FracturedObject>(this)] {
        if (FracturedObject* model = self.get()) model->ReadyPieces();
    }));
}

void FracturedObject::ReadyPieces() {
    for (auto& ref : ListFracturedChunks)
        if (FracturedChunk* c = ref.get(); c && !c->IsDetached())
            if (auto* col = c->GetComponent<Collider>()) col->ReadyToJoin();
    Collider::KeepRoomToJoin();
}

void FracturedObject::SetIntactColliders(bool on) {
    // Looks only at colliders on this object itself; the chunks' colliders sit on children and are
    // switched by the chunks.
    for (const auto& c : gameObject().components())
        if (auto* col = CastComponent<Collider>(c.get()); col && !c->state().destroyed) col->SetEnabled(on);
}

void FracturedObject::Impact(FracturedChunk* chunk, Vector3 position, float force, float radius, bool alsoFree) {
    mFractured = true;
    // The intact shape goes first, so freed chunks do not start out colliding with it.
    SetIntactColliders(false);
    for (auto& ref : ListFracturedChunks) {
        FracturedChunk* c = ref.get();
        if (!c) continue;
        bool wasFree = c->IsDetached();
        // The struck chunk counts at any distance. With radius 0.4, another chunk 0.3 away is
        // freed and one 0.5 away is not.
        bool near = c == chunk || Vector3::Distance(c->position(), position) <= radius;
        if (!near && !(alsoFree && wasFree)) continue;
        c->Detach();
        Vector3 away = c->position() - position;
        // Closer than 0.001 units there is no usable direction, so the chunk is pushed straight
        // up.
        if (away.sqrMagnitude() < 1e-6f) away = Vector3::up();
        // Detach has made sure there is a body. The push is a change of speed, independent of
        // mass: force 1 times ChunkPush 4 adds 4 units a second.
        c->GetComponent<Rigidbody>()->AddForce(away.normalized() * (force * ChunkPush), ForceMode::VelocityChange);
    }
}

void FracturedObject::ResetChunks() {
    mFractured = false;
    // A piece never broken loose is as it was made (held still, its collider off, at its place):
    // a whole model going back to the pool resets none.
    for (auto& ref : ListFracturedChunks)
        if (auto* c = ref.get(); c && c->IsDetached()) c->ResetChunk();
    SetIntactColliders(true);
}
