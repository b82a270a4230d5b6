// The map editor panel: indices, selection, copy and delete, shields and the document it writes.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "EditorFixture.h"
#include "editor/EditFixation3D.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Renderer.h"
#include "gameplay/objects/Fracture.h"
#include "engine/ui/Text.h"
#include "framework/QelUtils.h"
#include "gameplay/MapConfigFile.h"

using namespace engine;

namespace {
std::vector<int> Indices(const EditMapEditor& e) {
    std::vector<int> out;
    for (const auto& r : e.Lis_TagerData) out.push_back(r.TagerIndex);
    return out;
}
int Selected(const EditMapEditor& e) {
    int n = -1, count = 0;
    for (const auto& r : e.Lis_TagerData)
        if (r.component && r.component->IsSelect()) n = r.TagerIndex, ++count;
    return count == 1 ? n : (count == 0 ? EditMapEditor::kNoSelection : -2);
}
}  // namespace

TEST_F(EditorTest, MapOneOpensFromTheGameWithItsLastObjectSelected) {
    LoadEditor();
    EditMapEditor* e = OpenMap("1");
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(List()->gameObject().activeSelf());
    ASSERT_EQ(e->Lis_TagerData.size(), 2u);
    EXPECT_EQ(Selected(*e), 1);
    Text* row = QelUtils::FindComponent<Text>(e->Lis_TagerData[0].TagerObj.get(), "Name");
    EXPECT_EQ(row->text(), "0预制");
    EXPECT_EQ(e->Lis_TagerData[1].component->gameObject().name, "Edit_Target_1");
    // What the editor writes is what the game shipped.
    auto shipped = Resources::LoadText("MapData/MapConfig/Map_01");
    EXPECT_EQ(e->GetJson(), MapConfigFile::DecryptText(*shipped));
}

// A model is there to be seen and moved: it draws every piece the game draws but has none of the
// bodies and breaking parts (the gizmo picks the object by its holder). The game's model keeps one
// renderer per piece, as it breaks along them; the editor's draws its pieces as one mesh.
TEST_F(EditorTest, AModelKeepsItsLookWithoutTheBodiesItBreaksWith) {
    LoadEditor();
    EditMapEditor* e = OpenMap("1");
    ASSERT_EQ(e->Lis_TagerData.size(), 2u);
    EditMoveTargetController* first = e->Record(0)->component.get();
    SceneObject* model = first->LoadObject.get();
    ASSERT_NE(model, nullptr);
    SceneObject* game = Resources::Instantiate("Entities/Prefabs/" + first->ObjectPath + first->ObjectName);
    ASSERT_NE(game, nullptr);
    const auto pieces = game->GetComponentsInChildren<MeshRenderer>(true);
    EXPECT_GT(pieces.size(), 1u);
    EXPECT_EQ(game->GetComponentsInChildren<Rigidbody>(true).size(), pieces.size()) << "the game's model breaks along its renderers";
    auto triangles = [](SceneObject* o) {
        int n = 0;
        for (MeshFilter* f : o->GetComponentsInChildren<MeshFilter>(true)) n += f->sharedMesh ? f->sharedMesh->triangleCount() : 0;
        return n;
    };
    EXPECT_EQ(triangles(model), triangles(game));
    EXPECT_EQ(model->GetComponentsInChildren<MeshRenderer>(true).size(), 1u);
    EXPECT_TRUE(model->GetComponentsInChildren<Rigidbody>(true).empty());
    EXPECT_TRUE(model->GetComponentsInChildren<Collider>(true).empty());
    EXPECT_EQ(model->GetComponentInChildren<FracturedObject>(true), nullptr);
    DestroyImmediate(game);
}

// What a model draws in each colour: how many corners, their middle and their box, from the
// model's root.
struct Drawn {
    int corners = 0;
    Vector3 sum, lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
};
std::map<std::array<long, 4>, Drawn> DrawnByColour(SceneObject& model) {
    std::map<std::array<long, 4>, Drawn> out;
    const Matrix4x4 toModel = model.transform().worldToLocalMatrix();
    for (MeshRenderer* r : model.GetComponentsInChildren<MeshRenderer>()) {
        auto* filter = r->GetComponent<MeshFilter>();
        if (!r->enabled() || !filter || !filter->sharedMesh) continue;
        const Mesh& mesh = *filter->sharedMesh;
        const Matrix4x4 at = toModel * r->transform().localToWorldMatrix();
        for (uint32_t i : mesh.triangles) {
            const Vector3 p = at.MultiplyPoint3x4(mesh.vertices[i]);
            const Color c = (i < mesh.colors.size() ? mesh.colors[i] : Color::white()) * r->sharedMaterial->color;
            Drawn& d = out[{std::lround(c.r * 255), std::lround(c.g * 255), std::lround(c.b * 255), std::lround(c.a * 255)}];
            ++d.corners;
            d.sum += p;
            d.lo = {std::min(d.lo.x, p.x), std::min(d.lo.y, p.y), std::min(d.lo.z, p.z)};
            d.hi = {std::max(d.hi.x, p.x), std::max(d.hi.y, p.y), std::max(d.hi.z, p.z)};
        }
    }
    return out;
}

// Every kind's model, a shield piece's too, draws in the editor what it draws in the game, and
// keeps its texts and shadow.
TEST_F(EditorTest, EveryKindsModelDrawsWhatTheGameDraws) {
    LoadEditor();
    EditMapEditor* e = OpenMap("999999");
    for (const char* add : {"test_0", "test_1", "test_2", "test_3", "boss_0"}) e->OnClickAddObj(add);
    Frames(2);
    e->Record(4)->component->OnChanged_Float_4(1);  // the boss gets a shield piece
    Frames(2);
    ASSERT_EQ(e->Lis_TagerData.size(), 6u);
    for (const auto& record : e->Lis_TagerData) {
        EditMoveTargetController* object = record.component.get();
        ASSERT_NE(object, nullptr);
        SCOPED_TRACE(object->ObjectPath + object->ObjectName);
        SceneObject* model = object->LoadObject.get();
        ASSERT_NE(model, nullptr);
        SceneObject* game = Resources::Instantiate("Entities/Prefabs/" + object->ObjectPath + object->ObjectName);
        ASSERT_NE(game, nullptr);
        const auto drawn = DrawnByColour(*game), shown = DrawnByColour(*model);
        EXPECT_FALSE(drawn.empty());
        ASSERT_EQ(shown.size(), drawn.size());
        for (auto d = drawn.begin(), m = shown.begin(); d != drawn.end(); ++d, ++m) {
            EXPECT_EQ(m->first, d->first);
            EXPECT_EQ(m->second.corners, d->second.corners);
            EXPECT_LT((m->second.sum / static_cast<float>(m->second.corners) - d->second.sum / static_cast<float>(d->second.corners)).magnitude(), 1e-4f);
            EXPECT_LT((m->second.lo - d->second.lo).magnitude() + (m->second.hi - d->second.hi).magnitude(), 1e-4f);
        }
        EXPECT_EQ(model->GetComponentsInChildren<Text>(true).size(), game->GetComponentsInChildren<Text>(true).size());
        EXPECT_EQ(model->GetComponentsInChildren<BlobShadow>(true).size(), game->GetComponentsInChildren<BlobShadow>(true).size());
        EXPECT_TRUE(model->GetComponentsInChildren<Collider>(true).empty());
        DestroyImmediate(game);
    }
}

// An object's panels are made when it is first selected, showing its values as they stand then.
TEST_F(EditorTest, AnObjectSelectedLaterShowsItsValuesInItsPanels) {
    LoadEditor();
    EditMapEditor* e = OpenMap("1");
    ASSERT_EQ(e->Lis_TagerData.size(), 2u);
    EditMoveTargetController* first = e->Record(0)->component.get();
    EXPECT_EQ(first->sEditorLis.get(), nullptr) << "an object never selected has no panel";
    EXPECT_EQ(first->sPointEditPanel.get(), nullptr);
    first->OnChangeInput02(2.5f);
    e->SelectTager(0);
    Frames(2);
    EditorLis* panel = first->sEditorLis.get();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->gameObject().activeInHierarchy());
    ASSERT_NE(first->sPointEditPanel.get(), nullptr);
    EXPECT_TRUE(first->sPointEditPanel->activeInHierarchy());
    auto shown = [&](const char* field) {
        return QelUtils::FindComponent<Text>(&panel->Input(field)->gameObject(), "Placeholder")->text();
    };
    EXPECT_EQ(shown("Input_Angle_01"), MapConfigFile::FormatDecimal(first->ObjZ));
    EXPECT_EQ(shown("Input_Angle_02"), "2.5");
    EXPECT_EQ(shown("Object_Name"), first->ObjectName);
    EXPECT_EQ(shown("Input_Float_4"), std::to_string(first->ShieldLevel));
    EXPECT_EQ(panel->ValueDirection_01, first->IsTarget);
    // Its own delete button still deletes it.
    QelUtils::FindComponent<Button>(&panel->gameObject(), "DestroyLine")->onClick();
    Frames(2);
    EXPECT_EQ(e->Lis_TagerData.size(), 1u);
    EXPECT_EQ(e->Record(0), nullptr);
}

// Every shipped map, campaign and Hell, opens in the editor as the game builds it: the document
// the editor would save is the shipped one, byte for byte (a boss keeps its pieces at its own
// depth, so a piece placed elsewhere would move on the first save).
TEST_F(EditorTest, EveryShippedMapOpensAsTheGameShipsIt) {
    auto check = [this](auto* list, const auto& rows, const std::string& folder) {
        ASSERT_NE(list, nullptr);
        std::set<std::string> opened;
        for (auto* row : rows) {
            if (row->IsNull || !opened.insert(row->MapConfigName).second) continue;
            SCOPED_TRACE(folder + row->MapConfigName);
            EditMapEditor* e = OpenRow(list, row);
            ASSERT_NE(e, nullptr);
            auto shipped = Resources::LoadText(folder + row->MapConfigName);
            ASSERT_TRUE(shipped);
            EXPECT_EQ(e->GetJson(), MapConfigFile::DecryptText(*shipped));
            list->CloseMapEditor();
            Frames(1);
        }
        EXPECT_GE(opened.size(), 40u);
    };
    LoadEditor();
    check(List(), MapTemplate::Lis(), "MapData/MapConfig/");
    LoadEditor(true);
    check(SceneObject::FindObjectOfType<EditHellMapLis>(true), HellModeTemplate::Lis(), "HellData/MapConfig/");
}

TEST_F(EditorTest, NewObjectsTakeTheHighestFreeIndexBelowTheCount) {
    LoadEditor();
    EditMapEditor* e = OpenMap("999999");  // no such row: an empty map
    ASSERT_NE(e, nullptr);
    for (int i = 0; i < 6; ++i) e->OnClickAddObj("test_1");
    e->DestroyLine(1);
    e->DestroyLine(2);
    e->OnClickAddObj("test_0");
    e->OnClickAddObj("test_2");
    e->OnClickAddObj("test_3");
    EXPECT_EQ(Indices(*e), (std::vector<int>{0, 3, 4, 5, 2, 1, 6}));
    EXPECT_EQ(Selected(*e), 6);
    e->OnClickAddObj("nothing");
    EXPECT_EQ(e->Lis_TagerData.size(), 7u);
}

TEST_F(EditorTest, ATapOnAnObjectOrOneOfItsPointsSelectsIt) {
    LoadEditor();
    EditMapEditor* e = OpenMap("999999");
    e->OnClickAddObj("test_1");
    e->OnClickAddObj("test_1");
    Frames(2);
    EditMoveTargetController* first = e->Record(0)->component.get();
    e->OnMoustUp(first->holder());
    EXPECT_EQ(Selected(*e), 0);
    SceneObject* point = first->lis_TrackPoint[1].ObjTrack.get();
    e->SelectTager(1);
    e->OnMoustUp(point);
    EXPECT_EQ(Selected(*e), 0);
    EXPECT_EQ(first->selectIndex(), 1);
    e->OnMoustUp(nullptr);
    EXPECT_EQ(Selected(*e), EditMapEditor::kNoSelection);

    // Through the gizmo: a ray from the camera through the object's screen point.
    EditFixation3D* gizmo = e->sEditFixation3D.get();
    Camera* cam = Camera::main();
    e->Record(1)->component->holder()->transform().SetLocalPosition({3, 1, 10});  // new objects overlap
    Vector3 at = cam->WorldToScreenPoint(e->Record(1)->component->holder()->transform().position());
    gizmo->OnMoustDown();
    gizmo->OnMoustUp({at.x, at.y});
    EXPECT_EQ(Selected(*e), 1);
    gizmo->OnMoustDown();
    gizmo->OnMoustUp({2, 2});  // a corner with nothing on layer 10
    EXPECT_EQ(Selected(*e), EditMapEditor::kNoSelection);
    EXPECT_EQ(gizmo->target.get(), nullptr);
}

TEST_F(EditorTest, CopyingABossBringsNewPiecesAndDeletingTheCopyRemovesAllThree) {
    EditMapEditor* e = MapWithAShieldedBoss();
    ASSERT_EQ(e->Lis_TagerData.size(), 3u);
    e->CopyThisObject(0);
    Frames(2);
    ASSERT_EQ(e->Lis_TagerData.size(), 6u);
    const int copy = e->Lis_TagerData[3].TagerIndex;
    EXPECT_EQ(e->Lis_TagerData[3].eTagerType, TagerType::Boss);
    EXPECT_EQ(Selected(*e), copy);
    EXPECT_EQ(e->Record(copy)->component->Lis_sEditUnlock.size(), 2u);
    e->DestroyLine(copy);
    Frames(2);
    EXPECT_EQ(e->Lis_TagerData.size(), 3u);
    int rows = 0;
    for (auto& child : e->ObjContent->children()) rows += child->activeSelf() ? 1 : 0;
    EXPECT_EQ(rows, 3);
    // A copy request for a piece makes nothing.
    e->CopyThisObject(e->Lis_TagerData[1].TagerIndex);
    EXPECT_EQ(e->Lis_TagerData.size(), 3u);
}

TEST_F(EditorTest, APieceDeletedThroughItsOwnPanelLeavesItsBossWritable) {
    EditMapEditor* e = MapWithAShieldedBoss();
    auto* boss = e->Record(0)->component.get();
    const int piece = e->Lis_TagerData[1].TagerIndex;
    e->SelectTager(piece);  // its panel shows
    EditorLis* panel = e->Record(piece)->component->sEditorLis.get();
    QelUtils::FindComponent<Button>(&panel->gameObject(), "DestroyLine")->onClick();
    Frames(2);
    EXPECT_EQ(boss->Lis_sEditUnlock.size(), 1u);
    auto root = MapConfigFile::ParseRoot(e->GetJson(), "test");
    ASSERT_TRUE(root);
    EXPECT_EQ((*root)[2]["unlock"].size(), 1u);
}

TEST_F(EditorTest, ShieldLevelsGivePiecesToBossesAndMarkersToAll) {
    LoadEditor();
    EditMapEditor* e = OpenMap("999999");
    e->OnClickAddObj("boss_0");
    e->OnClickAddObj("test_1");
    Frames(2);
    auto* boss = e->Record(0)->component.get();
    auto* target = e->Record(1)->component.get();
    struct Case {
        EditMoveTargetController* object;
        float level;
        size_t pieces;
        int marker;  // -1: none, else the look shown (0 or 1)
    } cases[] = {
        {boss, 3, 3, 1}, {boss, 1, 1, 1}, {boss, 0, 0, 0}, {boss, -1, 0, -1}, {target, 2, 0, 1}, {target, 2, 0, 1},
    };
    for (const Case& c : cases) {
        c.object->OnChanged_Float_4(c.level);
        Frames(2);
        SCOPED_TRACE(c.object->gameObject().name + " level " + std::to_string(c.level));
        EXPECT_EQ(c.object->Lis_sEditUnlock.size(), c.pieces);
        EditShield* marker = c.object->shieldMarker();
        EXPECT_EQ(marker != nullptr, c.marker >= 0);
        if (marker && c.marker >= 0) {
            EXPECT_EQ(marker->p_shield_0->activeSelf(), c.marker == 0);
            EXPECT_EQ(marker->p_shield_1->activeSelf(), c.marker == 1);
        }
    }
    EXPECT_EQ(e->Lis_TagerData.size(), 2u);  // every piece's row went with it
    auto root = MapConfigFile::ParseRoot(e->GetJson(), "test");
    EXPECT_FALSE((*root)[3].contains("unlock"));
    EXPECT_EQ((*root)[2]["unlock"].size(), 0u);
}

TEST_F(EditorTest, TrackPointsAreAddedBesideTheSelectedOneAndNeverBelowNone) {
    auto* t = MapWithOneTarget();
    ASSERT_EQ(t->lis_TrackPoint.size(), 2u);
    SceneObject* one = t->lis_TrackPoint[1].ObjTrack.get();
    t->OnClickDragTract(one);
    t->OnClickLeftAdd();
    ASSERT_EQ(t->lis_TrackPoint.size(), 3u);
    EXPECT_EQ(t->lis_TrackPoint[2].ObjTrack.get(), one);
    EXPECT_FLOAT_EQ(t->lis_TrackPoint[1].ObjTrack->transform().localPosition().x, 0);
    EXPECT_EQ(t->selectIndex(), 2);
    for (int i = 0; i < 5; ++i) t->OnClicDestroy();  // three, then nothing left to delete
    EXPECT_TRUE(t->lis_TrackPoint.empty());
    t->holder()->transform().SetLocalPosition({1.5f, -0.5f, 10});
    t->OnClickRightAdd();
    ASSERT_EQ(t->lis_TrackPoint.size(), 1u);
    EXPECT_EQ(t->lis_TrackPoint[0].ObjTrack->transform().localPosition(), (Vector3{1.5f, -0.5f, 10}));
}

// A track's points get their labels the first time it shows, numbered as they stand then; a
// point added after that is labelled at once.
TEST_F(EditorTest, TrackPointLabelsAreMadeWhenTheTrackFirstShows) {
    auto* t = MapWithOneTarget();
    t->OnClickDragTract(t->lis_TrackPoint[0].ObjTrack.get());
    t->OnClickLeftAdd();  // movement type 0: the track is hidden
    ASSERT_EQ(t->lis_TrackPoint.size(), 3u);
    auto label = [&](size_t i) { return QelUtils::FindComponent<Text>(t->lis_TrackPoint[i].ObjTrack.get(), "tx_index"); };
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(label(i), nullptr) << i;
    t->OnChangeDirection(1);
    Frames(1);
    t->OnClickRightAdd();
    ASSERT_EQ(t->lis_TrackPoint.size(), 4u);
    Frames(1);
    for (size_t i = 0; i < 4; ++i) {
        ASSERT_NE(label(i), nullptr) << i;
        EXPECT_EQ(label(i)->text(), std::to_string(i));
        EXPECT_TRUE(label(i)->gameObject().activeInHierarchy());
    }
}

TEST_F(EditorTest, TheGuideAndLengthsAreWrittenAndBadEntriesKeepTheirValues) {
    LoadEditor();
    EditMapEditor* e = OpenMap("999999");
    e->OnClickGuide();
    e->OnEndEditoStar("3");
    e->OnEndEdittStar("2,5");  // not a number here, whatever the machine's language
    e->OnEndEdittStar("12.5");
    e->OnEndEditsStar("x");
    EXPECT_EQ(e->GetJson(), "{\"root\":[{\"name\":\"Edit_Guide\",\"guide\":\"1\"},"
                            "{\"name\":\"Edit_Length\",\"one\":\"3\",\"two\":\"12.5\",\"three\":\"0\"}]}");
    e->OnEndEditomoveSpeed("0.5");
    e->OnEndEditomoveSpeed("fast");
    EXPECT_FLOAT_EQ(e->sEditFixation3D->Speed, 0.5f);
}

// New objects come where they can be seen and picked: at the view's centre, each a step on from
// the last, and the list brings each new row, or a selected one, into view.
TEST_F(EditorTest, NewObjectsComeApartAtTheViewsCentreAndTheListShowsTheirRow) {
    LoadEditor();
    EditMapEditor* e = OpenMap("999999");
    Camera* cam = Camera::main();
    RectTransform* view = RectTransform::Of(e->ObjContent->parent());
    auto rowShown = [&](const EditMapEditor::TagerData& r) {
        Vector3 lo = view->transform().InverseTransformPoint(RectTransform::Of(r.TagerObj.get())->GetWorldCorners()[0]);
        Vector3 hi = view->transform().InverseTransformPoint(RectTransform::Of(r.TagerObj.get())->GetWorldCorners()[2]);
        return lo.y >= view->rect().yMin() - 0.5f && hi.y <= view->rect().yMax() + 0.5f;
    };
    std::vector<Vector3> placed;
    for (int i = 0; i < 14; ++i) {
        e->OnClickAddObj(i % 2 ? "test_1" : "test_0");
        Frames(2);
        const EditMapEditor::TagerData& added = e->Lis_TagerData.back();
        placed.push_back(added.component->holder()->transform().position());
        EXPECT_TRUE(rowShown(added)) << "row of object " << i;
    }
    const Vector3 first = cam->WorldToViewportPoint(placed[0]);
    EXPECT_NEAR(first.x, 0.5f, 0.01f);
    EXPECT_NEAR(first.y, 0.5f, 0.01f);
    for (size_t i = 0; i < 9; ++i)
        for (size_t j = 0; j < i; ++j)
            EXPECT_GE(Vector3::Distance(placed[i], placed[j]), 2.2f) << i << " and " << j << " overlap";
    // Back to the first row: selecting it scrolls the list up to it.
    ASSERT_FALSE(rowShown(e->Lis_TagerData.front()));
    e->SelectTager(e->Lis_TagerData.front().TagerIndex);
    Frames(2);
    EXPECT_TRUE(rowShown(e->Lis_TagerData.front()));
}

// The tall-phone guide lies over the editor's panels, not under them.
TEST_F(EditorTest, ThePhoneGuideIsDrawnOverThePanels) {
    LoadEditor();
    EditMapEditor* e = OpenMap("1");
    SceneObject* guide = e->Adaptive.get();
    ASSERT_NE(guide, nullptr);
    e->OnClickAdaptive();
    ASSERT_TRUE(guide->activeSelf());
    SceneObject* canvas = guide->parent();
    EXPECT_EQ(guide->GetSiblingIndex(), canvas->childCount() - 1);
    EXPECT_GT(guide->GetSiblingIndex(), e->gameObject().GetSiblingIndex());
    e->CopyThis();
    Frames(2);
    e->OnEndPreview();
    Frames(1);
    EXPECT_TRUE(guide->activeSelf());
    EXPECT_GT(guide->GetSiblingIndex(), e->gameObject().GetSiblingIndex()) << "still over it after a preview";
}

// New objects count on from the objects already on the map, after a reopen too: none starts
// where another stands, and each is read back at its own place.
TEST_F(EditorTest, ObjectsAddedToAReopenedMapStartApartFromTheOnesThere) {
    LoadEditor();
    EditMapEditor* e = OpenMap("999999");
    for (int i = 0; i < 10; ++i) e->OnClickAddObj("test_0");  // a block and one more
    e->OnClickSaveAgain();
    Frames(65);
    ASSERT_EQ(Editor(), nullptr);
    e = OpenMap("999999");
    ASSERT_EQ(e->Lis_TagerData.size(), 10u);
    e->OnClickAddObj("test_0");
    e->OnClickAddObj("test_1");
    Frames(2);
    std::vector<Vector3> at;
    for (const auto& r : e->Lis_TagerData) at.push_back(r.component->holder()->transform().position());
    for (size_t i = 0; i < at.size(); ++i)
        for (size_t j = 0; j < i; ++j) EXPECT_GT(Vector3::Distance(at[i], at[j]), 0.1f) << i << " on " << j;
    e->OnClickSaveAgain();
    Frames(65);
    e = OpenMap("999999");
    ASSERT_EQ(e->Lis_TagerData.size(), 12u);
    for (size_t i = 0; i < at.size(); ++i)
        EXPECT_LT(Vector3::Distance(e->Lis_TagerData[i].component->holder()->transform().position(), at[i]), 1e-3f) << i;
}

// A boss's new pieces start where it stands, and a lower shield level drops the newest first.
TEST_F(EditorTest, ABossesPiecesStartAtItsPlaceAndTheNewestAreDroppedFirst) {
    LoadEditor();
    EditMapEditor* e = OpenMap("999999");
    e->OnClickAddObj("test_1");
    e->OnClickAddObj("boss_0");  // a step aside from the centre
    Frames(2);
    auto* boss = e->Record(1)->component.get();
    boss->OnChanged_Float_4(3);
    Frames(2);
    ASSERT_EQ(boss->Lis_sEditUnlock.size(), 3u);
    const Vector3 place = boss->holder()->transform().position();
    EXPECT_GT(Vector3::Distance(place, e->Record(0)->component->holder()->transform().position()), 1.0f);
    std::vector<std::string> names;
    auto dropped = std::make_shared<std::vector<std::string>>();  // heard until the boss goes too
    for (const Ref<EditUnlock>& p : boss->Lis_sEditUnlock) {
        EXPECT_LT(Vector3::Distance(p->holder()->transform().position(), place), 1e-3f) << p->gameObject().name;
        names.push_back(p->gameObject().name);
        p->ED_DestroySelf += [dropped, name = names.back()] { dropped->push_back(name); };
    }
    boss->OnChanged_Float_4(1);
    Frames(2);
    EXPECT_EQ(*dropped, (std::vector<std::string>{names[2], names[1]}));
    ASSERT_EQ(boss->Lis_sEditUnlock.size(), 1u);
    EXPECT_EQ(boss->Lis_sEditUnlock[0]->gameObject().name, names[0]);
}

// The editable objects' colliders are only picked: while the editor runs they never meet one
// another (a big map's physics stays in proportion to its objects), and after it they do again.
TEST_F(EditorTest, ThePickLayerMeetsItselfOnlyOutsideTheEditor) {
    constexpr int pick = EditMoveTargetController::kPickLayer;
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(pick, pick));
    LoadEditor();
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(pick, pick));
    EditScene* scene = SceneObject::FindObjectOfType<EditScene>(true);
    ASSERT_NE(scene, nullptr);
    DestroyImmediate(scene);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(pick, pick));
}
