// ZebTools: stateless helpers used across the game: colours, screen and UI coordinates, angles,
// view corners, random picks, the local wall clock, text setters and typed JSON reads.
//   auto pick = ZebTools::GetRandomString("pigHit1|||pigHit2");
//   ZebTools::SetTimeText(label, "", 75);                          // "01:15"
//   int level = ZebTools::JsonTryGetData<int>(line, "loadlevel", 0);
#pragma once
#include <array>
#include <optional>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "framework/NumberText.h"

namespace engine {
class Camera;
class Canvas;
class SceneObject;
class Text;
class Transform;
class RectTransform;
}  // namespace engine

namespace ZebTools {
using engine::Color;
using engine::Vector2;
using engine::Vector3;

// HTML colour text ("#rgb", "#rrggbbaa", a colour name); opaque blue when it does not parse.
Color ColorHx16toRGB(const std::string& strHxColor);
// A screen point in the local coordinates of the UI rectangle of tran's parent.
Vector2 PositionConvert(engine::Transform& tran, Vector2 pos, engine::Canvas* theCanvas);
// Where to place a UI element over a 3D object (main camera projection, then PositionConvert).
Vector2 GetScreenPos(engine::Transform& worldObj, engine::RectTransform& uiObj, engine::Canvas* theCanvas);
Vector3 V3RotateAround(Vector3 source, float angle, Vector3 axis);
Vector3 GetVerticalDir(Vector3 a, Vector3 b);
// Signed inner angle at b of the path a -> b -> c; 180 for a straight line either way.
float GetAngleMin(Vector3 a, Vector3 b, Vector3 c);
// Signed turning angle at b; 180 straight on, 0 straight back.
float GetAngleMax(Vector3 a, Vector3 b, Vector3 c);
std::vector<Vector2> GetDrawCircleCollider(float radius = 50.0f, int pointCount = 100);
// Closed outline of half-width line_width / 2 around a polyline, mitred corners: 2n points,
// 2n + 2 for a loop; none for fewer than 2 points.
std::optional<std::vector<Vector2>> TrajectoryCreatePolygonCollider(const std::vector<Vector3>& points,
                                                                    float line_width, float density = 1.0f,
                                                                    bool isLoop = false);

// Corners of a camera's view at distance: top left, top right, bottom left, bottom right.
std::array<Vector3, 4> GetScreenCorners(const engine::Camera& camera, float distance, float scale = 1.0f,
                                        float top = 0.0f, float down = 1.0f);
std::array<Vector3, 4> GetScreenCorners(Vector3 position, Vector3 right, Vector3 up, Vector3 forward,
                                        float fieldOfView, float aspect, float distance, float scale = 1.0f,
                                        float top = 0.0f, float down = 1.0f);
std::array<Vector3, 4> GetScreenCornersScaled(Vector3 position, Vector3 right, Vector3 up, Vector3 forward,
                                              float fieldOfView, float aspect, float distance, float scaleX,
                                              float scaleY);

std::mt19937& RandomSource();
// A random integer in [a, b); a when the range is empty.
int RandomRange(int a, int b);
// A uniform float from a to b, either end included (the ends in either order).
float RandomBetween(float a, float b);

// A random element; T{} (logged) for an empty list.
template <typename T>
T GetRandom(const std::vector<T>& myList) {
    if (myList.empty()) {
        engine::Log::Warning("ZebTools.GetRandom: empty list");
        return T{};
    }
    return myList[static_cast<size_t>(RandomRange(0, static_cast<int>(myList.size())))];
}

// Each element goes in at a random index below the current count, so the first ends last.
template <typename T>
std::vector<T> GetRandomList(const std::vector<T>& myList) {
    std::mt19937 rng(static_cast<unsigned>(std::random_device{}() ^ static_cast<unsigned>(std::time(nullptr))));
    std::vector<T> out;
    out.reserve(myList.size());
    for (const T& item : myList) {
        size_t at = out.empty() ? 0 : std::uniform_int_distribution<size_t>(0, out.size() - 1)(rng);
        out.insert(out.begin() + static_cast<long>(at), item);
    }
    return out;
}

std::string GetRandomString(const std::string& str);

// Local wall clock since 1970-01-01 00:00 local time.
double GetCurrentTime();
double GetCurrentTimeInDays();
double GetCurrentTimeInMills();

// "\n" written as two characters becomes a line break; an object without a label is left alone.
void SetText(engine::SceneObject* obj, const std::string& value);
void SetText(engine::Text* objText, const std::string& value);
// preFix + "mm:ss" of the minutes part and seconds (whole hours dropped).
void SetTimeText(engine::Text* text, const std::string& preFix, int time);
std::string TimeText(int time);
// 1.5K, 2.0M, 3.1B or the plain number; placed into preFix's {0} when preFix is given.
void SetNumberTaext(engine::Text* text, float number, const std::string& preFix = "");
std::string NumberText(float number, const std::string& preFix = "");
// Replaces every "{0}" (and "{0:...}") of format with arg.
std::string Format(const std::string& format, const std::string& arg);

void ToScientificCount(float num, float& newNum, int& power);
void ToPower(float num, int oldpower, float& newNum);

// Member key of a JSON object read as text and converted (invariant) to int, float or text;
// catchKey when missing, null or not convertible.
template <typename T>
T JsonTryGetData(const nlohmann::json& Json_LineData, const std::string& key, T catchKey) {
    if (!Json_LineData.is_object()) return catchKey;
    auto it = Json_LineData.find(key);
    if (it == Json_LineData.end() || it->is_null()) return catchKey;
    std::string text = it->is_string() ? it->template get<std::string>() : it->dump();
    if constexpr (std::is_same_v<T, std::string>) {
        return text;
    } else if constexpr (std::is_integral_v<T>) {
        auto v = NumberText::TryParseLong(text);
        if (!v || *v < static_cast<long long>(std::numeric_limits<T>::min()) ||
            *v > static_cast<long long>(std::numeric_limits<T>::max()))
            return catchKey;
        return static_cast<T>(*v);
    } else {
        auto v = NumberText::TryParseDouble(text);
        return v ? static_cast<T>(*v) : catchKey;
    }
}
}  // namespace ZebTools
