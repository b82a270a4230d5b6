/*
 * Collects free functions that keep no state of their own beyond one shared random generator.
 * Screen points go through PositionConvert into the local space of a UI parent. GetAngleMin and
 * V3RotateAround supply the corner directions from which TrajectoryCreatePolygonCollider builds an
 * outline around a path. The text helpers build a string first and then hand it to a label,
 * skipping null labels.
 */
#include "framework/ZebTools.h"

#include <chrono>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/services/LocalClock.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace ZebTools {
namespace {
constexpr float kDeg2Rad = 0.017453292f;

// Null stands for "no camera", which is what the rectangle conversion gets for an overlay canvas;
// a missing canvas is treated the same way.
const Camera* CanvasCamera(Canvas* canvas) {
    if (!canvas || canvas->renderMode == RenderMode::ScreenSpaceOverlay) return nullptr;
    return canvas->worldCamera.get();
}

// Vectors of almost no length give zero instead of a division by zero, so coincident path points
// simply get no offset.
Vector3 Normalized(Vector3 v) {
    float m = std::sqrt(Vector3::Dot(v, v));
    return m > 1e-12f ? v * (1.0f / m) : Vector3::zero();
}

Vector2 Flat(Vector3 v) { return Vector2(v.x, v.y); }
}  // namespace

Color ColorHx16toRGB(const std::string& strHxColor) {
    Color c;
    if (Color::TryParseHtml(strHxColor.c_str(), c)) return c;
    return Color(0, 0, 1, 1);
}

// The result keeps its default value when tran has no parent or the parent has no RectTransform.
Vector2 PositionConvert(Transform& tran, Vector2 pos, Canvas* theCanvas) {
    Vector2 local;
    Transform* parent = tran.parent();
    RectTransform* rect = parent ? RectTransform::Of(parent->gameObject()) : nullptr;
    if (rect) RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, pos, CanvasCamera(theCanvas), local);
    return local;
}

Vector2 GetScreenPos(Transform& worldObj, RectTransform& uiObj, Canvas* theCanvas) {
    Camera* cam = Camera::main();
    Vector3 screen = cam ? cam->WorldToScreenPoint(worldObj.position()) : worldObj.position();
    return PositionConvert(uiObj.transform(), Vector2(screen.x, screen.y), theCanvas);
}

Vector3 V3RotateAround(Vector3 source, float angle, Vector3 axis) { return Quaternion::AngleAxis(angle, axis) * source; }

// Turns the direction from b to a a quarter clockwise in the xy plane, so (1, 0) becomes (0, -1);
// z is carried over unchanged.
Vector3 GetVerticalDir(Vector3 a, Vector3 b) {
    Vector3 d = Normalized(a - b);
    return Vector3(d.y, -d.x, d.z);
}

// Works in the xy plane, where the sign of s tells the side of the turn. For a (0,0), b (1,0), a
// left turn to c (1,1) gives 90 and a right turn to (1,-1) gives -90.
float GetAngleMin(Vector3 a, Vector3 b, Vector3 c) {
    Vector3 u = b - a, v = b - c;
    float s = Vector3::Dot(GetVerticalDir(b, a), v);
    float angle = Vector3::Angle(u, v);
    if (s < 0) return -angle;
    if (s == 0) return 180.0f;
    return angle;
}

// Takes its sign from the y of the cross product, so it measures turns in the xz plane, unlike
// GetAngleMin. When y is 0 the dot product separates straight on from straight back.
float GetAngleMax(Vector3 a, Vector3 b, Vector3 c) {
    Vector3 u = b - a, v = c - b;
    float y = Vector3::Cross(u, v).y;
    float s = Vector3::Dot(u, v);
    float angle = Vector3::Angle(u, v);
    if (y < 0) return -angle;
    if (y > 0) return angle;
    if (s < 0) return 0.0f;
    if (s > 0) return 180.0f;
    return angle;
}

std::vector<Vector2> GetDrawCircleCollider(float radius, int pointCount) {
    std::vector<Vector2> points;
    if (pointCount <= 0) {
        Log::Warning("ZebTools.GetDrawCircleCollider: point count must be above 0");
        return points;
    }
    // The first three points are repeated at the end: a count of 4 gives 7 points. Wrapping the
    // index, not the angle, makes the repeats exactly equal.
    for (int i = 0; i < pointCount + 3; ++i) {
        int k = i >= pointCount ? i - pointCount : i;
        float angle = static_cast<float>(k) * 360.0f / static_cast<float>(pointCount) * kDeg2Rad;
        points.push_back(Vector2(std::sin(angle) * radius, std::cos(angle) * radius));
    }
    return points;
}

std::optional<std::vector<Vector2>> TrajectoryCreatePolygonCollider(const std::vector<Vector3>& p, float line_width,
                                                                    float, bool isLoop) {
    const size_t n = p.size();
    if (n < 2) return std::nullopt;
    const float h = line_width / 2.0f;
    const Vector3 z = Vector3::forward();
    // Offsets a corner along the bisector of its two segments. With g = 90 the length is h /
    // sin(45°), about 1.41h, which keeps both edges h away from the path.
    auto corner = [&](size_t prev, size_t i, size_t next, float side) {
        float g = GetAngleMin(p[prev], p[i], p[next]);
        Vector3 d = V3RotateAround(p[next] - p[i], g / 2.0f, z);
        // Treating angles below 40 degrees as 40 limits the mitre to h / sin(20°), about 2.9h;
        // sharp bends would otherwise throw out very long spikes.
        float length = h / std::sin(std::max(std::fabs(g), 40.0f) / 2.0f * kDeg2Rad);
        // A right turn puts the bisector on the other side of the path; the flip keeps each side
        // value on one side throughout.
        if (g < 0) length = -length;
        return Flat(p[i] + Normalized(d) * (length * side));
    };
    auto point = [&](size_t i, float side) {
        if (isLoop) return corner(i == 0 ? n - 1 : i - 1, i, i + 1 == n ? 0 : i + 1, side);
        // Open ends have no bisector, so they are cut square. Path (0,0) to (10,0) with width 2
        // gives (0,1), (10,1), (10,-1), (0,-1).
        if (i == 0) return Flat(p[0] + Normalized(V3RotateAround(p[1] - p[0], 90.0f, z)) * (h * side));
        if (i == n - 1) return Flat(p[n - 1] + Normalized(V3RotateAround(p[n - 1] - p[n - 2], -90.0f, z)) * (-h * side));
        return corner(i - 1, i, i + 1, side);
    };
    std::vector<Vector2> out;
    out.reserve(2 * n + 2);
    for (size_t i = 0; i < n; ++i) out.push_back(point(i, 1.0f));
    // The second side runs backwards so that the outline goes round the path instead of crossing
    // over it.
    for (size_t i = n; i-- > 0;) out.push_back(point(i, -1.0f));
    if (isLoop) {
        out.push_back(out[n - 1]);
        out.push_back(out[n - 1]);
    }
    return out;
}

std::array<Vector3, 4> GetScreenCorners(const Camera& camera, float distance, float scale, float top, float down) {
    const Transform& t = camera.gameObject().transform();
    return GetScreenCorners(t.position(), t.right(), t.up(), t.forward(), camera.fieldOfView, camera.aspect(), distance,
                            scale, top, down);
}

std::array<Vector3, 4> GetScreenCorners(Vector3 p, Vector3 r, Vector3 u, Vector3 f, float fieldOfView, float aspect,
                                        float distance, float scale, float top, float down) {
    // Half the view height at that distance, as fieldOfView is the full vertical angle; scale
    // widens the rectangle without moving it further away.
    float h = distance * scale * std::tan(fieldOfView * 0.5f * kDeg2Rad);
    float w = h * aspect;
    std::array<Vector3, 4> c = {p - r * w + u * h + f * distance, p + r * w + u * h + f * distance,
                                p - r * w - u * h + f * distance, p + r * w - u * h + f * distance};
    float T = c[1].y, B = c[3].y;
    // Both fractions run from the top edge down: with edges at y 5 and -5, top 0.1 and down 0.9
    // give 4 and -4. Only y changes.
    float newTop = Mathf::Lerp(T, B, top), newBottom = Mathf::Lerp(T, B, down);
    c[0].y = c[1].y = newTop;
    c[2].y = c[3].y = newBottom;
    return c;
}

std::array<Vector3, 4> GetScreenCornersScaled(Vector3 p, Vector3 r, Vector3 u, Vector3 f, float fieldOfView,
                                              float aspect, float distance, float scaleX, float scaleY) {
    float h = std::tan(fieldOfView * 0.5f * kDeg2Rad) * distance;
    float w = h * aspect;
    std::array<Vector3, 4> c = {p - r * w + u * h + f * distance, p + r * w + u * h + f * distance,
                                p - r * w - u * h + f * distance, p + r * w - u * h + f * distance};
    // Scaling applies to finished world coordinates, so it is relative to the world origin and the
    // camera's position is scaled as well.
    for (auto& v : c) {
        v.x *= scaleX;
        v.y *= scaleY;
    }
    return c;
}

std::mt19937& RandomSource() {
    static std::mt19937 rng(std::random_device{}());
    return rng;
}

int RandomRange(int a, int b) {
    if (b <= a) return a;
    // The distribution includes both its ends, hence b - 1; the check above guarantees that its
    // range is not empty.
    return std::uniform_int_distribution<int>(a, b - 1)(RandomSource());
}

float RandomBetween(float a, float b) {
    if (b < a) std::swap(a, b);
    if (a == b) return a;
    // The distribution excludes its upper end, so that end is moved one float up to let b itself
    // come out.
    return std::uniform_real_distribution<float>(a, std::nextafter(b, b + 1.0f))(RandomSource());
}

// One of the "|||"-separated parts, found in place: a pick makes no list of them.
std::string GetRandomString(const std::string& str) {
    int parts = 1;
    for (size_t at = str.find("|||"); at != std::string::npos; at = str.find("|||", at + 3)) ++parts;
    // In "a|||b|||c" two separators make 3 parts; pick 2 skips both, start becomes 8 and the rest,
    // "c", is returned. Text without a separator is returned whole.
    const int pick = RandomRange(0, parts);
    size_t start = 0;
    for (int i = 0; i < pick; ++i) start = str.find("|||", start) + 3;
    const size_t end = str.find("|||", start);
    return str.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

double GetCurrentTime() { return LocalClock::NowSeconds(); }
double GetCurrentTimeInDays() { return GetCurrentTime() / 86400.0; }
double GetCurrentTimeInMills() { return GetCurrentTime() * 1000.0; }

void SetText(SceneObject* obj, const std::string& value) {
    if (obj) SetText(obj->GetComponent<Text>(), value);
}

void SetText(Text* objText, const std::string& value) {
    if (!objText) return;
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        // Only backslash plus n is converted; other escapes and a backslash at the very end are
        // copied as they are.
        if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += value[i];
        }
    }
    objText->SetText(out);
}

std::string TimeText(int time) {
    // 3725 seconds is 62 minutes and 5 seconds, shown as "02:05".
    int minutes = (time / 60) % 60, seconds = time % 60;
    if (time < 0) minutes = -((-time / 60) % 60), seconds = -(-time % 60);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minutes, seconds);
    return buf;
}

void SetTimeText(Text* text, const std::string& preFix, int time) {
    if (text) text->SetText(preFix + TimeText(time));
}

std::string Format(const std::string& format, const std::string& arg) {
    std::string out;
    for (size_t i = 0; i < format.size();) {
        if (format.compare(i, 2, "{0") == 0) {
            size_t close = format.find('}', i);
            // Accepts "{0}" and "{0:F1}" but copies "{01}" literally. The inserted arg is not
            // searched again, so braces inside it stay.
            if (close != std::string::npos && (close == i + 2 || format[i + 2] == ':')) {
                out += arg;
                i = close + 1;
                continue;
            }
        }
        out += format[i++];
    }
    return out;
}

std::string NumberText(float number, const std::string& preFix) {
    std::string s;
    // Before "::" the name lookup ignores functions, so this NumberText is the one from
    // framework/NumberText.h, not the enclosing function. Negative numbers meet no threshold and
    // stay plain.
    if (number >= 1e9f) s = NumberText::FormatFixed(number / 1e9f, 1) + "B";
    else if (number >= 1e6f) s = NumberText::FormatFixed(number / 1e6f, 1) + "M";
    else if (number >= 1e3f) s = NumberText::FormatFixed(number / 1e3f, 1) + "K";
    else s = NumberText::FormatFloat(number);
    return preFix.empty() ? s : Format(preFix, s);
}

void SetNumberTaext(Text* text, float number, const std::string& preFix) {
    if (text) text->SetText(NumberText(number, preFix));
}

void ToScientificCount(float num, float& newNum, int& power) {
    if (num == 0.0f || !std::isfinite(num)) {
        Log::Warning(Str("ZebTools.ToScientificCount: no scientific count of ", num, "; 0 used"));
        newNum = 0.0f;
        power = 0;
        return;
    }
    // The cast cuts towards zero: 2500 gives 2.5 with power 3, and 0.05 gives 0.5 with power -1.
    power = static_cast<int>(std::log10(std::fabs(num)));
    newNum = num / std::pow(10.0f, static_cast<float>(power));
}

// Expresses num in units of a given power of ten, such as one from ToScientificCount: 500 with
// power 3 gives 0.5.
void ToPower(float num, int oldpower, float& newNum) {
    newNum = num / std::pow(10.0f, static_cast<float>(oldpower));
    // Values whose 7-digit general text takes an exponent ("1E-05", "1.234568E+07") count as 0.
    float a = std::fabs(newNum);
    if (!std::isfinite(newNum) || (a != 0.0f && (a < 1e-4f || a >= 1e7f))) newNum = 0.0f;
}
}  // namespace ZebTools
