/*
 * Builds triangle meshes, either from formulas for the primitive shapes or from OBJ text, and
 * keeps loaded ones for reuse. Load sends a primitive's name to Primitive and anything else
 * through a file cache to FromObj, with a marked cube where that fails. LoadMeshForEntry puts a
 * quicker lookup in front, keyed by the address of the JSON entry. Generators append vertices and
 * triangles in any winding, and CreatePrimitive then turns the triangles to match their normals
 * and computes the bounds. Round primitives also carry coarser versions, chosen by
 * ForPixelsPerUnit.
 */
#include "engine/render/Mesh.h"
#include "engine/render/MeshEntry.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <map>
#include <mutex>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/AssetCache.h"

namespace engine {

void Bounds::SetMinMax(Vector3 lo, Vector3 hi) {
    // Stored as centre and half size: from -1 to 3 on an axis gives centre 1 and extent 2.
    center = (lo + hi) * 0.5f;
    extents = (hi - lo) * 0.5f;
}

void Bounds::Encapsulate(Vector3 p) {
    // Grows from whatever box is there, with no notion of an empty one, so callers first set it to
    // a real point.
    Vector3 lo = min(), hi = max();
    SetMinMax({std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)},
              {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)});
}

void Bounds::Encapsulate(const Bounds& b) {
    // Two opposite corners suffice, since the box is aligned to the axes.
    Encapsulate(b.min());
    Encapsulate(b.max());
}

bool Bounds::Contains(Vector3 p) const {
    Vector3 lo = min(), hi = max();
    // Points on the surface count as inside.
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

Bounds Bounds::Transformed(const Matrix4x4& m) const {
    Bounds out;
    out.center = m.MultiplyPoint3x4(center);
    for (int row = 0; row < 3; ++row) {
        // Absolute values add up the furthest reach of the box along each new axis. Turned 45
        // degrees about Y, a unit cube gets x extent 0.5 * 0.707 + 0.5 * 0.707 = 0.707. The result
        // encloses the turned box and may be looser than the shape within.
        float e = std::fabs(m.at(row, 0)) * extents.x + std::fabs(m.at(row, 1)) * extents.y +
                  std::fabs(m.at(row, 2)) * extents.z;
        (row == 0 ? out.extents.x : row == 1 ? out.extents.y : out.extents.z) = e;
    }
    return out;
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        mBounds = Bounds();
        return;
    }
    mBounds.SetMinMax(vertices[0], vertices[0]);
    for (const Vector3& v : vertices) mBounds.Encapsulate(v);
}

void Mesh::RecalculateNormals() {
    // Discards existing normals and starts the sums at zero, one for each vertex.
    normals.assign(vertices.size(), Vector3::zero());
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        // A triangle with an index past the vertices is passed over, so this can run on a mesh
        // that Validate would reject.
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        // Left at its raw length, which is twice the triangle's area, so large faces weigh more in
        // a shared vertex's normal.
        Vector3 n = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    // Vertices that no triangle uses, or whose faces cancel out, have no direction to normalise
    // and get up.
    for (Vector3& n : normals) n = n.sqrMagnitude() > 0 ? n.normalized() : Vector3::up();
    MarkModified();
}

bool Mesh::Validate(std::string* why) const {
    // Records the first problem found; `why` may be null when the caller needs just the answer.
    auto fail = [&](const std::string& m) {
        if (why) *why = m;
        return false;
    };
    if (triangles.size() % 3 != 0) return fail("index count is not a multiple of 3");
    for (uint32_t i : triangles)
        if (i >= vertices.size()) return fail(Str("index ", i, " is past the ", vertices.size(), " vertices"));
    // Normals, uvs and colours are optional, but when present there must be one for each vertex.
    if (!normals.empty() && normals.size() != vertices.size()) return fail("normals and vertices differ in count");
    if (!uv.empty() && uv.size() != vertices.size()) return fail("uvs and vertices differ in count");
    if (!colors.empty() && colors.size() != vertices.size()) return fail("colours and vertices differ in count");
    return true;
}

namespace {

// Turns every triangle to face the way its vertex normals point, so generators can list
// corners in any order.
void OrientByNormals(Mesh& m) {
    for (size_t i = 0; i + 2 < m.triangles.size(); i += 3) {
        uint32_t a = m.triangles[i], b = m.triangles[i + 1], c = m.triangles[i + 2];
        Vector3 face = Vector3::Cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
        Vector3 n = m.normals[a] + m.normals[b] + m.normals[c];
        // A negative dot product means the face looks away from its normals, and swapping two
        // corners reverses it. A triangle without area gives 0 and stays as it is.
        if (Vector3::Dot(face, n) < 0) std::swap(m.triangles[i + 1], m.triangles[i + 2]);
    }
}

void AddQuad(Mesh& m, uint32_t bl, uint32_t br, uint32_t tl, uint32_t tr) {
    m.triangles.insert(m.triangles.end(), {bl, tl, tr, bl, tr, br});
}

uint32_t AddVertex(Mesh& m, Vector3 p, Vector3 n, Vector2 uv) {
    // The three lists grow together, which keeps one index valid for position, normal and uv.
    m.vertices.push_back(p);
    m.normals.push_back(n);
    m.uv.push_back(uv);
    return static_cast<uint32_t>(m.vertices.size() - 1);
}

// A flat face of size w x h centred at c, facing n, with `up` along its height.
void AddFace(Mesh& m, Vector3 c, Vector3 n, Vector3 up, float w, float h) {
    // `n` and `up` must be perpendicular unit vectors, or the face comes out skewed or the wrong
    // size. For the cube's top, n = (0, 1, 0) and up = (0, 0, 1) give right = (1, 0, 0).
    Vector3 right = Vector3::Cross(n, up);
    Vector3 r = right * (w * 0.5f), u = up * (h * 0.5f);
    uint32_t bl = AddVertex(m, c - r - u, n, {0, 0});
    uint32_t br = AddVertex(m, c + r - u, n, {1, 0});
    uint32_t tl = AddVertex(m, c - r + u, n, {0, 1});
    uint32_t tr = AddVertex(m, c + r + u, n, {1, 1});
    AddQuad(m, bl, br, tl, tr);
}

// Rows of a surface of revolution around Y: each row is (radius, y, normal y-part, v).
struct Row {
    // `ny` and `nr` are the normal's parts along the axis and away from it; a cylinder wall has 0
    // and 1.
    float radius, y, ny, nr, v;
};
void AddRevolution(Mesh& m, const std::vector<Row>& rows, int segments) {
    uint32_t first = static_cast<uint32_t>(m.vertices.size());
    for (const Row& row : rows)
        for (int j = 0; j <= segments; ++j) {
            float phi = 2.0f * Mathf::PI * j / segments;
            float cx = std::cos(phi), cz = std::sin(phi);
            AddVertex(m, {row.radius * cx, row.y, row.radius * cz}, Vector3{row.nr * cx, row.ny, row.nr * cz}.normalized(),
                      {1.0f - static_cast<float>(j) / segments, row.v});
        }
    // Vertices in a row, seam included: with 24 segments the stride is 25, and column 3 of row 2
    // is first + 53.
    uint32_t stride = segments + 1;
    for (size_t i = 0; i + 1 < rows.size(); ++i)
        for (int j = 0; j < segments; ++j) {
            uint32_t a = first + i * stride + j, b = a + 1, c = a + stride, d = c + 1;
            // The first triangle has its edge on row i and the second on row i + 1. Where that row
            // is a pole the edge shrinks to a point, so the triangle is left out. Testing for > 0
            // also covers a pole whose sine rounds to just below zero.
            if (rows[i].radius > 0) m.triangles.insert(m.triangles.end(), {a, b, c});
            if (rows[i + 1].radius > 0) m.triangles.insert(m.triangles.end(), {b, d, c});
        }
}

void AddDisc(Mesh& m, float y, float radius, float ny, int segments) {
    // The disc has its own rim vertices instead of sharing the wall's, since the same places need
    // a normal along Y here and an outward one there.
    uint32_t centre = AddVertex(m, {0, y, 0}, {0, ny, 0}, {0.5f, 0.5f});
    for (int j = 0; j <= segments; ++j) {
        float phi = 2.0f * Mathf::PI * j / segments;
        AddVertex(m, {radius * std::cos(phi), y, radius * std::sin(phi)}, {0, ny, 0},
                  {0.5f + 0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi)});
    }
    for (int j = 0; j < segments; ++j) m.triangles.insert(m.triangles.end(), {centre, centre + 1 + j, centre + 2 + j});
}

// Half a sphere's rows from the pole to the equator (top) or equator to pole (bottom).
void AddCapRows(std::vector<Row>& rows, float radius, float yOffset, bool top, int steps, float v0, float v1) {
    for (int i = 0; i <= steps; ++i) {
        float t = static_cast<float>(i) / steps;
        // Angle from the +y axis, 0 to a quarter turn for the top and on to a half turn for the
        // bottom. With 2 steps the middle top row lies at 45 degrees: radius and height are both
        // 0.354 for a radius of 0.5.
        float theta = (top ? t : 1.0f + t) * Mathf::PI * 0.5f;  // from +y down
        float s = std::sin(theta), c = std::cos(theta);
        rows.push_back({radius * s, yOffset + radius * c, c, s, v0 + (v1 - v0) * t});
    }
}

// Rows in each half sphere of a round primitive: the full mesh's are finer than its
// segments, lighter ones have a third as many.
int RoundRows(int segments) { return segments >= 24 ? 8 : (segments + 2) / 3; }

// A sphere or capsule with `segments` round its axis and `steps` rows in each half sphere.
void AddRound(Mesh& m, PrimitiveType type, int segments, int steps) {
    std::vector<Row> rows;
    if (type == PrimitiveType::Sphere) {
        AddCapRows(rows, 0.5f, 0, true, steps, 1.0f, 0.5f);
        // Both halves end on the equator at the same height, so one of the two rows goes; 8 steps
        // leave 17 rows.
        rows.pop_back();
        AddCapRows(rows, 0.5f, 0, false, steps, 0.5f, 0.0f);
    } else {
        // Here both equator rows stay, at y = 0.5 and y = -0.5. AddRevolution joins them into the
        // straight wall, which takes v from 0.75 to 0.25 and makes the capsule 2 units tall.
        AddCapRows(rows, 0.5f, 0.5f, true, steps, 1.0f, 0.75f);
        AddCapRows(rows, 0.5f, -0.5f, false, steps, 0.25f, 0.0f);
    }
    AddRevolution(m, rows, segments);
}

}  // namespace

std::shared_ptr<Mesh> Mesh::CreatePrimitive(PrimitiveType type) { return CreatePrimitive(type, 24); }

// `segments` shapes just the sphere and capsule and must be above zero, as the angles are divided
// by it; the cylinder uses the fixed count below.
std::shared_ptr<Mesh> Mesh::CreatePrimitive(PrimitiveType type, int segments) {
    auto m = std::make_shared<Mesh>();
    const int seg = 24;
    switch (type) {
    case PrimitiveType::Cube: {
        m->name = "Cube";
        const Vector3 axes[6] = {Vector3::right(), Vector3::left(), Vector3::up(), Vector3::down(), Vector3::forward(), Vector3::back()};
        for (Vector3 n : axes) {
            // The top and bottom faces cannot use up as their height direction, since it is
            // parallel to their normal and the cross product in AddFace would be zero.
            Vector3 up = std::fabs(n.y) > 0.5f ? Vector3{0, 0, n.y} : Vector3::up();
            AddFace(*m, n * 0.5f, n, up, 1, 1);
        }
        break;
    }
    case PrimitiveType::Sphere:
    case PrimitiveType::Capsule:
        m->name = type == PrimitiveType::Sphere ? "Sphere" : "Capsule";
        AddRound(*m, type, segments, RoundRows(segments));
        break;
    case PrimitiveType::Cylinder: {
        m->name = "Cylinder";
        // Two rows make the wall, with y from 1 to -1 and normals pointing straight out; the discs
        // close the ends.
        AddRevolution(*m, {{0.5f, 1, 0, 1, 1}, {0.5f, -1, 0, 1, 0}}, seg);
        AddDisc(*m, 1, 0.5f, 1, seg);
        AddDisc(*m, -1, 0.5f, -1, seg);
        break;
    }
    case PrimitiveType::Plane: {
        m->name = "Plane";
        // 10 by 10 cells of one unit, centred on the origin: 121 vertices and 200 triangles, with
        // the uvs covering 0 to 1 once.
        const int n = 10;
        for (int z = 0; z <= n; ++z)
            for (int x = 0; x <= n; ++x)
                AddVertex(*m, {x - 5.0f, 0, z - 5.0f}, Vector3::up(), {x / 10.0f, z / 10.0f});
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x) {
                // A row holds n + 1 = 11 vertices, so the cell at x = 3, z = 2 has corners 25, 26,
                // 36 and 37.
                uint32_t bl = z * (n + 1) + x;
                AddQuad(*m, bl, bl + 1, bl + n + 1, bl + n + 2);
            }
        break;
    }
    case PrimitiveType::Quad:
        m->name = "Quad";
        AddFace(*m, Vector3::zero(), Vector3::back(), Vector3::up(), 1, 1);
        break;
    }
    // Needs the finished triangles and a normal for each vertex, so it runs after the switch.
    OrientByNormals(*m);
    m->RecalculateBounds();
    return m;
}

std::shared_ptr<Mesh> Mesh::Primitive(PrimitiveType type) {
    static std::mutex mutex;
    static std::map<PrimitiveType, std::shared_ptr<Mesh>> cache;
    // Held while the mesh and its lighter versions are built, so another thread cannot receive one
    // whose `lighter` list is still growing.
    std::lock_guard lock(mutex);
    auto& slot = cache[type];
    if (slot) return slot;
    slot = CreatePrimitive(type);
    if (type == PrimitiveType::Sphere || type == PrimitiveType::Capsule)
        for (int segments : {8, 12, 16}) {
            // Each face's corners lie on a cap of the round shape, of angle c from its middle with
            // cos c = cos(half a segment) cos(half a row): the face strays at most r (1 - cos c)
            // inside, under half a pixel while the radius (half a unit) spans 0.5 / that pixels.
            const float halfSegment = Mathf::PI / static_cast<float>(segments);
            const float halfRow = Mathf::PI / static_cast<float>(4 * RoundRows(segments));
            const float unitPixels = 1.0f / (1.0f - std::cos(halfSegment) * std::cos(halfRow));
            // Coarsest first, as ForPixelsPerUnit expects. The limits come to about 9.3, 19 and
            // 36.2 pixels per unit for 8, 12 and 16 segments, with 3, 4 and 6 rows in each half.
            slot->lighter.push_back({unitPixels, CreatePrimitive(type, segments)});
        }
    return slot;
}

const Mesh& Mesh::ForPixelsPerUnit(float pixels) const {
    // Takes the first version whose limit is not exceeded: a sphere at 15 pixels per unit gets 12
    // segments, one at 40 the full mesh. Without lighter versions the answer is this mesh itself.
    for (const Lighter& l : lighter)
        if (pixels <= l.maxPixelsPerUnit) return *l.mesh;
    return *this;
}

std::optional<PrimitiveType> Mesh::ParsePrimitive(std::string_view name) {
    static const std::pair<std::string_view, PrimitiveType> names[] = {
        {"Cube", PrimitiveType::Cube},         {"Sphere", PrimitiveType::Sphere}, {"Capsule", PrimitiveType::Capsule},
        {"Cylinder", PrimitiveType::Cylinder}, {"Plane", PrimitiveType::Plane},   {"Quad", PrimitiveType::Quad}};
    // The match is exact, capitals included, so "cube" is not a primitive and Load would look for
    // a file.
    for (auto& [n, t] : names)
        if (n == name) return t;
    return std::nullopt;
}

namespace {

// Counts the carriage return as a blank, so lines ending in CR LF leave nothing stuck to their
// last word.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The next word of a line (after any blanks), moving `at` past it; empty at the line's end.
std::string_view NextWord(std::string_view line, size_t& at) {
    while (at < line.size() && IsSpace(line[at])) ++at;
    const size_t from = at;
    while (at < line.size() && !IsSpace(line[at])) ++at;
    return line.substr(from, at - from);
}

// A plain decimal ("-12.5", no exponent) whose digits make at most 2^24 and that has at most 10
// decimals, read without a library call: its digits and its power of ten are exact floats, so
// one division rounds it as from_chars does. Null for any other text, which from_chars reads instead.
const char* ShortDecimal(const char* first, const char* last, float& out) {
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative) ++p;
    // The digits on both sides of the point gather in one integer: "-12.5" becomes 125 with one
    // decimal, then 125 / 10 = 12.5, negated at the end.
    uint32_t digits = 0;
    // Leading zeros do not count as significant. Stopping at 8 digits keeps the integer below
    // 100,000,000, well within 32 bits.
    int significant = 0, decimals = 0;
    bool any = false;
    for (; p != last && *p >= '0' && *p <= '9'; ++p, any = true)
        if ((digits = digits * 10 + static_cast<uint32_t>(*p - '0')) != 0 && ++significant > 8) return nullptr;
    if (p != last && *p == '.')
        for (++p; p != last && *p >= '0' && *p <= '9'; ++p, any = true) {
            if ((digits = digits * 10 + static_cast<uint32_t>(*p - '0')) != 0 && ++significant > 8) return nullptr;
            if (++decimals > 10) return nullptr;
        }
    // The number must have a digit, and its integer must be one a float holds exactly: 16777216
    // passes and 16777217 does not. Text with an exponent has to be refused, or "1e3" would be
    // read as 1 with the rest left over.
    if (!any || digits > (1u << 24) || (p != last && (*p == 'e' || *p == 'E'))) return nullptr;
    static constexpr float kTens[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    const float value = static_cast<float>(digits) / kTens[decimals];
    out = negative ? -value : value;
    return p;
}

// `count` numbers after `at`, each read from the start of its word as a stream would: an
// optional sign, then digits or a point ("nan" and "inf" are not numbers here).
bool ParseFloats(std::string_view line, size_t at, float* out, int count) {
    for (int i = 0; i < count; ++i) {
        while (at < line.size() && IsSpace(line[at])) ++at;
        // from_chars does not accept a leading plus sign, so it is stepped over here.
        if (at < line.size() && line[at] == '+') ++at;
        const char* first = line.data() + at;
        const char* last = line.data() + line.size();
        const char* digits = first < last && *first == '-' ? first + 1 : first;
        if (digits == last || !((*digits >= '0' && *digits <= '9') || *digits == '.')) return false;
        const char* p = ShortDecimal(first, last, out[i]);
        if (!p) {
            auto [end, ec] = std::from_chars(first, last, out[i]);
            // Also refuses a number outside the range of float, which from_chars reports as an
            // error.
            if (ec != std::errc()) return false;
            p = end;
        }
        // Continues right behind the number, so text stuck to it fails the next read, while
        // anything after the last number is ignored.
        at = static_cast<size_t>(p - line.data());
    }
    return true;
}

// "7", "7/2", "7//3", "7/2/3" (1-based, negative from the end) to 0-based indices; -1 when absent.
bool ParseCorner(std::string_view token, size_t nv, size_t nt, size_t nn, int out[3]) {
    out[0] = out[1] = out[2] = -1;
    size_t counts[3] = {nv, nt, nn};
    int part = 0;
    size_t start = 0;
    // `start` may equal the size, as in "7/": the last piece is then empty and its index stays -1.
    while (part < 3 && start <= token.size()) {
        size_t slash = token.find('/', start);
        std::string_view piece = token.substr(start, (slash == std::string_view::npos ? token.size() : slash) - start);
        if (!piece.empty()) {
            long v = 0;
            auto [p, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
            // The whole piece must be a number, and 0 is refused because counting starts at 1.
            if (ec != std::errc() || p != piece.data() + piece.size() || v == 0) return false;
            // Negative numbers count back from the elements read so far: with 8 vertices, -1 means
            // 8 - 1 = 7, the latest one.
            long idx = v > 0 ? v - 1 : static_cast<long>(counts[part]) + v;
            if (idx < 0 || idx >= static_cast<long>(counts[part])) return false;
            out[part] = static_cast<int>(idx);
        }
        if (slash == std::string_view::npos) break;
        start = slash + 1;
        ++part;
    }
    // The texture and normal parts may be absent, the position may not.
    return out[0] >= 0;
}

// The 0-based position, uv and normal indices of a face corner, with -1 for an absent uv or
// normal. Corners equal in all three share one vertex.
struct Corner {
    int v, t, n;
    bool operator==(const Corner&) const = default;
};
// The vertex made for each distinct corner, in one open-addressed table (no heap call per corner).
class CornerTable {
public:
    // The size is a power of two, at least 16 and at least twice the expected count, so Probe can
    // wrap with a mask: 300 expected corners give 1024 slots.
    explicit CornerTable(size_t expected) { Resize(std::max<size_t>(16, std::bit_ceil(expected * 2))); }

    // The vertex of `c`, or `next` (then taken for it) when `c` is new.
    std::pair<uint32_t, bool> Find(const Corner& c, uint32_t next) {
        // Grows before probing, because a resize would leave the slot reference dangling. At most
        // half the slots are ever filled, so a probe always meets an empty one: the ninth corner
        // turns 16 slots into 32.
        if ((mUsed + 1) * 2 > mSlots.size()) Resize(mSlots.size() * 2);
        Slot& slot = Probe(c);
        if (slot.key.v >= 0) return {slot.vertex, false};
        // The caller must now add vertex `next` to the mesh, as later lookups of this corner will
        // return it.
        slot = {c, next};
        ++mUsed;
        return {next, true};
    }

private:
    struct Slot {
        Corner key{-1, -1, -1};  // v < 0: empty
        uint32_t vertex = 0;
    };
    static size_t Hash(const Corner& c) {
        const uint64_t a = static_cast<uint32_t>(c.v), b = static_cast<uint32_t>(c.t), d = static_cast<uint32_t>(c.n);
        // Each part has its own odd multiplier, so swapping two indices changes the hash; the
        // shift folds high bits into the low ones that the mask keeps.
        const uint64_t h = (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full) ^ (d * 0x165667B19E3779F9ull);
        return static_cast<size_t>(h ^ (h >> 29));
    }
    Slot& Probe(const Corner& c) {
        const size_t mask = mSlots.size() - 1;
        // Steps to the next slot on a collision and wraps at the end. Entries are never removed
        // singly, so an empty slot proves the corner absent.
        for (size_t i = Hash(c) & mask;; i = (i + 1) & mask)
            if (mSlots[i].key.v < 0 || mSlots[i].key == c) return mSlots[i];
    }
    void Resize(size_t size) {
        std::vector<Slot> old(size);
        // After the swap `old` holds the previous entries. They are placed anew, since a slot's
        // position depends on the table's size.
        old.swap(mSlots);
        for (const Slot& s : old)
            if (s.key.v >= 0) Probe(s.key) = s;
    }
    std::vector<Slot> mSlots;
    size_t mUsed = 0;
};

// Lines of each kind, to make room once.
struct ObjCounts {
    size_t v = 0, vt = 0, vn = 0, f = 0;
};
// The result just sizes reservations, so a malformed line that is counted here costs a little
// memory and nothing else.
ObjCounts CountLines(std::string_view text) {
    ObjCounts n;
    for (size_t at = 0; at < text.size();) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
        if (at + 1 < text.size()) {
            const char a = text[at], b = text[at + 1];
            if (a == 'v' && (b == ' ' || b == '\t')) ++n.v;
            else if (a == 'v' && b == 't') ++n.vt;
            else if (a == 'v' && b == 'n') ++n.vn;
            else if (a == 'f' && (b == ' ' || b == '\t')) ++n.f;
        }
        const size_t end = text.find('\n', at);
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return n;
}

}  // namespace

std::shared_ptr<Mesh> Mesh::FromObj(std::string_view text, const std::string& name, std::string* error) {
    std::vector<Vector3> pos, nrm;
    std::vector<Vector2> tex;
    auto m = std::make_shared<Mesh>();
    m->name = name;
    // An extra pass over the text, so the lists below seldom have to grow; faces are taken as
    // triangles here, and larger polygons still fit by growing.
    const ObjCounts counts = CountLines(text);
    pos.reserve(counts.v);
    tex.reserve(counts.vt);
    nrm.reserve(counts.vn);
    m->vertices.reserve(counts.v);
    m->uv.reserve(counts.v);
    m->normals.reserve(counts.v);
    m->triangles.reserve(counts.f * 3);
    CornerTable corners(counts.f * 3);
    std::vector<uint32_t> poly;
    // Stays true as long as no new corner lacks a normal.
    bool anyNormal = true;
    int skipped = 0;
    for (size_t lineStart = 0; lineStart < text.size();) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = text.size();
        const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        // Moves on before the line is parsed, so the `continue` statements below cannot loop on
        // it; a last line without a newline puts this past the end.
        lineStart = lineEnd + 1;
        size_t at = 0;
        const std::string_view tag = NextWord(line, at);
        if (tag.empty() || tag[0] == '#') continue;
        float f[3] = {0, 0, 0};
        if (tag == "v") {
            if (!ParseFloats(line, at, f, 3)) { ++skipped; continue; }
            // x is mirrored for positions and normals alike, which switches the handedness of the
            // coordinates.
            pos.push_back({-f[0], f[1], f[2]});
        } else if (tag == "vt") {
            if (!ParseFloats(line, at, f, 2)) { ++skipped; continue; }
            tex.push_back({f[0], f[1]});
        } else if (tag == "vn") {
            if (!ParseFloats(line, at, f, 3)) { ++skipped; continue; }
            nrm.push_back(Vector3{-f[0], f[1], f[2]}.normalized());
        } else if (tag == "f") {
            poly.clear();
            bool ok = true;
            for (std::string_view tok = NextWord(line, at); !tok.empty(); tok = NextWord(line, at)) {
                int c[3];
                // Checked against the elements read so far, so a face can use just what stands
                // above it in the text.
                if (!ParseCorner(tok, pos.size(), tex.size(), nrm.size(), c)) { ok = false; break; }
                const auto [vertex, added] = corners.Find(Corner{c[0], c[1], c[2]}, static_cast<uint32_t>(m->vertices.size()));
                if (added) {
                    m->vertices.push_back(pos[static_cast<size_t>(c[0])]);
                    m->uv.push_back(c[1] >= 0 ? tex[static_cast<size_t>(c[1])] : Vector2{});
                    // A placeholder value that keeps the lists equally long; a missing normal
                    // triggers the recalculation at the end.
                    m->normals.push_back(c[2] >= 0 ? nrm[static_cast<size_t>(c[2])] : Vector3::up());
                    if (c[2] < 0) anyNormal = false;
                }
                poly.push_back(vertex);
            }
            // Triangles are added after the whole face has parsed, so a bad corner drops the face
            // and not half of it.
            if (!ok || poly.size() < 3) { ++skipped; continue; }
            // Mirroring x turns the winding, so the fan is laid the other way round.
            for (size_t i = 1; i + 1 < poly.size(); ++i)
                m->triangles.insert(m->triangles.end(), {poly[0], poly[i + 1], poly[i]});
        }
    }
    // Without triangles there is nothing to draw; the caller gets null and, if it passed `error`,
    // the reason.
    if (m->triangles.empty()) {
        if (error) *error = pos.empty() ? "no vertices" : "no usable faces";
        return nullptr;
    }
    if (skipped > 0) Log::Warning(Str("Mesh '", name, "': skipped ", skipped, " malformed lines"));
    // One corner without a normal has them all computed from the faces, those given in the text
    // included.
    if (!anyNormal) m->RecalculateNormals();
    m->RecalculateBounds();
    return m;
}

namespace {
AssetCache<Mesh>& Cache() {
    static AssetCache<Mesh> c;
    return c;
}
}  // namespace

std::shared_ptr<Mesh> Mesh::Placeholder(const std::string& forPath) {
    // Makes a new cube instead of taking Primitive's shared one, whose name and flag would then
    // change for all cubes.
    auto m = CreatePrimitive(PrimitiveType::Cube);
    m->name = forPath;
    m->isPlaceholder = true;
    return m;
}

std::shared_ptr<Mesh> Mesh::Load(const std::string& nameOrPath) {
    // Primitive names come first, so a file with such a name is not reached from here.
    if (auto p = ParsePrimitive(nameOrPath)) return Primitive(*p);
    return Cache().Get(nameOrPath, {".obj", ""}, [&](const std::filesystem::path& file) {
        std::shared_ptr<Mesh> mesh;
        if (file.empty()) {
            Log::Warning(Str("Mesh not found: '", nameOrPath, "' under ", Resources::Root().string(), "; drawing a placeholder"));
        } else {
            // "unreadable" stands if the file cannot be read; FromObj puts its own reason there
            // when parsing fails.
            std::string text, why = "unreadable";
            if (Resources::ReadFile(file, text)) mesh = FromObj(text, nameOrPath, &why);
            if (!mesh) Log::Warning(Str("Mesh ", file.string(), " cannot be used (", why, "); drawing a placeholder"));
        }
        return mesh ? mesh : Placeholder(nameOrPath);
    });
}

namespace {
// What LoadMeshForEntry kept, under the assets root it was loaded from.
struct KeptMeshes {
    struct Kept {
        // Weak, so keeping a mesh does not keep its scene document in memory.
        std::weak_ptr<const nlohmann::json> document;
        std::shared_ptr<Mesh> mesh;
    };
    static constexpr size_t kRoom = 4096;  // past this, the entries of gone documents are dropped
    KeptMeshes() { byEntry.reserve(kRoom); }  // the first builds do not grow it entry by entry
    std::mutex mutex;
    std::string root;
    std::unordered_map<const nlohmann::json*, Kept> byEntry;
};
KeptMeshes& Kept() {
    static KeptMeshes k;
    return k;
}
}  // namespace

std::shared_ptr<Mesh> LoadMeshForEntry(const nlohmann::json& entry, const std::shared_ptr<const nlohmann::json>& document) {
    // `entry` must be a JSON string; get_ref throws for other types.
    const std::string& name = entry.get_ref<const std::string&>();
    // With no document to watch, nothing would tell whether the address still means the same
    // entry.
    if (!document) return Mesh::Load(name);
    KeptMeshes& kept = Kept();
    {
        std::lock_guard lock(kept.mutex);
        // The same name can mean another file under a new assets root, so all that was kept is
        // dropped.
        if (kept.root != Resources::Root().native()) {
            kept.byEntry.clear();
            kept.root = Resources::Root().native();
        }
        if (auto it = kept.byEntry.find(&entry); it != kept.byEntry.end() && SameLiveDocument(it->second.document, document))
            return it->second.mesh;
    }
    // Loads outside the lock, so a slow file does not hold up other threads' lookups. Two threads
    // may both get here for one entry, and the later one simply overwrites the slot.
    std::shared_ptr<Mesh> mesh = Mesh::Load(name);
    // Placeholders are not kept, so the next call for this entry asks Mesh::Load again.
    if (mesh && !mesh->isPlaceholder) {
        std::lock_guard lock(kept.mutex);
        // Addresses of dead documents are not looked for until the map holds 4096 entries; those
        // of living documents stay, so it can still grow beyond that.
        if (kept.byEntry.size() >= KeptMeshes::kRoom)
            std::erase_if(kept.byEntry, [](const auto& e) { return e.second.document.expired(); });
        KeptMeshes::Kept& slot = kept.byEntry[&entry];
        slot.document = document;
        slot.mesh = mesh;
    }
    return mesh;
}

void Mesh::ClearCache() {
    Cache().Clear();
    // The entries kept for documents must go as well, or LoadMeshForEntry would go on returning
    // the old meshes. The shared primitives stay, as they do not come from files.
    std::lock_guard lock(Kept().mutex);
    Kept().byEntry.clear();
}

}  // namespace engine
