// Breakable meshes: a model made of chunks that come loose where something hits it.
//   model: FracturedObject + the intact collider; children: FracturedChunk (+ mesh, collider)
//   fractured->Impact(chunk, hitPos, force, radius, true);   // chunks near hitPos fly off
//   fractured->ResetChunks();                                // every chunk back in place
// Until an impact the chunks are only drawn: their colliders are off and only the intact
// collider is hit, but their shapes and bodies are made soon after the model starts. An impact takes
// the intact collider out at once.
#pragma once
#include <vector>

#include "engine/Engine.h"

class FracturedObject;

class FracturedChunk : public engine::Component {
    COMPONENT(FracturedChunk)
public:
    void Awake() override;

    engine::Vector3 position() const { return transform().position(); }
    bool IsDetached() const { return mDetached; }
    // Frees the chunk: its collider joins the world and physics moves it.
    void Detach();
    // Back to its start pose, held still, collider off.
    void ResetChunk();

private:
    engine::Rigidbody& Body();
    bool mDetached = false;
    engine::Vector3 mStartPos;
    engine::Quaternion mStartRot;
};

class FracturedObject : public engine::Component {
    COMPONENT(FracturedObject)
public:
    // Chunks found below the object when it wakes.
    std::vector<engine::Ref<FracturedChunk>> ListFracturedChunks;
    // Push of a freed chunk per unit of force.
    float ChunkPush = 4.0f;

    void Awake() override;
    void Start() override;
    // Makes the pieces' shapes and bodies, so a break builds none (soon after the start).
    void ReadyPieces();
    // Frees `chunk` and every chunk within `radius` of `position`; with `alsoFree` the chunks
    // already loose get the push too.
    void Impact(FracturedChunk* chunk, engine::Vector3 position, float force, float radius, bool alsoFree);
    void ResetChunks();
    bool IsFractured() const { return mFractured; }

private:
    void SetIntactColliders(bool on);
    bool mFractured = false;
};
