/*
 * Turns one line of a map file into an object the designer can select, drag and retype, and turns
 * it back into a line. LoadJson and the property panel feed mostly the same handlers, which store
 * a value and echo it to the panel if there is one. ToLine reads the values back, taking positions
 * from the scene objects, since dragging moves those and not a field. Awake must have found the
 * holder and the track before points or models can be made, and Start fills in what no line
 * supplied. The list of track points is shared by the adding, deleting, drawing and saving code.
 */
#include "editor/EditMoveTargetController.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "editor/EditModelLook.h"
#include "engine/ui/JsonFields.h"
#include "engine/ui/Text.h"
#include "framework/PoolManager.h"
#include "framework/QelUtils.h"
#include "framework/ui/PanelManager.h"

using namespace engine;
namespace map = MapConfigFile;

REGISTER_COMPONENT(EditTarget);
REGISTER_COMPONENT(EditGoldTarget);
REGISTER_COMPONENT(EditObstacle);
REGISTER_COMPONENT(EditPitfall);
REGISTER_COMPONENT(EditUnlock);
REGISTER_COMPONENT(EditBoss);
REGISTER_COMPONENT(EditShield);

namespace {
constexpr const char* kPropertyPanel = "UI/Prefabs/Edit/EditorLis";
constexpr const char* kPointPanel = "UI/Prefabs/Edit/PointEditPanel";
constexpr const char* kShieldMarker = "Entities/Prefabs/Edit/Edit_Shield";
constexpr int kCirclePositions = 180;
constexpr float kCircleStep = 360.0f / 179.0f;  // 179 steps make one whole turn

// For these two types the track is drawn as a ring round one point, and that point's StopTime is
// the ring's radius instead of a pause.
bool IsCircle(int moveType) { return moveType == 5 || moveType == 6; }

// A model in the editor is only looked at and moved: it is built without the bodies, colliders
// and breaking parts the game shoots it to pieces with (a target has 26 pieces, each a body,
// which made a big map's physics world and their building the bulk of opening it), and its
// pieces are drawn as one mesh (EditModelLook).
bool PartOfTheLook(std::string_view type) {
    // Colliders go by suffix, so that "BoxCollider" is dropped like "MeshCollider"; the other
    // names must match whole. EditModelLook merges only pieces that hold nothing but a mesh and
    // its renderer, so a type let through here by mistake makes each copy build piece by piece
    // again.
    return !type.ends_with("Collider") && type != "Rigidbody" && type != "FracturedChunk" && type != "FracturedObject" &&
           type != "BrokenControl";
}

// Tiny moves of a text field show "0.5", not "0.500000".
std::string Number(float v) { return map::FormatDecimal(v); }

// The whole part of a typed number, held within int (a typed 1e20 must not overflow).
int WholePart(float v) {
    // Only NaN differs from itself. The clamp below would let it through, and casting it to int is
    // undefined.
    if (!(v == v)) return 0;
    // The bound is the largest float below 2^31, as INT_MAX itself would round up out of range. So
    // 2.9 gives 2, -2.9 gives -2 and 1e20 gives 2147483520.
    return static_cast<int>(std::clamp(std::trunc(v), -2147483520.0f, 2147483520.0f));
}
}  // namespace

void EditMoveTargetController::Deserialize(const nlohmann::json& f, TemplateContext&) {
    json_fields::Read(f, "ObjectPath", ObjectPath);
    json_fields::Read(f, "ObjectName", ObjectName);
}

void EditMoveTargetController::Awake() {
    mHolder = QelUtils::FindGameObjectByName(&gameObject(), "Object");
    if (SceneObject* track = QelUtils::FindGameObjectByName(&gameObject(), "Track")) {
        Track = track->GetComponent<LineRenderer>();
        // A big map holds thousands of objects: each keeps the point's template node, not an
        // inactive copy of it, and its points are made without their labels until shown.
        if (SceneObject* point = QelUtils::FindGameObjectByName(track, "TrackPoint")) {
            TrackPoint = ClonePattern(*point, false);
            // The point's children are kept as patterns of their own, for DressPoint to add later.
            for (const auto& part : point->children()) mPointParts.emplace_back(*part);
            if (TrackPoint) DestroyImmediate(point);
        }
    }
    if (!mHolder || !Track || !TrackPoint)
        Log::Error(Str("Editable object ", gameObject().name, ": its template lacks \"Object\", \"Track\" or \"TrackPoint\""));
    SuperOnAwake();
}

// Runs after LoadJson for a loaded object, so each step here must leave loaded values as they are.
void EditMoveTargetController::Start() {
    // Set before the rest, because SetIsSelect below makes the panels only once this is true.
    mStarted = true;
    // An object without points gets one on each side of its holder: a holder at x 3 gives points
    // at x 2 and x 4, each with a stop of 1.
    if (lis_TrackPoint.empty() && mHolder) {
        const Vector3 at = mHolder->transform().localPosition();
        NewPoint({at.x - 1, at.y, ObjZ}, 1);
        NewPoint({at.x + 1, at.y, ObjZ}, 1);
    }
    UpdateLineRender();
    // The object is fed its own values. Where LoadJson has not run, this is what puts the holder
    // at ObjZ and builds the model; where it has, the calls repeat what is already set.
    OnChangeInput01(ObjZ);
    OnChangedName(ObjectName);
    OnChanged_Float_1(Delayed);
    OnChanged_Float_2(Interval);
    OnChanged_Float_3(static_cast<float>(LoadLevel));
    // LoadJson only stores the level, so a loaded object's marker is made here. Level 0 has a
    // marker too; only a negative level has none.
    if (ShieldLevel >= 0) SetShieldMarker(ShieldLevel);
    // An object selected before its first frame has no panels yet; this second call makes them.
    SetIsSelect(isSelect);
    SuperOnStart();
}

void EditMoveTargetController::MakePanels() {
    SceneObject* parent = EditParent.get();
    if (mPanelsMade || !parent) return;
    // Set only once a parent is known, so an object selected without one tries again at its next
    // selection.
    mPanelsMade = true;
    const TagerType layout = PanelLayout;
    sEditorLis = PanelManager::Create<EditorLis>(kPropertyPanel, parent, [layout](EditorLis* lis) { lis->EditorTypr = layout; });
    if (EditorLis* panel = sEditorLis.get()) {
        RectTransform::Of(panel->gameObject())->SetAnchoredPosition({0, 0});
        SubscribeToPanel();
        // The panel hangs under EditParent, not under this object, so its buttons keep a Ref and
        // test it at each click instead of holding a bare pointer.
        Ref<EditMoveTargetController> self(this);
        if (Button* b = QelUtils::FindComponent<Button>(&panel->gameObject(), "DestroyLine"))
            b->onClick += [self] { if (self && self->ED_DestroyLine) self->ED_DestroyLine(); };
        // The values as they stand now.
        panel->UpdateLabelChangeInput01(ObjZ);
        panel->UpdateLabelChangeInput02(Speed);
        panel->UpdateLabelDirection(std::to_string(MoveType));
        panel->SetDirection01(IsTarget);
        panel->UpdateLabelName(ObjectName);
        panel->UpdateLabel_Float_1(Number(Delayed));
        panel->UpdateLabel_Float_2(Number(Interval));
        panel->UpdateLabel_Float_3(Number(static_cast<float>(LoadLevel)));
        panel->UpdateLabel_Float_4(std::to_string(ShieldLevel));
    }
    MakePointPanel();
}

void EditMoveTargetController::SubscribeToPanel() {
    EditorLis* panel = sEditorLis.get();
    if (!panel) return;
    panel->ED_Centered += ED_Void::Listener(this, &EditMoveTargetController::OnClickCentered);
    panel->ED_Mirroring += ED_Void::Listener(this, &EditMoveTargetController::OnClickMirroring);
    Ref<EditMoveTargetController> self(this);
    // ED_Copy is looked up at the click, so a callback set after the panel was made is still
    // reached.
    panel->ED_Copy += [self] {
        if (self && self->ED_Copy) self->ED_Copy();
    };
    panel->ED_ChangeRectObj_01 += ED_Void_F::Listener(this, &EditMoveTargetController::OnChangeInput01);
    panel->ED_ChangeRectObj_02 += ED_Void_F::Listener(this, &EditMoveTargetController::OnChangeInput02);
    panel->ED_SetDirection_01 += ED_Void_I::Listener(this, &EditMoveTargetController::OnSetDirection01);
    panel->ED_Changed_Float_1 += ED_Void_F::Listener(this, &EditMoveTargetController::OnChanged_Float_1);
    panel->ED_Changed_Float_2 += ED_Void_F::Listener(this, &EditMoveTargetController::OnChanged_Float_2);
    panel->ED_Changed_Float_3 += ED_Void_F::Listener(this, &EditMoveTargetController::OnChanged_Float_3);
    panel->ED_Changed_Float_4 += ED_Void_F::Listener(this, &EditMoveTargetController::OnChanged_Float_4);
    panel->ED_ChangeDirection += ED_Void_F::Listener(this, &EditMoveTargetController::OnChangeDirection);
    panel->ED_ChangedName += ED_Void_S::Listener(this, &EditMoveTargetController::OnChangedName);
}

// Uses EditParent without a test: MakePanels, its caller, has already returned if there is none.
void EditMoveTargetController::MakePointPanel() {
    SceneObject* parent = EditParent.get();
    SceneObject* panel = PoolManager::Instance()->CreatePool(kPointPanel, &parent->transform());
    if (!panel) return;
    sPointEditPanel = panel;
    Ref<EditMoveTargetController> self(this);
    // The inner handler copies the Ref and the method pointer, because it outlives this function;
    // the panel is needed only while wiring.
    auto wire = [&](const char* name, void (EditMoveTargetController::*m)()) {
        if (auto* b = QelUtils::FindComponent<Button>(panel, name)) b->onClick += [self, m] {
            if (auto* me = self.get()) (me->*m)();
        };
    };
    wire("LeftAdd", &EditMoveTargetController::OnClickLeftAdd);
    wire("RightAdd", &EditMoveTargetController::OnClickRightAdd);
    wire("Destroy", &EditMoveTargetController::OnClicDestroy);
    stopTime = QelUtils::FindComponent<InputField>(panel, "stopTime");
    if (InputField* f = stopTime.get()) f->onEndEdit += [self](const std::string& t) {
        if (auto* me = self.get()) me->OnEndEditostopTime(t);
    };
    time = QelUtils::FindComponent<Text>(panel, "time");
}

// Adds a point at the end of the list, in the track's local space. Returns null and leaves the
// list alone when there is no track or the clone fails. `stop` is a pause on a line and a radius
// on a ring.
SceneObject* EditMoveTargetController::NewPoint(Vector3 local, float stop) {
    SceneObject* point = Track ? TrackPoint.Clone(&Track->gameObject()) : nullptr;
    if (!point) return nullptr;
    point->name = gameObject().name + "_" + std::to_string(lis_TrackPoint.size());
    point->SetActive(true);
    point->transform().SetLocalPosition(local);
    const int index = static_cast<int>(lis_TrackPoint.size());
    lis_TrackPoint.push_back({0, Ref<SceneObject>(point), stop, index});
    if (mPointsDressed) DressPoint(lis_TrackPoint.back());
    return point;
}

// Gives a bare point its children. It must run once per point, or the children double: NewPoint
// calls it for points made after the track was first shown, ShowTrack for those made before.
void EditMoveTargetController::DressPoint(TrackData& t) {
    SceneObject* point = t.ObjTrack.get();
    if (!point) return;
    for (const ClonePattern& part : mPointParts) part.Clone(point);
    SetIndexLabel(t, t.LabelIndex);
}

// The number is kept even while the point has no label, so DressPoint can write it when the label
// is made.
void EditMoveTargetController::SetIndexLabel(TrackData& t, int index) {
    t.LabelIndex = index;
    if (SceneObject* point = t.ObjTrack.get(); point && mPointsDressed)
        if (Text* label = QelUtils::FindComponent<Text>(point, "tx_index")) label->SetText(std::to_string(index));
}

// A member the line lacks falls back in one of two ways: depth, speed, type, target flag and name
// keep the object's present value, while the delay, interval and load level go to 0 and the shield
// level to -1.
void EditMoveTargetController::LoadJson(const nlohmann::ordered_json& line) {
    ObjZ = map::MemberFloat(line, "objz", ObjZ);
    Speed = map::MemberFloat(line, "speed", Speed);
    MoveType = map::MemberInt(line, "movetype", MoveType);
    // MoveType is already set, so the handler stops at its equality test after refreshing the
    // panel. Otherwise a circle type would replace the object's points with a single new one.
    OnChangeDirection(static_cast<float>(MoveType));
    IsTarget = map::MemberInt(line, "istarger", IsTarget);
    OnChanged_Float_1(map::MemberFloat(line, "delayed", 0));
    OnChanged_Float_2(map::MemberFloat(line, "interval", 0));
    OnChanged_Float_3(static_cast<float>(map::MemberInt(line, "loadlevel", 0)));
    // Stored directly and not through OnChanged_Float_4, which would make unlock pieces of its own
    // beside those EditBoss reads from the line.
    ShieldLevel = map::MemberInt(line, "shieldlevel", -1);
    OnChangedName(map::MemberText(line, "objname", ObjectName));
    // ObjZ has to be read before this. The third number of a parsed point is its stop, not a
    // depth: (2, 5, 1) stands at x 2, y 5 and depth ObjZ with a stop of 1.
    for (const Vector3& p : map::ParseTrack(map::MemberText(line, "vec", ""))) NewPoint({p.x, p.y, ObjZ}, p.z);
    Vector2 pos;
    // A position that does not parse leaves the holder where it is; depth comes from ObjZ, since
    // the member holds only x and y.
    if (mHolder && map::ParseLinePos(map::MemberText(line, "linepos", ""), pos))
        mHolder->transform().SetLocalPosition({pos.x, pos.y, ObjZ});
    if (EditorLis* panel = sEditorLis.get()) {
        panel->UpdateLabelChangeInput01(ObjZ);
        panel->UpdateLabelChangeInput02(Speed);
        panel->UpdateLabelDirection(std::to_string(MoveType));
        panel->SetDirection01(IsTarget);
        panel->UpdateLabel_Float_4(std::to_string(ShieldLevel));
    }
    UpdateLineRender();
}

void EditBoss::LoadJson(const nlohmann::ordered_json& line) {
    EditMoveTargetController::LoadJson(line);
    auto it = line.find("unlock");
    if (it == line.end() || !it->is_array()) return;
    Log::Error(Str(gameObject().name, " unlock: ", it->size()));
    // Each entry needs a piece made by the ED_OnTimeDoSomething callback, and reading stops at the
    // first one it does not supply. The boss keeps only a Ref to a piece, so removing one goes
    // through that piece's ED_DestroySelf.
    for (const auto& entry : *it) {
        EditUnlock* piece = ED_OnTimeDoSomething ? ED_OnTimeDoSomething() : nullptr;
        if (!piece) break;
        piece->LoadJson(entry);
        Lis_sEditUnlock.emplace_back(piece);
    }
}

map::MapLine EditMoveTargetController::ToLine() const {
    map::MapLine l;
    l.name = LineName();
    l.objz = ObjZ;
    l.movetype = MoveType;
    l.interval = Interval;
    l.delayed = Delayed;
    l.istarger = IsTarget;
    l.loadlevel = LoadLevel;
    l.shieldlevel = ShieldLevel;
    l.speed = Speed;
    l.objname = ObjectName;
    for (const Ref<EditUnlock>& piece : Lis_sEditUnlock)
        if (const EditUnlock* p = piece.get()) l.unlock.push_back(p->ToLine());
    if (SceneObject* h = mHolder.get()) l.linepos = {h->transform().localPosition().x, h->transform().localPosition().y};
    l.vec.clear();
    // An object saved before its first frame (hidden at once by a save) has not made its two
    // new points yet: its line carries them all the same.
    if (!mStarted && lis_TrackPoint.empty()) l.vec = {{l.linepos.x - 1, l.linepos.y, 1}, {l.linepos.x + 1, l.linepos.y, 1}};
    for (const TrackData& t : lis_TrackPoint)
        if (SceneObject* p = t.ObjTrack.get()) l.vec.push_back({p->transform().localPosition().x, p->transform().localPosition().y, t.StopTime});
    return l;
}

std::string EditMoveTargetController::ToJson() const { return map::LineBody(ToLine()); }

// Gives the pieces as bare objects joined by commas, without the array's brackets: two pieces give
// "{a},{b}", none gives an empty string.
std::string EditBoss::EditUnlockToJson() const {
    std::string s;
    for (const Ref<EditUnlock>& piece : Lis_sEditUnlock)
        if (const EditUnlock* p = piece.get()) s += (s.empty() ? "{" : ",{") + p->ToJson() + "}";
    return s;
}

void EditMoveTargetController::SetIsSelect(bool on) {
    // Stored before anything else, as ShowTrack reads it and Start passes it on for an object not
    // yet started.
    isSelect = on;
    // The panels are made when the object is first selected after its first frame: most
    // objects of a big map are never selected.
    if (on && mStarted) MakePanels();
    if (EditorLis* panel = sEditorLis.get()) panel->gameObject().SetActive(on);
    ShowTrack();
    ShowPointPanel(on);
}

void EditMoveTargetController::ShowTrack() {
    LineRenderer* line = Track.get();
    if (!line) return;
    // A ring shows whether or not its object is selected; any other track shows only on selection,
    // and type 0 shows none.
    const bool on = IsCircle(MoveType) || (isSelect && MoveType != 0);
    // Most objects of a big map never show their track: its points get their labels here.
    if (on && !mPointsDressed) {
        mPointsDressed = true;
        for (TrackData& t : lis_TrackPoint) DressPoint(t);
    }
    line->gameObject().SetActive(on);
}

void EditMoveTargetController::ShowPointPanel(bool on) {
    if (SceneObject* p = sPointEditPanel.get()) p->SetActive(on);
}

void EditMoveTargetController::OnClickSelect() {
    if (ED_BtnSelect) ED_BtnSelect();
}

// Null stands for the first point. A point that is not in the list hides the panel and leaves the
// selection as it was.
void EditMoveTargetController::OnClickDragTract(SceneObject* point) {
    int index = 0;
    if (point) {
        // Searched by pointer, because adding and deleting points shifts the indices.
        index = -1;
        for (size_t i = 0; i < lis_TrackPoint.size(); ++i)
            if (lis_TrackPoint[i].ObjTrack.get() == point) index = static_cast<int>(i);
        if (index < 0) {
            ShowPointPanel(false);
            return;
        }
    }
    SelectTrack = point ? point : (lis_TrackPoint.empty() ? nullptr : lis_TrackPoint[0].ObjTrack.get());
    SelectIndex = index;
    if (Text* t = time.get()) t->SetText(std::to_string(index) + "的停留时间");
    if (InputField* f = stopTime.get(); f && index < static_cast<int>(lis_TrackPoint.size()))
        f->SetTextWithoutNotify(Number(lis_TrackPoint[static_cast<size_t>(index)].StopTime));
    ShowPointPanel(true);
}

void EditMoveTargetController::OnEndEditostopTime(const std::string& text) {
    float v = 0;
    // The selected index can point past the list, for one when the last point has been deleted, so
    // it is tested before use.
    if (SelectIndex < 0 || SelectIndex >= static_cast<int>(lis_TrackPoint.size())) return;
    if (!map::TryParseDecimal(text, v)) {
        const float kept = lis_TrackPoint[static_cast<size_t>(SelectIndex)].StopTime;
        Log::Warning(Str(gameObject().name, ": stop time \"", text, "\" is not a number; kept ", Number(kept)));
        if (InputField* f = stopTime.get()) f->SetTextWithoutNotify(Number(kept));
        return;
    }
    // On a ring this is the radius; the next FixedUpdate redraws it at the new size.
    lis_TrackPoint[static_cast<size_t>(SelectIndex)].StopTime = v;
}

// A negative `side` puts the new point before the selected one, otherwise after it, and `side` is
// also its offset in x. With index 1 selected at x 4, -1 gives a point at x 3 that takes index 1
// and pushes the selected one to 2; +1 gives a point at x 5 with index 2.
void EditMoveTargetController::CreateTrackPoint(int side) {
    const bool none = lis_TrackPoint.empty();
    const size_t n = lis_TrackPoint.size();
    // The selected index is held within the list, as it may be stale.
    const size_t sel = none ? 0 : std::min<size_t>(static_cast<size_t>(std::max(SelectIndex, 0)), n - 1);
    Vector3 at;
    if (none) {
        // With no point left, a new one starts at the model's holder.
        at = mHolder ? mHolder->transform().localPosition() : Vector3{0, 0, ObjZ};
    } else if (SceneObject* p = lis_TrackPoint[sel].ObjTrack.get()) {
        at = p->transform().localPosition();
        at.x += static_cast<float>(side);
    }
    SceneObject* point = NewPoint(at, 1);
    if (!point) return;
    // NewPoint appends, so the entry is moved to its place. It is copied first, because the
    // reference from back() dies with pop_back.
    TrackData added = lis_TrackPoint.back();
    lis_TrackPoint.pop_back();
    size_t where = none ? 0 : (side < 0 ? sel : sel + 1);
    lis_TrackPoint.insert(lis_TrackPoint.begin() + static_cast<long>(where), added);
    // The selection stays on the same point, though its index may have moved; OnClickDragTract
    // looks the index up again. With nothing selected, the first point is taken.
    SceneObject* keep = SelectTrack.get();
    OnClickDragTract(keep ? keep : lis_TrackPoint[0].ObjTrack.get());
    UpdateLineRender();
    Log::Info(Str(gameObject().name, ": ", lis_TrackPoint.size(), " track points"));
}

// The line is not redrawn here: FixedUpdate does that while the object is selected.
void EditMoveTargetController::OnClicDestroy() {
    if (lis_TrackPoint.empty()) return;
    const size_t sel = std::min<size_t>(static_cast<size_t>(std::max(SelectIndex, 0)), lis_TrackPoint.size() - 1);
    if (SceneObject* p = lis_TrackPoint[sel].ObjTrack.get()) DestroyImmediate(p);
    lis_TrackPoint.erase(lis_TrackPoint.begin() + static_cast<long>(sel));
    // The selection moves to the point before: deleting index 2 selects 1, and deleting index 0
    // selects the new first point.
    SelectIndex = sel > 0 ? static_cast<int>(sel) - 1 : 0;
    SelectTrack = lis_TrackPoint.empty() ? nullptr : lis_TrackPoint[static_cast<size_t>(SelectIndex)].ObjTrack.get();
    if (Text* t = time.get()) t->SetText(std::to_string(SelectIndex) + "的停留时间");
}

void EditMoveTargetController::UpdateLineRender() {
    LineRenderer* line = Track.get();
    if (!line) return;
    // The points' size grows linearly with depth: ObjZ 7 gives 0.5 and ObjZ 17 gives 1.
    const float scale = 0.05f * (ObjZ + 3);
    if (!IsCircle(MoveType)) {
        line->SetPositionCount(static_cast<int>(lis_TrackPoint.size()));
        for (size_t i = 0; i < lis_TrackPoint.size(); ++i) {
            SceneObject* p = lis_TrackPoint[i].ObjTrack.get();
            if (!p) continue;
            p->transform().SetLocalScale(Vector3::one() * scale);
            // Puts the point back on the plane at ObjZ. A depth typed in the panel moves only the
            // holder, so this is how the track follows it.
            Vector3 w = p->transform().position();
            p->transform().SetPosition({w.x, w.y, ObjZ});
            line->SetPosition(static_cast<int>(i), p->transform().position());
            // Renumbered at each pass, since an insertion or deletion shifts the points after it.
            SetIndexLabel(lis_TrackPoint[i], static_cast<int>(i));
        }
        return;
    }
    const size_t sel = static_cast<size_t>(std::max(SelectIndex, 0));
    SceneObject* centre = sel < lis_TrackPoint.size() ? lis_TrackPoint[sel].ObjTrack.get() : nullptr;
    // Without a centre the count is set to 0, so that no earlier ring stays on screen.
    if (!centre) {
        line->SetPositionCount(0);
        return;
    }
    const float r = lis_TrackPoint[sel].StopTime;
    Vector3 c = centre->transform().position();
    centre->transform().SetPosition({c.x, c.y, ObjZ});
    centre->transform().SetLocalScale(Vector3::one() * scale);
    line->SetPositionCount(kCirclePositions);
    // The rotation is not reset between passes and needs no reset: 179 steps of 360/179 degrees
    // make a whole turn, so the last position meets the first and the next pass begins at the same
    // angle.
    const Quaternion step = Quaternion::Euler({0, 0, kCircleStep});
    for (int i = 0; i < kCirclePositions; ++i) {
        if (i > 0) q = q * step;
        Vector3 p = Vector3{c.x, c.y, 0} + (q * Vector3{0, -1, 0}) * r;
        line->SetPosition(i, {p.x, p.y, ObjZ});
    }
}

void EditMoveTargetController::FixedUpdate() {
    // Leaves at once for an object that is neither selected nor on a ring, which keeps the cost of
    // a big map down.
    if (!isSelect && !IsCircle(MoveType)) return;
    UpdateLineRender();
    if (!isSelect || !IsCircle(MoveType) || lis_TrackPoint.empty() || !mHolder) return;
    SceneObject* first = lis_TrackPoint[0].ObjTrack.get();
    if (!first) return;
    const float r = lis_TrackPoint[0].StopTime;
    const Vector3 p = first->transform().position();
    Transform& h = mHolder->transform();
    const Vector3 off = p - h.position();
    // Pulls the holder back onto the ring when it is dragged outside; inside it may stand
    // anywhere. With the centre at x 0, radius 2 and the holder at x 5, the offset is -5, its unit
    // vector -1, and the holder lands at x 2.
    if (off.magnitude() > r) h.SetPosition(p - off.normalized() * r);
}

void EditMoveTargetController::OnChangeInput01(float z) {
    ObjZ = z;
    if (SceneObject* h = mHolder.get()) {
        Vector3 p = h->transform().localPosition();
        h->transform().SetLocalPosition({p.x, p.y, z});
    }
    // A boss's unlock pieces share its depth, so the change is handed down to them.
    for (const Ref<EditUnlock>& piece : Lis_sEditUnlock)
        if (EditUnlock* p = piece.get()) p->OnChangeInput01(z);
}

void EditMoveTargetController::OnChangeInput02(float v) { Speed = v; }
void EditMoveTargetController::OnSetDirection01(int v) { IsTarget = v; }

void EditMoveTargetController::OnChanged_Float_1(float v) {
    Delayed = v;
    if (EditorLis* panel = sEditorLis.get()) panel->UpdateLabel_Float_1(Number(v));
}

void EditMoveTargetController::OnChanged_Float_2(float v) {
    Interval = v;
    if (EditorLis* panel = sEditorLis.get()) panel->UpdateLabel_Float_2(Number(v));
}

void EditMoveTargetController::OnChanged_Float_3(float v) {
    LoadLevel = WholePart(v);
    if (EditorLis* panel = sEditorLis.get()) panel->UpdateLabel_Float_3(Number(v));
}

void EditMoveTargetController::OnChanged_Float_4(float v) {
    EditorLis* panel = sEditorLis.get();
    // Each level makes a boss one unlock piece, with its own object and row: a slip of the
    // keyboard must not make hundreds of them.
    if (!(v > -2 && v < kMaxShieldLevel + 1)) {
        // NaN ends up here too, because it fails both comparisons. The limits are one wider than
        // the levels on each side, as the fraction is cut off afterwards: -1.5 passes and becomes
        // -1.
        const std::string why = Str("Shield level ", Number(v), " refused: 0 to ", kMaxShieldLevel, ", or -1 for none");
        Log::Warning(Str(gameObject().name, ": ", why, "; kept ", ShieldLevel));
        if (panel) {
            panel->UpdateLabel_Float_4(std::to_string(ShieldLevel));
            panel->Refuse(why);
        }
        return;
    }
    const int level = WholePart(v);
    if (panel) {
        panel->UpdateLabel_Float_4(std::to_string(level));
        panel->Refuse("");
    }
    // Typing the present level again leaves the marker and the pieces untouched.
    if (level == ShieldLevel) return;
    ShieldLevel = level;
    SetShieldMarker(level);
    // Brings the number of pieces to the level, changing only the end of the list: from 1 to 3 two
    // are added, from 4 to 2 the last two go. The pieces that stay keep their edits.
    if (level >= 1 && ED_OnTimeDoSomething) {
        while (static_cast<int>(Lis_sEditUnlock.size()) > level) {
            Ref<EditUnlock> last = Lis_sEditUnlock.back();
            // Taken off the list before its callback runs, so that nothing the callback does can
            // meet it here.
            Lis_sEditUnlock.pop_back();
            if (EditUnlock* p = last.get(); p && p->ED_DestroySelf) p->ED_DestroySelf();
        }
        while (static_cast<int>(Lis_sEditUnlock.size()) < level) {
            EditUnlock* piece = ED_OnTimeDoSomething();
            if (!piece) break;
            // A new piece starts where its boss stands (its track is made round it at its start).
            if (SceneObject *mine = mHolder.get(), *its = piece->holder(); mine && its)
                its->transform().SetPosition(mine->transform().position());
            // Moving the holder does not change the piece's own ObjZ, which its Start would apply
            // over the copied position; this call sets both.
            piece->OnChangeInput01(ObjZ);
            Lis_sEditUnlock.emplace_back(piece);
        }
    } else if (level <= 0) {
        std::vector<Ref<EditUnlock>> pieces;
        // The list is emptied first and a local copy walked, so a callback that touches the list
        // cannot upset the loop.
        pieces.swap(Lis_sEditUnlock);
        for (const Ref<EditUnlock>& piece : pieces)
            if (EditUnlock* p = piece.get(); p && p->ED_DestroySelf) p->ED_DestroySelf();
    }
}

void EditMoveTargetController::SetShieldMarker(int level) {
    // The old marker goes first, whatever the new level, so there is never more than one.
    if (EditShield* old = sEditShield.get()) DestroyImmediate(&old->gameObject());
    sEditShield = nullptr;
    if (level < 0 || !mHolder) return;
    SceneObject* marker = Resources::TemplateExists(kShieldMarker) ? Resources::Instantiate(kShieldMarker, mHolder.get()) : nullptr;
    EditShield* shield = marker ? marker->GetComponent<EditShield>() : nullptr;
    if (!shield) {
        Log::Warning("没有Edit_Shield这个物体");
        return;
    }
    // EditShield::Start picks the visible part from this level once, which is why a changed level
    // makes a new marker instead of updating the old one.
    shield->ShieldLevel = level;
    marker->transform().SetLocalPosition(Vector3::zero());
    sEditShield = shield;
}

void EditMoveTargetController::OnChangeDirection(float v) {
    int type = 0;
    // Going through text is the test for a whole number: 5 becomes "5" and passes, 5.5 stays "5.5"
    // and is refused.
    const std::string text = Number(v);
    EditorLis* panel = sEditorLis.get();
    if (!map::TryParseInteger(text, type)) {
        Log::Warning(Str(gameObject().name, ": movement type ", text, " is not a whole number; kept ", MoveType));
        if (panel) {
            panel->UpdateLabelDirection(std::to_string(MoveType));
            panel->Refuse(Str("Movement type ", text, " refused: a whole number; kept ", MoveType));
        }
        return;
    }
    if (panel) {
        panel->UpdateLabelDirection(std::to_string(type));
        panel->Refuse("");
    }
    if (type == MoveType) return;
    MoveType = type;
    if (IsCircle(type)) {
        OnClickDragTract(lis_TrackPoint.empty() ? nullptr : lis_TrackPoint[0].ObjTrack.get());
        // A ring needs only a centre, so the old points are replaced by one at the holder with
        // radius 1. This also happens between types 5 and 6. Going from a ring to a line keeps the
        // points there are.
        for (TrackData& t : lis_TrackPoint)
            if (SceneObject* p = t.ObjTrack.get()) DestroyImmediate(p);
        lis_TrackPoint.clear();
        SelectIndex = 0;
        const Vector3 at = mHolder ? mHolder->transform().localPosition() : Vector3{0, 0, ObjZ};
        SelectTrack = NewPoint(at, 1);
    }
    ShowTrack();
    UpdateLineRender();
}

void EditMoveTargetController::OnChangedName(const std::string& name) {
    // The model on show stays when the name is its own (a loaded line's model, named again when
    // the object starts): making it anew took each of its colliders out of physics and back in.
    if (SceneObject* shown = LoadObject.get(); shown && name == ObjectName) {
        shown->transform().SetLocalPosition(Vector3::zero());
        shown->transform().SetLocalScale(Vector3::one());
        if (EditorLis* panel = sEditorLis.get()) panel->UpdateLabelName(name);
        return;
    }
    SceneObject* model = nullptr;
    // Typed names pick a template: only a plain name may do that.
    if (mHolder && map::IsPlainName(name))
        model = MakeModel(ObjectPath + name);
    if (!model) {
        // The model on show and its name stay, and the field shows that name again.
        Log::Warning("没有这个物体");
        if (EditorLis* panel = sEditorLis.get()) {
            if (InputField* f = panel->Input("Object_Name")) f->SetTextWithoutNotify(ObjectName);
            panel->Refuse(Str("No model \"", name, "\"; kept \"", ObjectName, "\""));
        }
        return;
    }
    // The old model is removed only once the new one stands, and ObjectName changes with it, so a
    // saved line names a model that could be built.
    if (SceneObject* old = LoadObject.get()) DestroyImmediate(old);
    model->transform().SetLocalPosition(Vector3::zero());
    model->transform().SetLocalScale(Vector3::one());
    LoadObject = model;
    ObjectName = name;
    if (EditorLis* panel = sEditorLis.get()) {
        panel->UpdateLabelName(name);
        panel->Refuse("");
    }
}

// The model is built under the holder and kept at its origin, so moving the holder moves the
// model, and the holder's position is all that is saved. Returns null when the template cannot be
// built.
SceneObject* EditMoveTargetController::MakeModel(const std::string& name) {
    const std::string path = PoolTypePrefix(PoolType::Object) + name;
    SceneObject* model = EditModelLook::Make(path, mHolder.get(), PartOfTheLook);
    if (model) model->name = name;
    return model;
}

void EditMoveTargetController::OnClickCentered() {
    if (SceneObject* h = mHolder.get()) {
        Vector3 p = h->transform().localPosition();
        h->transform().SetLocalPosition({0, p.y, p.z});
    }
}

// Flips the holder about its parent's x 0, from x 3 to x -3 for example; the track points stay
// where they are.
void EditMoveTargetController::OnClickMirroring() {
    if (SceneObject* h = mHolder.get()) {
        Vector3 p = h->transform().localPosition();
        h->transform().SetLocalPosition({-p.x, p.y, p.z});
    }
}

void EditMoveTargetController::OnDestroy() {
    // Both panels hang under EditParent, so they do not go with this object and are destroyed by
    // hand.
    if (SceneObject* p = sPointEditPanel.get()) Destroy(p);
    if (EditorLis* panel = sEditorLis.get()) Destroy(&panel->gameObject());
    // The unlock pieces are objects of their own and are asked to remove themselves only while
    // EditParent still exists.
    if (EditParent) {
        std::vector<Ref<EditUnlock>> pieces;
        pieces.swap(Lis_sEditUnlock);
        for (const Ref<EditUnlock>& piece : pieces)
            if (EditUnlock* u = piece.get(); u && u->ED_DestroySelf) u->ED_DestroySelf();
    }
}

void EditShield::Deserialize(const nlohmann::json& f, TemplateContext& ctx) {
    // The setters below hold a Ref and test it, so they do not depend on this shield still living
    // when the references are resolved.
    Ref<EditShield> self(this);
    if (auto* p = json_fields::Find(f, "p_shield_0"))
        ctx.Resolve(*p, [self](SceneObject* o) { if (self) self->p_shield_0 = o; });
    if (auto* p = json_fields::Find(f, "p_shield_1"))
        ctx.Resolve(*p, [self](SceneObject* o) { if (self) self->p_shield_1 = o; });
}

// Level 0 shows the first part and level 1 or more the second, never both. A negative level leaves
// both as the template has them.
void EditShield::Start() {
    if (ShieldLevel < 0) return;
    if (SceneObject* a = p_shield_0.get()) a->SetActive(ShieldLevel == 0);
    if (SceneObject* b = p_shield_1.get()) b->SetActive(ShieldLevel >= 1);
}
