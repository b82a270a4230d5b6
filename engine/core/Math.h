// Value types of the engine: vectors, quaternions, colours, matrices, rects.
// Conventions: left-handed, +Y up, +Z forward; Euler angles in degrees, applied Z, then X, then Y.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

namespace Mathf {
inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// Lengths at or below this count as zero in the normalized() methods. It is far larger than the
// rounding step of a float near 1.
inline constexpr float Epsilon = 1e-6f;
// NaN fails both comparisons and comes back unchanged.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Equal ends give 0 instead of dividing by zero. The ends may run downwards: InverseLerp(10, 0, 4)
// is -6 / -10 = 0.6.
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
// Lands exactly on the target once it is within reach, so repeated calls don't overshoot: from 0
// towards 10 by 3 gives 3, and from 9 gives 10. A negative maxDelta moves away from the target.
inline float MoveTowards(float cur, float target, float maxDelta) {
    return std::fabs(target - cur) <= maxDelta ? target : cur + (target > cur ? maxDelta : -maxDelta);
}
// The tolerance grows with the larger value but is at least 1e-5, which governs up to a magnitude
// of 10. At 1000 it is about 0.001.
inline bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-5f);
}
// Uses floor rather than a remainder so that negative input wraps upwards: Repeat(-30, 360) is
// 330. The clamp catches rounding just outside the range. length must be positive.
inline float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
// Folds a sawtooth of twice the length into a triangle wave: PingPong(5, 3) wraps to 5 within 6,
// then gives 3 - |5 - 3| = 1.
inline float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}
// The shorter signed turn, from just above -180 to 180: from 350 to 10 is 20, and from 10 to 350
// is 340 - 360 = -20.
inline float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
}
// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. As
// with the two conversions below, the result must fit an int.
inline int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
// The floor matters below zero: -0.5 gives -1, where a plain cast would give 0.
inline int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
inline int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }
// Zero counts as positive, so the result is never 0.
inline float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
}  // namespace Mathf

// Plain value type whose operators work per component. Equality is exact, so computed values are
// better compared through a distance.
struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr bool operator==(const Vector2&) const = default;
    float magnitude() const { return std::sqrt(x * x + y * y); }
    float sqrMagnitude() const { return x * x + y * y; }
    // A vector too short to have a reliable direction gives zero, not NaN, so callers can't assume
    // unit length.
    Vector2 normalized() const { float m = magnitude(); return m > Mathf::Epsilon ? *this / m : Vector2{}; }
    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) { t = Mathf::Clamp01(t); return a + (b - a) * t; }
    static Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
};

// Three-component counterpart of Vector2. The two convert into each other implicitly: going to
// Vector2 drops z, and coming back sets it to 0, so a round trip through a 2D function loses depth
// without a warning.
struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr bool operator==(const Vector3&) const = default;
    constexpr operator Vector2() const { return {x, y}; }
    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    float sqrMagnitude() const { return x * x + y * y + z * z; }
    Vector3 normalized() const { float m = magnitude(); return m > Mathf::Epsilon ? *this / m : Vector3{}; }
    static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The order of arguments matters, as swapping them flips the sign. Cross(up(), forward()) is
    // right(), which LookRotation relies on for its axes.
    static Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) { t = Mathf::Clamp01(t); return a + (b - a) * t; }
    static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    // d / m is the unit direction, so the step has length maxDelta. The Epsilon test keeps a
    // negative maxDelta from dividing by a distance of almost zero.
    static Vector3 MoveTowards(Vector3 cur, Vector3 target, float maxDelta) {
        Vector3 d = target - cur;
        float m = d.magnitude();
        return (m <= maxDelta || m < Mathf::Epsilon) ? target : cur + d / m * maxDelta;
    }
    // Unsigned, from 0 to 180 degrees; a vector of almost no length gives 0.
    static float Angle(Vector3 a, Vector3 b) {
        float den = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
        if (den < 1e-15f) return 0;
        // Rounding can push the cosine of parallel vectors slightly past 1, where acos would
        // return NaN; hence the clamp.
        return std::acos(Mathf::Clamp(Dot(a, b) / den, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    }
};
inline constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }
inline constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Vector4&) const = default;
};

// A rotation held as axis * sin(half angle) in x, y, z and cos(half angle) in w. Most methods
// expect unit length and don't check it. q and -q are the same rotation, yet == tells them apart;
// Angle() treats them as equal.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
    constexpr bool operator==(const Quaternion&) const = default;

    // The right operand turns first: (a * b) * v equals a * (b * v) for unit quaternions. Repeated
    // products drift from unit length, which normalized() restores.
    Quaternion operator*(const Quaternion& b) const {
        return {w * b.x + x * b.w + y * b.z - z * b.y,
                w * b.y + y * b.w + z * b.x - x * b.z,
                w * b.z + z * b.w + x * b.y - y * b.x,
                w * b.w - x * b.x - y * b.y - z * b.z};
    }
    // Rotates without building a matrix, using two cross products; it holds only for unit length.
    // With 90 degrees about Y and v = (0, 0, 1), t is (1.414, 0, 0), the two added terms are (1,
    // 0, 0) and (0, 0, -1), and the result is (1, 0, 0).
    Vector3 operator*(Vector3 v) const {
        Vector3 q{x, y, z};
        Vector3 t = Vector3::Cross(q, v) * 2.0f;
        return v + t * w + Vector3::Cross(q, t);
    }
    // The axis may have any length but zero: without a direction only w is set, and the result is
    // no unit quaternion.
    static Quaternion AngleAxis(float degrees, Vector3 axis) {
        Vector3 n = axis.normalized();
        float h = degrees * Mathf::Deg2Rad * 0.5f, s = std::sin(h);
        return {n.x * s, n.y * s, n.z * s, std::cos(h)};
    }
    // Because the right factor applies first, this product turns about Z, then X, then Y.
    // eulerAngles() is derived from this very order, so the two must change together.
    static Quaternion Euler(float ex, float ey, float ez) {
        return AngleAxis(ey, Vector3::up()) * AngleAxis(ex, Vector3::right()) * AngleAxis(ez, Vector3::forward());
    }
    static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
    // Euler angles in [0, 360), the inverse of Euler().
    Vector3 eulerAngles() const {
        // The sine of the X angle, read from one entry of the rotation matrix this quaternion
        // stands for.
        float sinX = 2.0f * (w * x - y * z);
        float ex, ey, ez;
        // Near 90 degrees up or down, the Y and Z turns share one axis and can't be told apart.
        // The whole turn goes to Y and Z is set to 0. This also keeps asin away from input beyond
        // 1. X angles within about a quarter of a degree of 90 snap to it.
        if (std::fabs(sinX) >= 0.99999f) {
            ex = std::copysign(90.0f, sinX);
            ey = std::atan2(2.0f * (w * y - x * z), 1.0f - 2.0f * (y * y + z * z)) * Mathf::Rad2Deg;
            ez = 0;
        } else {
            ex = std::asin(sinX) * Mathf::Rad2Deg;
            ey = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y)) * Mathf::Rad2Deg;
            ez = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z)) * Mathf::Rad2Deg;
        }
        // fmod keeps the sign, so negatives are lifted by a full turn: -90 becomes 270. Values a
        // hair below 360 become 0, so that rounding noise around zero doesn't read as almost a
        // full turn.
        auto wrap = [](float a) { a = std::fmod(a, 360.0f); if (a < 0) a += 360.0f; return a >= 359.9999f ? 0.0f : a; };
        return {wrap(ex), wrap(ey), wrap(ez)};
    }
    // Falls back to the identity when there is too little length to divide by.
    Quaternion normalized() const {
        float m = std::sqrt(x * x + y * y + z * z + w * w);
        return m > Mathf::Epsilon ? Quaternion{x / m, y / m, z / m, w / m} : identity();
    }
    // Negating the vector part inverts a rotation only at unit length, as nothing is divided by
    // the squared length.
    Quaternion inverse() const { return {-x, -y, -z, w}; }
    static float Dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // The absolute value makes q and -q count as the same rotation, so the result lies between 0
    // and 180. Differences below roughly 0.16 degrees read as exactly 0.
    static float Angle(const Quaternion& a, const Quaternion& b) {
        float d = std::min(std::fabs(Dot(a, b)), 1.0f);
        return d > 0.999999f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
    }
    static Quaternion Slerp(Quaternion a, Quaternion b, float t) {
        t = Mathf::Clamp01(t);
        float d = Dot(a, b);
        // Negating b keeps its rotation but makes the blend take the shorter way round.
        if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
        // Nearly equal rotations would divide by a sine close to zero, so a straight blend,
        // normalised afterwards, takes over.
        if (d > 0.9995f) {
            return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}.normalized();
        }
        float th = std::acos(d), s = std::sin(th);
        // The weights move at constant angular speed. With d = 0.5 (th = 60 degrees) and t = 0.5,
        // both are sin 30 / sin 60, about 0.577.
        float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
        return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
    }
    // Same result as Slerp, with no cheaper linear path.
    static Quaternion Lerp(Quaternion a, Quaternion b, float t) { return Slerp(a, b, t); }
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
    static Quaternion FromToRotation(Vector3 from, Vector3 to);
    // Turns the step into a fraction of the remaining angle: 30 degrees of 90 gives t = 1/3. An
    // angle read as 0 returns the target outright, which also avoids dividing by zero. A negative
    // step stays put, since Slerp clamps t.
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
        float a = Angle(from, to);
        return a < Mathf::Epsilon ? to : Slerp(from, to, std::min(1.0f, maxDegrees / a));
    }
};

// Float channels with 1 as full intensity and opaque alpha by default. The arithmetic doesn't
// clamp, so sums and products can leave the range 0 to 1.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
    static constexpr Color magenta() { return {1, 0, 1, 1}; }
    constexpr bool operator==(const Color&) const = default;
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    // Scales alpha along with the colour, so halving the brightness this way also halves the
    // opacity.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    static Color Lerp(Color x, Color y, float t) {
        t = Mathf::Clamp01(t);
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    // "#RRGGBB" or "#RRGGBBAA" (the '#' is optional); false when it does not parse.
    static bool TryParseHtml(const char* text, Color& out);
};

// Column-major 4x4 matrix (m[col * 4 + row]).
struct Matrix4x4 {
    // A new matrix is the identity, which identity() and Ortho rely on. Stored by columns, the
    // translation sits in m[12], m[13] and m[14].
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Takes row before column, although storage runs the other way: at(0, 3) is m[12]. Indexes
    // aren't checked.
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
    static Matrix4x4 identity() { return {}; }
    static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
    static Matrix4x4 Perspective(float fovDeg, float aspect, float zNear, float zFar);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    static Matrix4x4 LookAt(Vector3 eye, Vector3 target, Vector3 up);
    Matrix4x4 operator*(const Matrix4x4& o) const;
    Vector4 operator*(Vector4 v) const;
    Vector3 MultiplyPoint(Vector3 p) const;      // with perspective divide
    Vector3 MultiplyPoint3x4(Vector3 p) const;   // affine
    Vector3 MultiplyVector(Vector3 v) const;
    Matrix4x4 inverse() const;
    Matrix4x4 transpose() const;
};

// A corner and a size. xMin() and yMin() return x and y as stored, so the methods assume a width
// and height that aren't negative.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    constexpr bool operator==(const Rect&) const = default;
    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 position() const { return {x, y}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // The low edges belong to the rect and the high ones don't, so a point on the edge shared by
    // two neighbours falls in just one. A width of 10 from 0 holds 0 but not 10.
    constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    // Strict comparisons: rects that merely touch along an edge don't overlap.
    constexpr bool Overlaps(const Rect& o) const {
        return o.xMax() > x && o.x < xMax() && o.yMax() > y && o.y < yMax();
    }
};

// A start point and a direction that GetPoint expects at unit length.
struct Ray {
    Vector3 origin;
    Vector3 direction{0, 0, 1};
    Ray() = default;
    // Normalising here makes the distance in GetPoint a true length. A zero direction stays zero,
    // and GetPoint then returns the origin. Assigning to direction later bypasses this step.
    Ray(Vector3 o, Vector3 d) : origin(o), direction(d.normalized()) {}
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
