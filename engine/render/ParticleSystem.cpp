/*
 * Keeps particles as parallel rows, one array per property, steps them through time and draws them
 * as quads turned to the camera. Update hands the frame time to Simulate, which moves and ages the
 * living, drops the dead, then calls Emit for the bursts and the rate that have come due; Draw
 * turns what is left into triangles. Rows before mFirst are dead and wait to be reclaimed, so code
 * that shifts or empties the rows must set mFirst along with them. World-space systems store world
 * positions and velocities, local ones convert when drawn.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"

namespace engine {

REGISTER_COMPONENT(ParticleSystem);

namespace {

constexpr float kGravity = 9.81f;

// Four floats stepped as one (the compilers' vector extension: SSE here, NEON on a phone).
using Float4 = float __attribute__((vector_size(16)));

// Copying through memcpy allows any address: the rows are walked from mFirst, which need not fall
// on a 16-byte boundary.
Float4 Load4(const float* at) {
    Float4 v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

void Store4(float* at, Float4 v) { std::memcpy(at, &v, sizeof v); }

// row[i] += step from `from` to `end`, four at a time (gravity on the velocities).
void AddToEach(float* row, size_t from, size_t end, float step) {
    // With from 3 and end 10, one block covers 3 to 6 and the second loop takes 7, 8 and 9 singly,
    // so nothing past end is touched.
    size_t i = from;
    for (; i + 4 <= end; i += 4) Store4(row + i, Load4(row + i) + step);
    for (; i < end; ++i) row[i] += step;
}

// A step of dt from `from` to `end`: each particle older and moved along its velocity, four at a
// time.
void StepAlong(float* age, float* x, float* y, float* z, const float* vx, const float* vy, const float* vz, size_t from,
               size_t end, float dt) {
    size_t i = from;
    for (; i + 4 <= end; i += 4) {
        Store4(age + i, Load4(age + i) + dt);
        Store4(x + i, Load4(x + i) + Load4(vx + i) * dt);
        Store4(y + i, Load4(y + i) + Load4(vy + i) * dt);
        Store4(z + i, Load4(z + i) + Load4(vz + i) * dt);
    }
    // The last zero to three particles get the same arithmetic as the blocks; a change to one loop
    // must be made in the other.
    for (; i < end; ++i) {
        age[i] += dt;
        x[i] += vx[i] * dt;
        y[i] += vy[i] * dt;
        z[i] += vz[i] * dt;
    }
}

}  // namespace

// Built on the first call and shared from then on, so editing the returned material changes each
// system that still uses it.
std::shared_ptr<Material> SoftDotMaterial() {
    static std::shared_ptr<Material> m = [] {
        const int n = 32;
        auto tex = std::make_shared<Texture2D>(n, n, Color::clear());
        tex->name = "ParticleDot";
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Pixel centres map to -1..1 around the middle of the texture: x = 0 gives
                // -0.96875 and x = 31 gives 0.96875.
                float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
                float a = Mathf::Clamp01(1.0f - std::sqrt(dx * dx + dy * dy));
                // Smoothstep eases the alpha at both ends: a = 0.5 stays 0.5, while a = 0.25 drops
                // to about 0.156. Corners farther than 1 from the middle were clamped to 0, so the
                // quad's edges don't show.
                tex->SetPixel(x, y, {1, 1, 1, a * a * (3 - 2 * a)});
            }
        auto mat = std::make_shared<Material>();
        mat->name = "Particle";
        mat->lit = false;
        mat->blend = BlendMode::Transparent;
        mat->mainTexture = tex;
        return mat;
    }();
    return m;
}

namespace {

// Accepts a single number or a pair of numbers. For anything else it returns false and leaves out
// as it was, so the caller's default survives.
bool ReadMinMax(const nlohmann::json& j, MinMax& out) {
    if (j.is_number()) {
        out = MinMax(j.get<float>());
        return true;
    }
    if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
        out = MinMax(j[0].get<float>(), j[1].get<float>());
        return true;
    }
    return false;
}

}  // namespace

ParticleSystem::ParticleSystem() { sharedMaterial = SoftDotMaterial(); }

template <typename F>
void ParticleSystem::ForTree(bool withChildren, F&& f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    gameObject().ForEachInChildren<ParticleSystem>([&f](ParticleSystem* p) { f(*p); }, true);
}

void ParticleSystem::Play(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& p) {
        // Only a stopped system starts its cycle over; calling Play on a running one leaves its
        // clock and bursts alone. Particles still alive from before are kept either way.
        if (!p.mPlaying) {
            p.mTime = 0;
            p.mNextBurst = 0;
            p.mEmitDebt = 0;
        }
        p.mPlaying = true;
        p.mStarted = true;
    });
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    ForTree(withChildren, [clear](ParticleSystem& p) {
        // This ends emission only. Simulate goes on moving and ageing the living particles until
        // they die, unless clear removes them now.
        p.mPlaying = false;
        if (clear) p.ClearParticles();
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& p) { p.ClearParticles(); });
}

void ParticleSystem::Rewind() {
    ClearParticles();
    mLifetimesAlike = true;
    mLifetime = 0;
    // Reseeding makes the next run draw the same random numbers again. Clearing mStarted below
    // lets OnEnable start the system by itself once more.
    mRng.seed(kSeed);
    mTime = 0;
    mEmitDebt = 0;
    mNextBurst = 0;
    mPlaying = false;
    mStarted = false;
}

void ParticleSystem::ClearParticles() {
    // Clearing a vector keeps its capacity, so the room made by KeepRoom is still there for the
    // next emission.
    mRows.ForEach([](auto& row) { row.clear(); });
    mFirst = 0;
}

// The index counts from the start of the rows, dead ones included: the first living particle is at
// mFirst, not at 0.
ParticleSystem::Particle ParticleSystem::ParticleAt(size_t i) const {
    const Rows& r = mRows;
    return {{r.x[i], r.y[i], r.z[i]}, {r.vx[i], r.vy[i], r.vz[i]}, r.age[i], r.lifetime[i], r.size[i], r.color[i]};
}

float ParticleSystem::Pick(const MinMax& m) {
    // Equal ends take no number from mRng, so turning a constant into a range shifts the random
    // sequence for everything drawn after it.
    if (m.min == m.max) return m.min;
    return m.min + (m.max - m.min) * std::uniform_real_distribution<float>(0, 1)(mRng);
}

void ParticleSystem::Emit(int count) {
    std::uniform_real_distribution<float> u(-1, 1);
    // The dead left at the front give their room back before the rows would grow.
    if (mFirst > 0 && mRows.age.size() + static_cast<size_t>(std::max(0, count)) > mRows.age.capacity()) {
        mRows.ForEach([this](auto& row) { row.erase(row.begin(), row.begin() + static_cast<long>(mFirst)); });
        mFirst = 0;
    }
    // Must be read after the erase above, which moves the living to the front and shortens the
    // rows.
    const size_t from = mRows.age.size();
    // The request is cut to the room left: with maxParticles 100, 90 alive and count 20, ten are
    // made. A negative count makes none.
    const size_t made = static_cast<size_t>(std::max(0, std::min(count, maxParticles - particleCount())));
    if (made == 0) return;
    mRows.ForEach([end = from + made](auto& row) { row.resize(end); });
    const Matrix4x4& toWorld = gameObject().transform().localToWorldMatrix();
    const Quaternion turn = gameObject().transform().rotation();
    // The sideways slope at the cone's rim, so shapeAngle is measured from the axis to the side:
    // 45 degrees gives a = 1, and a rim particle leaves along (1, 0, 1) normalized.
    const float a = std::tan(shapeAngle * Mathf::Deg2Rad);
    Rows& r = mRows;
    for (size_t i = from; i < from + made; ++i) {
        // Direction and start point in the system's own space: cones open along +Z, hemispheres toward +Z.
        Vector3 dir, at;
        if (shape == ParticleShape::Cone) {
            Vector2 disc;
            // Redrawing points outside the unit circle spreads them evenly over the disc. The same
            // point sets both start and tilt, so the centre goes straight ahead and the rim leans
            // outward.
            do disc = {u(mRng), u(mRng)};
            while (disc.sqrMagnitude() > 1);
            at = Vector3{disc.x, disc.y, 0} * shapeRadius;
            dir = Vector3{disc.x * a, disc.y * a, 1}.normalized();
        } else {
            // Keeping only points inside the unit ball favours no direction, as the corners of the
            // cube would. The lower limit avoids normalizing a vector of almost no length.
            do dir = {u(mRng), u(mRng), u(mRng)};
            while (dir.sqrMagnitude() > 1 || dir.sqrMagnitude() < 1e-6f);
            dir = dir.normalized();
            if (shape == ParticleShape::Hemisphere && dir.z < 0) dir.z = -dir.z;
            at = dir * (shapeRadius * std::uniform_real_distribution<float>(0, 1)(mRng));
        }
        // The floor keeps lifetime above zero, because Draw divides age by it.
        const float lifetime = std::max(0.001f, Pick(startLifetime));
        r.lifetime[i] = lifetime;
        r.size[i] = Pick(startSize);
        r.color[i] = startColor;
        r.age[i] = 0;
        Vector3 velocity = dir * Pick(startSpeed);
        // World particles are placed once, here, and no longer follow the object. Velocity is only
        // rotated, so the object's scale does not change their speed.
        if (simulationSpace == SimulationSpace::World) {
            at = toWorld.MultiplyPoint3x4(at);
            velocity = turn * velocity;
        }
        r.x[i] = at.x;
        r.y[i] = at.y;
        r.z[i] = at.z;
        r.vx[i] = velocity.x;
        r.vy[i] = velocity.y;
        r.vz[i] = velocity.z;
        // True only when nothing was alive before this batch, so its first particle sets the
        // lifetime to compare with. Lifetimes 2, 2, 3 clear the flag at the third, and it stays
        // cleared until the system empties and emits again, or is rewound.
        if (i == mFirst) {
            mLifetime = lifetime;
            mLifetimesAlike = true;
        } else if (lifetime != mLifetime) {
            mLifetimesAlike = false;
        }
    }
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    Rows& r = mRows;
    const size_t end = r.age.size();
    // Adding no gravity leaves a velocity as it is.
    if (gravityModifier != 0) {
        Vector3 gravity = Vector3::down() * (kGravity * gravityModifier);
        // Local velocities live in the object's own space, so world down has to be turned into
        // that space before it is added.
        if (simulationSpace == SimulationSpace::Local) gravity = gameObject().transform().InverseTransformDirection(gravity);
        const Vector3 fall = gravity * dt;
        AddToEach(r.vx.data(), mFirst, end, fall.x);
        AddToEach(r.vy.data(), mFirst, end, fall.y);
        AddToEach(r.vz.data(), mFirst, end, fall.z);
    }
    // Runs after gravity, so the move uses the new velocity: from rest with gravityModifier 1 and
    // dt 0.1, vy becomes -0.981 and y changes by -0.0981. Particles emitted further down are not
    // moved until the next step.
    StepAlong(r.age.data(), r.x.data(), r.y.data(), r.z.data(), r.vx.data(), r.vy.data(), r.vz.data(), mFirst, end, dt);
    // The dead at the front leave by moving mFirst. With lifetimes alike the oldest die first, so
    // there are no others; else the rest close up behind the dead among them.
    while (mFirst < end && r.age[mFirst] >= r.lifetime[mFirst]) ++mFirst;
    if (!mLifetimesAlike) {
        // Closes gaps while keeping the order: with mFirst 2, end 6 and row 3 dead, row 4 moves to
        // 3, row 5 to 4, and the rows shrink to 5.
        size_t kept = mFirst;
        for (size_t i = mFirst; i < end; ++i) {
            if (r.age[i] >= r.lifetime[i]) continue;
            if (kept != i) r.ForEach([kept, i](auto& row) { row[kept] = row[i]; });
            ++kept;
        }
        r.ForEach([kept](auto& row) { row.resize(kept); });
    }
    // Once all are dead the rows start again from index 0, reusing their room without an erase.
    if (mFirst == r.age.size()) ClearParticles();
    if (!mPlaying) return;

    float before = mTime;
    mTime += dt;
    // Time within the cycle, negative while the start delay runs. A step from 0.9 to 1.1 with a
    // delay of 1 gives prevLocal -0.1 and local 0.1, and the rate counts only the last 0.1.
    float local = mTime - startDelay, prevLocal = before - startDelay;
    if (local < 0) return;
    // Bursts and the rate, cycle by cycle, so a long step of a looping system still fires each burst.
    while (true) {
        float end = std::min(local, duration);
        // Relies on bursts being sorted by time, since it stops at the first one not yet due.
        // mNextBurst moves on, so a burst fires once per cycle.
        for (; mNextBurst < bursts.size() && bursts[mNextBurst].time <= end; ++mNextBurst) Emit(bursts[mNextBurst].count);
        // Fractions carry over between steps: a rate of 10 at 0.016 s adds 0.16 each time, so the
        // seventh step reaches 1.12, emits one and keeps 0.12.
        mEmitDebt += rateOverTime * (end - std::max(0.0f, prevLocal));
        int whole = static_cast<int>(mEmitDebt);
        if (whole > 0) Emit(whole);
        mEmitDebt -= whole;
        if (local < duration) break;
        if (!loop) {
            mPlaying = false;
            break;
        }
        // Carries the rest of the step into the next cycle. With duration 1 and a step from 0.9 to
        // 2.3, the passes cover 0.1, 1 and 0.3, together the 1.4 that went by. The start delay is
        // not waited for again.
        local -= duration;
        prevLocal = 0;
        mTime = local + startDelay;
        mNextBurst = 0;
        // Without a duration, local would never shrink and the loop would not end, so such a
        // system gets one pass per step.
        if (duration <= 0) break;
    }
}

// Room for what one cycle's bursts and a lifetime of the rate keep alive, made as the system is
// built (or first enabled, when built in code), so its first play allocates nothing; twice that,
// so the dead at the front give their room back about once a lifetime rather than every frame.
void ParticleSystem::KeepRoom() {
    // Rate 20, longest lifetime 1.5 and a burst of 30 give 60; with maxParticles 50 that is cut to
    // 50, and 100 rows are reserved. Summing in double keeps large settings from overflowing
    // before the clamp.
    double room = std::ceil(static_cast<double>(std::max(0.0f, rateOverTime)) * std::max(0.0f, startLifetime.max));
    for (const Burst& b : bursts) room += std::max(0, b.count);
    const size_t kept = 2 * static_cast<size_t>(std::clamp(room, 0.0, static_cast<double>(std::max(0, maxParticles))));
    mRows.ForEach([kept](auto& row) { row.reserve(kept); });
}

void ParticleSystem::OnEnable() {
    Renderer::OnEnable();
    KeepRoom();
    // mStarted keeps a later enable from starting a system that has already played or been played
    // by hand.
    if (playOnAwake && !mStarted) Play(false);
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

Vector3 ParticleSystem::ToWorld(Vector3 p) const {
    return simulationSpace == SimulationSpace::World ? p : gameObject().transform().TransformPoint(p);
}

Bounds ParticleSystem::bounds() const {
    // Begins as a point at the object's position, which is also the result when there are no
    // particles.
    Bounds b(gameObject().transform().position(), Vector3::zero());
    for (const Particle& p : particles()) b.Encapsulate(ToWorld(p.position));
    return b;
}

void ParticleSystem::Draw(const Camera& camera) {
    if (particleCount() == 0 || !sharedMaterial) return;
    Vector3 right = camera.transform().right(), up = camera.transform().up();
    float scale = simulationSpace == SimulationSpace::Local ? gameObject().transform().lossyScale().x : 1.0f;
    static std::vector<DynamicVertex> v;  // kept for their room; drawn before the next system fills them
    static std::vector<uint32_t> idx;
    v.clear();
    idx.clear();
    // Room for as many as the system may hold, so a bigger burst later finds it.
    const size_t most = static_cast<size_t>(std::max(maxParticles, particleCount()));
    v.reserve(most * 4);
    idx.reserve(most * 6);
    for (const Particle& p : particles()) {
        // Runs from 0 to just under 1, because Simulate removes a particle once its age reaches
        // its lifetime.
        float t = p.age / p.lifetime;
        // Half the quad's edge, blended from the start factor to the end factor: size 0.2, factors
        // 1 to 0, t = 0.5 and scale 1 give 0.05.
        float half = 0.5f * p.size * scale * (sizeOverLifetime.x + (sizeOverLifetime.y - sizeOverLifetime.x) * t);
        Color c = p.color * Color::Lerp(colorOverLifetimeStart, colorOverLifetimeEnd, t) * sharedMaterial->color;
        Vector3 centre = ToWorld(p.position), r = right * half, u = up * half;
        if (lengthScale > 0) {
            Vector3 along = simulationSpace == SimulationSpace::World ? p.velocity
                                                                      : gameObject().transform().TransformDirection(p.velocity);
            // Perpendicular to both the motion and the view, so the stretched quad lies along its
            // path and still shows its broad side to the camera.
            Vector3 side = Vector3::Cross(along, camera.transform().forward());
            // A particle that is nearly still, or moving straight along the view, gives no usable
            // axis and keeps the plain camera-facing quad.
            if (along.sqrMagnitude() > 1e-8f && side.sqrMagnitude() > 1e-8f) {
                u = along.normalized() * (half * lengthScale);
                r = side.normalized() * half;
            }
        }
        // Taken before the four corners are added, so the indices below point at this particle's
        // own vertices. Its two triangles share the diagonal from base to base + 2.
        uint32_t base = static_cast<uint32_t>(v.size());
        v.push_back({centre - r - u, {0, 0}, c});
        v.push_back({centre + r - u, {1, 0}, c});
        v.push_back({centre + r + u, {1, 1}, c});
        v.push_back({centre - r + u, {0, 1}, c});
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    Graphics::DrawTriangles(v, idx, sharedMaterial->mainTexture.get(), sharedMaterial->blend);
}

void ParticleSystem::Deserialize(const nlohmann::json& j, TemplateContext& ctx) {
    Renderer::Deserialize(j, ctx);
    auto warn = [&](const char* key) { Log::Warning(Str(ctx.origin(), ": ParticleSystem '", key, "' is malformed")); };
    // Here and below, a missing key keeps the value the field already has.
    duration = j.value("duration", duration);
    loop = j.value("loop", loop);
    playOnAwake = j.value("playOnAwake", playOnAwake);
    startDelay = j.value("startDelay", startDelay);
    gravityModifier = j.value("gravityModifier", gravityModifier);
    maxParticles = j.value("maxParticles", maxParticles);
    rateOverTime = j.value("rateOverTime", rateOverTime);
    lengthScale = j.value("lengthScale", lengthScale);
    for (auto [key, out] : {std::pair{"startLifetime", &startLifetime}, std::pair{"startSpeed", &startSpeed},
                            std::pair{"startSize", &startSize}})
        if (auto it = j.find(key); it != j.end() && !ReadMinMax(*it, *out)) warn(key);
    if (auto it = j.find("startColor"); it != j.end() && !ReadColor(*it, startColor)) warn("startColor");
    if (auto it = j.find("simulationSpace"); it != j.end())
        simulationSpace = it->is_string() && it->get<std::string>() == "World" ? SimulationSpace::World : SimulationSpace::Local;
    if (auto it = j.find("bursts"); it != j.end() && it->is_array()) {
        // A list in the template replaces the present bursts instead of adding to them; an entry
        // that is not an object is skipped with a warning.
        bursts.clear();
        for (auto& b : *it) {
            if (!b.is_object()) { warn("bursts"); continue; }
            bursts.push_back({b.value("time", 0.0f), b.value("count", 0)});
        }
        // Simulate needs this order: with times 1.0 then 0.2, the first would hold back the second
        // until 1.0. Bursts at equal times stay in the order written.
        std::stable_sort(bursts.begin(), bursts.end(), [](const Burst& a, const Burst& b) { return a.time < b.time; });
    }
    if (auto it = j.find("shape"); it != j.end() && it->is_object()) {
        std::string type = it->value("type", std::string("Cone"));
        shape = type == "Sphere" ? ParticleShape::Sphere : type == "Hemisphere" ? ParticleShape::Hemisphere : ParticleShape::Cone;
        shapeRadius = it->value("radius", shapeRadius);
        shapeAngle = it->value("angle", shapeAngle);
    }
    if (auto it = j.find("sizeOverLifetime"); it != j.end() && !ReadVector2(*it, sizeOverLifetime)) warn("sizeOverLifetime");
    if (auto it = j.find("colorOverLifetime"); it != j.end()) {
        if (!it->is_array() || it->size() != 2 || !ReadColor((*it)[0], colorOverLifetimeStart) ||
            !ReadColor((*it)[1], colorOverLifetimeEnd))
            warn("colorOverLifetime");
    }
    // Comes last because the room depends on the rate, lifetime, bursts and maxParticles read
    // above.
    KeepRoom();
}

}  // namespace engine
