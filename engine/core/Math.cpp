/*
 * Builds rotations from directions, colours from hex text, and the 4x4 matrices that place,
 * project and invert. Matrices act on column vectors, so in a product the right-hand factor
 * applies first. LookAt goes through LookRotation and then TRS, so both share one idea of which
 * way is forward. Degenerate input mostly falls back to a usable value, such as the identity,
 * instead of reporting an error.
 */
#include "engine/core/Math.h"

#include <cctype>
#include <cstring>

namespace engine {

// Builds three perpendicular axes with +Z along forward, then converts that matrix to a
// quaternion. A forward of nearly no length gives the identity.
Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.normalized();
    if (f.sqrMagnitude() < Mathf::Epsilon) return identity();
    Vector3 r = Vector3::Cross(up, f);
    // The cross product vanishes when up is zero or parallel to forward. World forward then stands
    // in for up, and if that is parallel too, +X is the right axis.
    if (r.sqrMagnitude() < 1e-10f) r = Vector3::Cross(Vector3::forward(), f);
    if (r.sqrMagnitude() < 1e-10f) r = Vector3::right();
    r = r.normalized();
    Vector3 u = Vector3::Cross(f, r);
    // Rotation matrix columns are r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch divides by four times one component of the result, chosen large enough that s is
    // at least about 2. Looking along (0, 0, -1) has trace -1 and m11 = 1, so the third branch
    // gets s = 4 and q = (0, 1, 0, 0), a half turn about Y.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.normalized(), b = to.normalized();
    float d = Vector3::Dot(a, b);
    if (d > 0.999999f) return identity();
    // Opposite directions have no single axis, and the general formula below would normalise
    // almost nothing. Any perpendicular axis will do: the one from +X, or from +Y when a itself
    // lies along X.
    if (d < -0.999999f) {
        Vector3 axis = Vector3::Cross(Vector3::right(), a);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    // Cross product and 1 + cosine are the half-angle quaternion up to scale, so no trigonometry
    // is needed. From +X to +Y this is (0, 0, 1, 1) before normalising, 90 degrees about Z.
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

bool Color::TryParseHtml(const char* text, Color& out) {
    if (!text) return false;
    if (*text == '#') ++text;
    size_t n = std::strlen(text);
    if (n != 6 && n != 8) return false;
    // Alpha starts at 255, so six digits give an opaque colour: "#FF8000" becomes 255, 128, 0, 255
    // before the division.
    unsigned v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < n; i += 2) {
        unsigned byte = 0;
        for (size_t k = 0; k < 2; ++k) {
            int c = std::tolower(static_cast<unsigned char>(text[i + k]));
            int d = std::isdigit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
            if (d < 0) return false;
            byte = byte * 16 + static_cast<unsigned>(d);
        }
        v[i / 2] = byte;
    }
    out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
    return true;
}

// Scales first, then rotates, then moves: each rotation column is multiplied by one scale
// component. q must have unit length, or the upper 3x3 is no pure rotation.
Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion q, Vector3 s) {
    Matrix4x4 r;
    float x = q.x, y = q.y, z = q.z, w = q.w;
    float xx = x * x, yy = y * y, zz = z * z, xy = x * y, xz = x * z, yz = y * z, wx = w * x, wy = w * y, wz = w * z;
    r.at(0, 0) = (1 - 2 * (yy + zz)) * s.x; r.at(0, 1) = 2 * (xy - wz) * s.y;       r.at(0, 2) = 2 * (xz + wy) * s.z;
    r.at(1, 0) = 2 * (xy + wz) * s.x;       r.at(1, 1) = (1 - 2 * (xx + zz)) * s.y; r.at(1, 2) = 2 * (yz - wx) * s.z;
    r.at(2, 0) = 2 * (xz - wy) * s.x;       r.at(2, 1) = 2 * (yz + wx) * s.y;       r.at(2, 2) = (1 - 2 * (xx + yy)) * s.z;
    r.at(0, 3) = t.x; r.at(1, 3) = t.y; r.at(2, 3) = t.z;
    r.at(3, 0) = 0; r.at(3, 1) = 0; r.at(3, 2) = 0; r.at(3, 3) = 1;
    return r;
}

// fovDeg is the vertical angle. Visible points have negative z: -n maps to depth -1 and -f to +1
// after the divide by w = -z. n and f must differ, and aspect must not be zero.
Matrix4x4 Matrix4x4::Perspective(float fovDeg, float aspect, float n, float f) {
    Matrix4x4 r;
    float t = 1.0f / std::tan(fovDeg * Mathf::Deg2Rad * 0.5f);
    for (float& v : r.m) v = 0;
    r.at(0, 0) = t / aspect;
    r.at(1, 1) = t;
    r.at(2, 2) = -(f + n) / (f - n);
    r.at(2, 3) = -2.0f * f * n / (f - n);
    r.at(3, 2) = -1.0f;
    return r;
}

// Fills only the scale and offset entries and relies on the new matrix being the identity for the
// rest. Depth runs as in Perspective, from -1 at z = -n to +1 at z = -f.
Matrix4x4 Matrix4x4::Ortho(float l, float rt, float b, float t, float n, float f) {
    Matrix4x4 r;
    r.at(0, 0) = 2.0f / (rt - l);
    r.at(1, 1) = 2.0f / (t - b);
    r.at(2, 2) = -2.0f / (f - n);
    r.at(0, 3) = -(rt + l) / (rt - l);
    r.at(1, 3) = -(t + b) / (t - b);
    r.at(2, 3) = -(f + n) / (f - n);
    return r;
}

// Gives the pose of something at eye facing target, not a view matrix. Its inverse() brings world
// points into that space, where the target has positive z.
Matrix4x4 Matrix4x4::LookAt(Vector3 eye, Vector3 target, Vector3 up) {
    return TRS(eye, Quaternion::LookRotation(target - eye, up), Vector3::one());
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
        for (int rw = 0; rw < 4; ++rw) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += at(rw, k) * o.at(k, c);
            r.at(rw, c) = s;
        }
    return r;
}

Vector4 Matrix4x4::operator*(Vector4 v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z + at(0, 3) * v.w,
            at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z + at(1, 3) * v.w,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z + at(2, 3) * v.w,
            at(3, 0) * v.x + at(3, 1) * v.y + at(3, 2) * v.z + at(3, 3) * v.w};
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    Vector4 r = *this * Vector4{p.x, p.y, p.z, 1};
    // A w near zero is replaced by a tiny positive one, so the result is huge rather than a
    // division by zero.
    float w = std::fabs(r.w) > 1e-12f ? r.w : 1e-12f;
    return {r.x / w, r.y / w, r.z / w};
}

// Skips the bottom row and the divide, so it matches MultiplyPoint only while that row is 0, 0, 0,
// 1.
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

// Leaves out the translation column, as suits directions and offsets.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z,
            at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

Matrix4x4 Matrix4x4::transpose() const {
    Matrix4x4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.at(i, j) = at(j, i);
    return r;
}

Matrix4x4 Matrix4x4::inverse() const {
    // Gauss-Jordan on a copy; a singular matrix gives the identity.
    double a[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            a[i][j] = at(i, j);
            a[i][j + 4] = (i == j) ? 1.0 : 0.0;
        }
    for (int c = 0; c < 4; ++c) {
        int piv = c;
        // Taking the largest entry left in the column keeps rounding errors small and lets a
        // matrix with a zero on its diagonal still be inverted.
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[piv][c])) piv = r;
        if (std::fabs(a[piv][c]) < 1e-12) return identity();
        if (piv != c)
            for (int j = 0; j < 8; ++j) std::swap(a[c][j], a[piv][j]);
        // Copied first, because the loop overwrites a[c][c] with 1 on its way; f below is copied
        // for the same reason.
        double d = a[c][c];
        for (int j = 0; j < 8; ++j) a[c][j] /= d;
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            double f = a[r][c];
            for (int j = 0; j < 8; ++j) a[r][j] -= f * a[c][j];
        }
    }
    Matrix4x4 out;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out.at(i, j) = static_cast<float>(a[i][j + 4]);
    return out;
}

}  // namespace engine
