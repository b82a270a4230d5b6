/*
 * Measures where models and panels land on the screen, and plays a level by itself to see whether
 * it can be won. World boxes are gathered from meshes, projected through the main camera, and
 * compared with the safe area and the rectangles of the HUD to name a fault in words. The bot uses
 * the same model boxes: it picks a mark, aims ahead of its movement, fires through the scene's
 * touch handlers and lets frames run, until the scene is won, bullets or marks run out, or the
 * shot limit is reached.
 */
#include "tools/content/ContentCheck.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/tables/SkinTemplate.h"
#include "gameplay/GameScene.h"
#include "gameplay/objects/BrokenControl.h"
#include "gameplay/objects/ObjectGoldenPig.h"
#include "gameplay/objects/ObjectShield.h"
#include "panels/PopupScorePanel.h"

using namespace engine;

namespace content_check {

namespace {
constexpr int kGroundLayer = 11;
constexpr int kBackdropLayer = 8;

// A negative side counts as zero, so two of them cannot multiply into a positive area.
float Area(const Rect& r) { return std::max(r.width, 0.0f) * std::max(r.height, 0.0f); }

// Spans 0 to 10 and 6 to 20 meet in 6 to 10, a width of 4; spans that do not meet give a width of
// 0.
Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
}

Rect SafeArea() {
    const Rect safe = Screen::safeArea();
    // A safe area without width is taken as not set, and the whole screen stands in for it.
    return safe.width > 0 ? safe : Rect{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

}  // namespace

// Takes the extremes of all four corners, so a turned or mirrored element still gets an upright
// box with positive sides. The world corners are used as screen positions directly, with no camera
// in between.
Rect ScreenRectOf(RectTransform& rt) {
    const auto c = rt.GetWorldCorners();
    Rect r{c[0].x, c[0].y, 0, 0};
    float x1 = c[0].x, y1 = c[0].y;
    for (const Vector3& p : c) {
        r.x = std::min(r.x, p.x), r.y = std::min(r.y, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    r.width = x1 - r.x, r.height = y1 - r.y;
    return r;
}

namespace {
// The world box of the meshes under `root` that `take` keeps (empty size when none shows).
template <typename Take>
Bounds MeshBounds(const SceneObject& root, Take take) {
    Bounds all;
    bool any = false;
    for (MeshRenderer* r : root.GetComponentsInChildren<MeshRenderer>()) {
        if (!take(*r)) continue;
        const Bounds b = r->bounds();
        // A mesh without size would still stretch the box to its position.
        if (b.extents.sqrMagnitude() <= 0) continue;
        // The first box replaces the default one; encapsulating into that would mix its position
        // into the result.
        if (!any) all = b;
        else all.Encapsulate(b);
        any = true;
    }
    return all;
}
}  // namespace

Bounds ModelBounds(const BrokenControl& model) {
    // Its own meshes (not its shadow), not those of a breakable it carries (a boss's shield).
    return MeshBounds(model.gameObject(), [&model](MeshRenderer& r) {
        // Climbs to the nearest BrokenControl above the mesh. A shield's mesh stops at the
        // shield's own control, so it is not counted for the boss that carries it.
        SceneObject* owner = &r.gameObject();
        while (owner && !owner->GetComponent<BrokenControl>()) owner = owner->parent();
        return owner == &model.gameObject();
    });
}

Bounds PigBounds(const ObjectGoldenPig& pig) {
    return MeshBounds(pig.gameObject(), [](MeshRenderer&) { return true; });
}

bool PigInView(const ObjectGoldenPig& pig) {
    Camera* cam = Camera::main();
    if (!cam) return false;
    const Bounds box = PigBounds(pig);
    const Vector3 s = cam->WorldToScreenPoint(box.center);
    // A depth of zero or less is behind the camera, where x and y say nothing, so it is tested
    // first. Just the centre has to lie in the safe area.
    if (s.z <= 0 || !SafeArea().Contains({s.x, s.y})) return false;
    // Nothing of the scenery's ground or backdrop between the camera and the pig.
    const Vector3 eye = cam->transform().position();
    const float far = Vector3::Distance(eye, box.center);
    RaycastHit block;
    // Dividing by `far` makes the direction one unit long. The ray ends 0.3 short of the centre,
    // so a surface right at the pig does not count as blocking it.
    if (Physics::Raycast(eye, (box.center - eye) / far, block, far - 0.3f, (1 << kGroundLayer) | (1 << kBackdropLayer)))
        return false;
    // The ground under the pig, looked for from well above it.
    RaycastHit ground;
    const Vector3 above = box.center + Vector3(0, 50, 0);
    // The lowest point of the box must be above the ground, so a half-sunk pig fails. The ray
    // starts 50 above the centre and reaches 150 below it; with no ground found there the pig
    // passes.
    if (Physics::Raycast(above, Vector3(0, -1, 0), ground, 200.0f, 1 << kGroundLayer)) return box.min().y > ground.point.y;
    return true;
}

ScreenBox Project(const Bounds& box) {
    ScreenBox out;
    Camera* cam = Camera::main();
    // Without a camera the box counts as not in front, which PlaceFault reports as behind the
    // camera.
    if (!cam) return {{}, false};
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int i = 0; i < 8; ++i) {
        // The three bits of i choose the sign on each axis: i = 5 is +x, -y, +z.
        const Vector3 corner = box.center + Vector3((i & 1) ? box.extents.x : -box.extents.x,
                                                    (i & 2) ? box.extents.y : -box.extents.y,
                                                    (i & 4) ? box.extents.z : -box.extents.z);
        const Vector3 s = cam->WorldToScreenPoint(corner);
        // One corner behind the camera is enough, because its projected position would spoil the
        // rectangle.
        if (s.z <= 0) out.inFront = false;
        x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
    }
    out.rect = {x0, y0, x1 - x0, y1 - y0};
    return out;
}

std::vector<HudPart> HudParts(SceneObject* hud) {
    std::vector<HudPart> parts;
    if (!hud) return parts;
    for (Graphic* g : hud->GetComponentsInChildren<Graphic>()) {
        SceneObject& o = g->gameObject();
        const bool label = o.GetComponent<Text>() && !o.GetComponent<Text>()->text().empty();
        const bool button = o.GetComponent<Selectable>() != nullptr;
        // Plain pictures and empty labels are skipped: only text and controls count as something a
        // target must not hide under.
        if (!label && !button) continue;
        if (RectTransform* rt = RectTransform::Of(o)) parts.push_back({o.name, ScreenRectOf(*rt)});
    }
    return parts;
}

// Unlike HudParts, plain pictures count here too.
std::vector<HudPart> ComboParts(const PopupScorePanel& combo) {
    std::vector<HudPart> parts;
    for (Graphic* g : combo.gameObject().GetComponentsInChildren<Graphic>())
        if (RectTransform* rt = RectTransform::Of(g->gameObject())) parts.push_back({g->gameObject().name, ScreenRectOf(*rt)});
    return parts;
}

// Returns the first fault found, or an empty string when the place is good. The depth test comes
// first, since a rectangle with corners behind the camera means nothing.
std::string PlaceFault(const ScreenBox& box, const std::vector<HudPart>& hud) {
    if (!box.inFront) return "behind the camera";
    const float area = Area(box.rect);
    if (area <= 0) return "shows nothing";
    const Rect safe = SafeArea();
    const Vector2 eye = box.rect.center();
    // Both must hold: at least half of the area inside and the centre inside. A box of 100 x 100
    // needs 5000 square pixels in the safe area.
    if (Area(Intersect(box.rect, safe)) < 0.5f * area || !safe.Contains(eye)) return "half out of the safe area";
    for (const HudPart& part : hud) {
        if (part.rect.Contains(eye)) return "bullseye under the HUD's " + part.name;
        // Parts are measured one at a time and not added up: two that cover 30% each raise no
        // fault unless one holds the centre.
        if (Area(Intersect(box.rect, part.rect)) >= 0.5f * area) return "half under the HUD's " + part.name;
    }
    return "";
}

// Searches afresh for every shot, so marks broken since the last one drop out. Null means that no
// unbroken mark was found.
BrokenControl* ContentBot::NextMark() const {
    Transform* root = mScene.Tran_ObjParent.get();
    if (!root) return nullptr;
    // The shields' pieces first, then the shields, then the counted targets.
    for (ObjectUnlock* piece : root->gameObject().GetComponentsInChildren<ObjectUnlock>())
        if (SceneObject* model = piece->LoadObject.get())
            if (auto* b = model->GetComponent<BrokenControl>(); b && !b->IsBroken) return b;
    // A shield must also be active in the scene, a test the pieces and the counted targets do not
    // get.
    for (ObjectShield* shield : root->gameObject().GetComponentsInChildren<ObjectShield>())
        if (BrokenControl* b = shield->brokenControl(); b && !b->IsBroken && b->gameObject().activeInHierarchy()) return b;
    for (const Ref<BrokenControl>& target : mScene.Lis_BrokenControl)
        if (BrokenControl* b = target.get(); b && !b->IsBroken) return b;
    return nullptr;
}

// Asks `where` twice, one frame apart, and fires nothing when either answer is empty, as when the
// mark broke in between.
void ContentBot::ShootAt(const std::function<std::optional<Vector3>()>& where) {
    Camera* cam = Camera::main();
    SceneObject* aim = mScene.Obj_SightTager.get();
    if (!cam || !aim || !mScene.SkinTemp) return;
    // Where the mark will be when the bullet gets there, from how it moved over one frame.
    const std::optional<Vector3> before = where();
    mFrames(1);
    const std::optional<Vector3> now = where();
    if (!before || !now) return;
    // The floor of 1 keeps the flight time finite for a gun with no bullet speed set.
    const float speed = std::max(mScene.SkinTemp->BulletSpeed, 1.0f);
    const float flight = Vector3::Distance(cam->transform().position(), *now) / speed;
    // Movement per frame times the frames of flight: 0.1 units in a 0.02 s frame with 0.5 s of
    // flight leads by 0.1 * 25 = 2.5 units. The floor avoids dividing by a zero frame time.
    const Vector3 lead = *now + (*now - *before) * (flight / std::max(Time::deltaTime(), 1e-4f));
    // The aim marker goes where the camera's ray through that point first meets something.
    const Vector3 screen = cam->WorldToScreenPoint(lead);
    RaycastHit hit;
    // When the ray meets nothing within 1000 units, the marker goes to the predicted point itself.
    aim->transform().SetPosition(Physics::Raycast(cam->ScreenPointToRay({screen.x, screen.y}), hit, 1000.0f) ? hit.point : lead);
    // The charge a press gives: a held press of an ordinary gun, the first grade of an automatic one.
    mScene.OnTouchFireDown();
    mScene.OnTouchFire(mScene.SkinTemp->FullAutomatic ? 0 : 1);
    // Frames must run between press and release for the scene to act on the press, and after it
    // for the bullet to travel.
    mFrames(20);
    mScene.OnTouchUp();
    mFrames(10);
}

BotResult ContentBot::Play(int maxShots) {
    BotResult r;
    r.bulletsAtStart = mScene.BulletCount;
    while (r.shots < maxShots) {
        // Tested before the bullets, so a win with the last one is not noted as running out.
        if (mScene.IsTBroken()) break;
        if (mScene.BulletCount == 0) {
            r.note = "out of bullets";
            break;
        }
        BrokenControl* mark = NextMark();
        if (!mark) {
            r.note = "nothing left to aim at";
            break;
        }
        // A Ref and not the bare pointer, because the mark may be gone by the time the frames
        // inside ShootAt have run.
        Ref<BrokenControl> keep(mark);
        ShootAt([keep]() -> std::optional<Vector3> {
            if (BrokenControl* b = keep.get(); b && !b->IsBroken) return ModelBounds(*b).center;
            return std::nullopt;
        });
        // Counted even when ShootAt gave up without firing, so the loop ends after maxShots passes
        // at the latest.
        ++r.shots;
    }
    // Asked again because the last allowed shot may have won after the loop's own test.
    r.won = mScene.IsTBroken();
    // An empty note here means that the shot limit ended the loop; the other ways to lose have set
    // theirs.
    if (!r.won && r.note.empty()) r.note = "shot " + std::to_string(r.shots) + " times without winning";
    return r;
}

}  // namespace content_check
