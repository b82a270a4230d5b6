// What a new player meets on a map, measured on the running game scene: where the counted
// targets stand on the screen, and a bot that plays the map by aiming at each target's bullseye
// from the camera. Used by the content check of every shipped map and gun (ContentRuns.h).
//   ContentBot bot(*scene, frames);   // a map open on the scene, firing open
//   const BotResult r = bot.Play();
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/render/Mesh.h"

class GameScene;
class BrokenControl;
class ObjectGoldenPig;
class PopupScorePanel;

namespace content_check {

// The three screen shapes of the panel layout test.
struct ScreenShape {
    const char* name;
    int width, height;
};
inline constexpr ScreenShape kScreens[] = {{"540x960", 540, 960}, {"tall 1080x2340", 1080, 2340}, {"tablet 1536x2048", 1536, 2048}};

// The world box of a breakable model's shown meshes (empty size when it shows none).
engine::Bounds ModelBounds(const BrokenControl& model);

// The box's outline on the screen, in pixels from the bottom left; `inFront` is false when any of
// it lies behind the camera.
struct ScreenBox {
    engine::Rect rect;
    bool inFront = true;
};
ScreenBox Project(const engine::Bounds& box);

// A golden pig's world box.
engine::Bounds PigBounds(const ObjectGoldenPig& pig);
// Whether the pig shows: its box centre on the screen inside the safe area, and its lowest point
// above the ground under it.
bool PigInView(const ObjectGoldenPig& pig);

// The HUD's labels and buttons that are shown, in screen pixels, with their names.
struct HudPart {
    std::string name;
    engine::Rect rect;
};
std::vector<HudPart> HudParts(engine::SceneObject* hud);
// A UI rectangle in screen pixels.
engine::Rect ScreenRectOf(engine::RectTransform& rt);
// The combo pop-up's shown pictures, in screen pixels, with their names.
std::vector<HudPart> ComboParts(const PopupScorePanel& combo);

// Why a target's place on the screen fails a player, or "" when it does not: at least half of
// its box inside the safe area, its bullseye too, and neither the bullseye nor half of the box
// under one HUD part.
std::string PlaceFault(const ScreenBox& box, const std::vector<HudPart>& hud);

struct BotResult {
    bool won = false;
    int shots = 0;
    int bulletsAtStart = 0;
    std::string note;  // what stopped it short
};

// Plays the map now open on `scene`: unlock pieces first, then their shields, then each counted
// target, every shot at the bullseye as the camera sees it, led for a target on the move.
// `frames(n)` runs n frames.
class ContentBot {
public:
    ContentBot(GameScene& scene, std::function<void(int)> frames) : mScene(scene), mFrames(std::move(frames)) {}
    BotResult Play(int maxShots = 80);
    // One shot at where `where` will be when the bullet arrives (`where` gives a world point, or
    // nothing once the mark is gone).
    void ShootAt(const std::function<std::optional<engine::Vector3>()>& where);

private:
    BrokenControl* NextMark() const;
    GameScene& mScene;
    std::function<void(int)> mFrames;
};

}  // namespace content_check
