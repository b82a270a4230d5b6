// ParticleSystem: camera-facing sprites emitted from a shape at a rate and in bursts, each
// living its lifetime, moving with its speed and gravity, with size and colour over its life.
// Simulated in game time during Update; drawn with the renderer's material (by default an
// unlit, blended soft dot). Play/Stop/Clear reach child systems too, as engines do.
// Data (every field optional; a [min,max] pair picks at random):
//   {"type":"ParticleSystem","duration":1,"loop":false,"playOnAwake":true,"startDelay":0,
//    "startLifetime":[0.5,1],"startSpeed":4,"startSize":0.2,"startColor":"#FFD040",
//    "gravityModifier":1,"maxParticles":200,"simulationSpace":"World","rateOverTime":0,
//    "bursts":[{"time":0,"count":30}],"shape":{"type":"Sphere"|"Hemisphere"|"Cone","radius":0.2,"angle":25},
//    "sizeOverLifetime":[1,0],"colorOverLifetime":["#FFFFFF","#FFFFFF00"],"lengthScale":0,"material":{...}}
// With a lengthScale each particle is drawn as a streak along its velocity, that many times as
// long as it is wide (rain, sparks).
#pragma once
#include <random>
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

// A soft round white dot, unlit and blended: the look of particles with no texture of their own.
std::shared_ptr<Material> SoftDotMaterial();

// A constant or a random pick between two constants.
struct MinMax {
    float min = 0, max = 0;
    MinMax() = default;
    MinMax(float v) : min(v), max(v) {}
    MinMax(float lo, float hi) : min(lo), max(hi) {}
};

enum class ParticleShape { Sphere, Hemisphere, Cone };
enum class SimulationSpace { Local, World };

class ParticleSystem : public Renderer {
    COMPONENT(ParticleSystem)
public:
    ParticleSystem();

    float duration = 5.0f;
    bool loop = true;
    bool playOnAwake = true;
    float startDelay = 0.0f;
    MinMax startLifetime{5.0f};
    MinMax startSpeed{5.0f};
    MinMax startSize{1.0f};
    Color startColor = Color::white();
    float gravityModifier = 0.0f;
    int maxParticles = 1000;
    SimulationSpace simulationSpace = SimulationSpace::Local;
    float rateOverTime = 10.0f;
    struct Burst {
        float time = 0;
        int count = 0;
    };
    std::vector<Burst> bursts;
    ParticleShape shape = ParticleShape::Cone;
    float shapeRadius = 1.0f;
    float shapeAngle = 25.0f;  // cone half-angle, degrees
    Vector2 sizeOverLifetime{1, 1};  // size multiplier at birth and at death
    Color colorOverLifetimeStart = Color::white(), colorOverLifetimeEnd = Color::white();
    float lengthScale = 0.0f;  // 0: round; above 0: streaks along the velocity

    // One particle as read: where it is and how it moves (in the simulation space), its age,
    // lifetime, size and colour.
    struct Particle {
        Vector3 position, velocity;
        float age = 0, lifetime = 1, size = 1;
        Color color;
    };
    // The live particles, oldest first, read by value: `for (const Particle& p : particles())`.
    class Particles {
    public:
        class iterator {
        public:
            iterator(const ParticleSystem* s, size_t i) : mSystem(s), mIndex(i) {}
            Particle operator*() const { return mSystem->ParticleAt(mIndex); }
            iterator& operator++() { ++mIndex; return *this; }
            bool operator!=(const iterator& o) const { return mIndex != o.mIndex; }
        private:
            const ParticleSystem* mSystem;
            size_t mIndex;
        };
        explicit Particles(const ParticleSystem* s) : mSystem(s) {}
        iterator begin() const { return {mSystem, mSystem->mFirst}; }
        iterator end() const { return {mSystem, mSystem->mRows.age.size()}; }
        Particle operator[](size_t i) const { return mSystem->ParticleAt(mSystem->mFirst + i); }
    private:
        const ParticleSystem* mSystem;
    };

    void Play(bool withChildren = true);
    // Stops emitting; living particles play out unless `clear`.
    void Stop(bool withChildren = true, bool clear = false);
    void Clear(bool withChildren = true);
    void Emit(int count);
    // Emitting, or particles still alive.
    bool isPlaying() const { return mPlaying || particleCount() > 0; }
    bool isEmitting() const { return mPlaying; }
    int particleCount() const { return static_cast<int>(mRows.age.size() - mFirst); }
    Particles particles() const { return Particles(this); }
    // For a component that moves the live particles itself (after the system's Update): each
    // one's position set to `to(position, age)`.
    template <typename F>
    void MoveParticles(F&& to) {
        for (size_t i = mFirst; i < mRows.age.size(); ++i) {
            const Vector3 at = to(Vector3{mRows.x[i], mRows.y[i], mRows.z[i]}, mRows.age[i]);
            mRows.x[i] = at.x;
            mRows.y[i] = at.y;
            mRows.z[i] = at.z;
        }
    }
    float time() const { return mTime; }
    // Advances the system by dt seconds (Update does it with the frame's delta).
    void Simulate(float dt);
    // Back as built: no particles, its clock and its random picks from the start, played again
    // on its next enable when it plays on awake (a pooled object reused as new).
    void Rewind();

    void OnEnable() override;
    void Update() override;
    Bounds bounds() const override;
    void Draw(const Camera& camera) override;
    void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) override;

private:
    template <typename F>
    void ForTree(bool withChildren, F&& f);
    float Pick(const MinMax& m);
    void ClearParticles();
    Vector3 ToWorld(Vector3 p) const;
    void KeepRoom();

    Particle ParticleAt(size_t i) const;

    // The particles a row per value, so that a step runs down each row. The live ones are those
    // from mFirst on, in the order emitted: the oldest die first when lifetimes are alike, and
    // leave by moving mFirst instead of the rest.
    struct Rows {
        std::vector<float> x, y, z, vx, vy, vz, age, lifetime, size;
        std::vector<Color> color;
        template <typename F>
        void ForEach(F&& f) {
            for (std::vector<float>* row : {&x, &y, &z, &vx, &vy, &vz, &age, &lifetime, &size}) f(*row);
            f(color);
        }
    };
    Rows mRows;
    size_t mFirst = 0;
    // Every living particle was given mLifetime.
    bool mLifetimesAlike = true;
    float mLifetime = 0;
    static constexpr unsigned kSeed = 12345;
    std::minstd_rand mRng{kSeed};
    float mTime = 0;         // seconds into the current cycle, delay included
    float mEmitDebt = 0;     // fractional particles owed by the rate
    size_t mNextBurst = 0;
    bool mPlaying = false;
    bool mStarted = false;   // played at least once (play on awake)
};

}  // namespace engine
