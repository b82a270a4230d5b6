// The property panel: what each input raises, the target toggle and the layouts.
#include <locale>
#include <sstream>

#include "EditorFixture.h"
#include "engine/input/Input.h"
#include "engine/ui/Text.h"
#include "framework/QelUtils.h"
#include "framework/ui/PanelManager.h"

using namespace engine;

namespace {
// Checks the property panel from two sides. Tests on this fixture stand a bare EditorLis panel on
// its own canvas, subscribe to its events and compare the values collected with what was typed or
// clicked. Tests on EditorTest open a real map or list, so a typed value runs through the panel
// into the object, and the object's fields, the input's text and placeholder and the refusal note
// are read back. Handlers are often called directly, which leaves the input's own text alone, so a
// test that checks this text sets it first.
class PropertyPanel : public EditorTest {
protected:
    // Each call makes its own canvas, so one test can build several panels. The layout goes in
    // through the callback given to Create, and one frame runs before the caller gets the panel.
    EditorLis* Make(TagerType layout) {
        SceneObject* canvas = SceneObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        EditorLis* p = PanelManager::Create<EditorLis>("UI/Prefabs/Edit/EditorLis", canvas,
                                                       [layout](EditorLis* l) { l->EditorTypr = layout; });
        Frames(1);
        return p;
    }
};
}  // namespace

TEST_F(PropertyPanel, NumbersRaiseTheirEventAndTextThatDoesNotParseRaisesNothing) {
    EditorLis* p = Make(TagerType::Target);
    std::vector<float> depth, delay;
    p->ED_ChangeRectObj_01 += [&](float v) { depth.push_back(v); };
    p->ED_Changed_Float_2 += [&](float v) { delay.push_back(v); };
    InputField* field = p->Input("Input_Angle_01");
    // SetText alone raises this event, with no end of edit. "1", "1." and "1.5" give 1, 1 and 1.5,
    // so an equal value is raised again; "1,5" and "-" give nothing, not even a partial 1.
    for (const char* typed : {"1", "1.", "1.5", "1,5", "-"}) field->SetText(typed);
    EXPECT_EQ(depth, (std::vector<float>{1, 1, 1.5f}));
    p->Input("Input_Float_2")->onEndEdit("abc");
    p->Input("Input_Float_2")->onEndEdit("0.25");
    EXPECT_EQ(delay, (std::vector<float>{0.25f}));
}

// A machine whose language writes decimals with a comma: typed numbers still read with ".".
TEST_F(PropertyPanel, TypedNumbersReadWithAPointWhateverTheLocale) {
    struct CommaDecimal : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // Puts the previous global locale back on every way out, including the early return of a
    // failed ASSERT, so later tests do not run with the comma.
    struct RestoreLocale {
        std::locale old;
        ~RestoreLocale() { std::locale::global(old); }
    } restore{std::locale::global(std::locale(std::locale::classic(), new CommaDecimal))};
    // A stream takes the global locale when it is constructed, so this one must come after the
    // switch. Without this check the test could pass with the ordinary point still in force.
    std::ostringstream written;
    written << 2.5;
    ASSERT_EQ(written.str(), "2,5") << "the comma locale is in force";

    EditorLis* p = Make(TagerType::Target);
    std::vector<float> depth, delay;
    p->ED_ChangeRectObj_01 += [&](float v) { depth.push_back(v); };
    p->ED_Changed_Float_2 += [&](float v) { delay.push_back(v); };
    // A stream read under this locale would stop "2.5" at the point and give 2, so the single 2.5
    // expected below shows that the locale is not consulted. "2,5" raises nothing.
    for (const char* typed : {"2.5", "2,5"}) p->Input("Input_Angle_01")->SetText(typed);
    p->Input("Input_Float_2")->onEndEdit("0.25");
    EXPECT_EQ(depth, (std::vector<float>{2.5f}));
    EXPECT_EQ(delay, (std::vector<float>{0.25f}));
}

TEST_F(PropertyPanel, TheTargetToggleFlipsBetweenMinusOneAndOne) {
    EditorLis* p = Make(TagerType::Target);
    std::vector<int> raised;
    p->ED_SetDirection_01 += [&](int v) { raised.push_back(v); };
    // Setting the direction raises no event: five calls leave three values. From -1 the two clicks
    // raise 1 and then -1.
    p->SetDirection01(-1);
    p->OnClickDirection01();
    p->OnClickDirection01();
    // Zero counts as the side of 1, so the next click raises -1. Had it been ignored, the
    // direction would still be -1 and the click would raise 1.
    p->SetDirection01(0);
    p->OnClickDirection01();
    EXPECT_EQ(raised, (std::vector<int>{1, -1, -1}));
}

TEST_F(PropertyPanel, LayoutsShowEveryValueButAPieceHasNoLoadOrShieldLevel) {
    struct Case {
        TagerType layout;
        bool loadAndShield;
    } cases[] = {{TagerType::None, true}, {TagerType::Target, true}, {TagerType::Boss, true}, {TagerType::Unlock, false}};
    for (const Case& c : cases) {
        EditorLis* p = Make(c.layout);
        SCOPED_TRACE(static_cast<int>(c.layout));
        EXPECT_TRUE(p->GroupShown("SetAngle_01"));
        EXPECT_TRUE(p->GroupShown("SetName"));
        EXPECT_EQ(p->GroupShown("SetFloat_3"), c.loadAndShield);
        EXPECT_EQ(p->GroupShown("SetFloat_4"), c.loadAndShield);
        EXPECT_FALSE(p->GroupShown("LineWidth"));
    }
}

TEST_F(EditorTest, TypedValuesReachTheObjectAndBadOnesKeepTheOldValue) {
    auto* t = MapWithOneTarget();
    EditorLis* p = t->sEditorLis.get();
    p->Input("Input_Angle_01")->SetText("12");
    p->Input("Rotate_direction")->onEndEdit("1");
    // Refused because it is not whole, so MoveType stays at the 1 entered before. The load level
    // below differs: it takes "2.7" and drops the fraction, giving 2.
    p->Input("Rotate_direction")->onEndEdit("2.5");
    p->Input("Input_Float_3")->onEndEdit("2.7");
    p->Input("Object_Name")->onEndEdit("../../etc");
    EXPECT_FLOAT_EQ(t->ObjZ, 12);
    EXPECT_EQ(t->MoveType, 1);
    EXPECT_EQ(t->LoadLevel, 2);
    EXPECT_EQ(t->ObjectName, "target01");
    // The depth must reach the placed object's local z as well as the stored ObjZ.
    EXPECT_FLOAT_EQ(t->holder()->transform().localPosition().z, 12);
}

// Typing into a number field as a designer does: the field takes the value, empties and shows
// the value greyed in its placeholder; a shield level past 0 to 5 is refused with a message.
TEST_F(EditorTest, NumberFieldsTakeATypedValueShowItGreyedAndRefuseAShieldLevelPastTheRange) {
    LoadEditor();
    EditMapEditor* e = OpenMap("999999");
    e->OnClickAddObj("boss_0");
    Frames(2);
    auto* boss = e->Record(0)->component.get();
    EditorLis* p = boss->sEditorLis.get();
    // Goes through focus, injected text and Return instead of calling the handlers, with frames
    // between the steps so that each is processed before the next.
    auto type = [&](const char* field, const char* typed) {
        InputField* f = p->Input(field);
        f->ActivateInputField();
        Frames(1);
        Input::InjectText(typed);
        Frames(1);
        Input::InjectKey(KeyCode::Return, true);
        Input::InjectKey(KeyCode::Return, false);
        Frames(2);
        return f;
    };
    auto placeholder = [&](InputField* f) {
        Text* t = QelUtils::FindComponent<Text>(&f->gameObject(), "Placeholder");
        return t->gameObject().activeInHierarchy() ? t->text() : std::string("(hidden)");
    };
    // Gives an empty string while the note is inactive, so a label left from an earlier refusal is
    // not mistaken for a current one.
    auto refused = [&] {
        SceneObject* note = QelUtils::FindGameObjectByName(&p->gameObject(), "tx_refused");
        return note->activeSelf() ? QelUtils::FindComponent<Text>(note, "label")->text() : std::string();
    };

    InputField* depth = type("Input_Angle_01", "12");
    EXPECT_FLOAT_EQ(boss->ObjZ, 12);
    EXPECT_EQ(depth->text(), "");
    EXPECT_EQ(placeholder(depth), "12");
    InputField* speed = type("Input_Angle_02", "3.5");
    EXPECT_FLOAT_EQ(boss->Speed, 3.5f);
    EXPECT_EQ(placeholder(speed), "3.5");
    EventSystem::current().SetSelectedGameObject(nullptr);  // the designer moves on
    Frames(1);
    EXPECT_EQ(placeholder(depth), "12");
    EXPECT_EQ(placeholder(speed), "3.5") << "leaving the field again keeps the value in sight";

    struct Case {
        const char* typed;
        int level;  // kept or taken
        size_t pieces;
        bool refusedShown;
    };
    // The cases run in order on one boss, so a refused entry must keep the level of the case
    // before: "310", "6", "-2" and "1e20" all leave the 1 and its single piece. "-1" is taken
    // without a message and removes the pieces.
    const Case cases[] = {{"3", 3, 3, false}, {"1", 1, 1, false}, {"310", 1, 1, true}, {"6", 1, 1, true},
                          {"-2", 1, 1, true}, {"1e20", 1, 1, true}, {"5", 5, 5, false},  {"-1", -1, 0, false}};
    for (const Case& c : cases) {
        InputField* shield = type("Input_Float_4", c.typed);
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(boss->ShieldLevel, c.level);
        EXPECT_EQ(boss->Lis_sEditUnlock.size(), c.pieces);
        EXPECT_EQ(shield->text(), "");
        EXPECT_EQ(placeholder(shield), std::to_string(c.level));
        EXPECT_EQ(refused().find("refused: 0 to 5") != std::string::npos, c.refusedShown) << refused();
    }
    EXPECT_EQ(e->Lis_TagerData.size(), 1u) << "no piece is left behind";
}

// A refused entry never looks taken: its field shows the value that holds again, and the reason
// shows where a panel has a line for it.
TEST_F(EditorTest, RefusedEntriesSetTheirFieldBackToTheValueThatHolds) {
    auto* t = MapWithOneTarget();
    EditMapEditor* e = Editor();
    EditorLis* p = t->sEditorLis.get();
    auto placeholder = [&](const char* field) {
        return QelUtils::FindComponent<Text>(&p->Input(field)->gameObject(), "Placeholder")->text();
    };
    auto refused = [&] {
        SceneObject* note = QelUtils::FindGameObjectByName(&p->gameObject(), "tx_refused");
        return note->activeSelf() ? QelUtils::FindComponent<Text>(note, "label")->text() : std::string();
    };
    auto tips = [&] { return QelUtils::FindComponent<Text>(&e->gameObject(), "tx_tips")->text(); };

    p->Input("Rotate_direction")->onEndEdit("1");
    p->Input("Rotate_direction")->onEndEdit("2.5");
    EXPECT_EQ(t->MoveType, 1);
    EXPECT_EQ(p->Input("Rotate_direction")->text(), "");
    EXPECT_EQ(placeholder("Rotate_direction"), "1");
    EXPECT_EQ(refused(), "Movement type 2.5 refused: a whole number; kept 1");
    EXPECT_TRUE(log.Contains("movement type 2.5 is not a whole number; kept 1"));

    SceneObject* model = t->LoadObject.get();
    // Calling onEndEdit does not type anything, so the bad name is put in the field first, without
    // raising a change. Otherwise the check that the field is set back would prove nothing.
    p->Input("Object_Name")->SetTextWithoutNotify("no_such_model");
    p->Input("Object_Name")->onEndEdit("no_such_model");
    EXPECT_EQ(t->LoadObject.get(), model) << "the model on show stays";
    EXPECT_EQ(t->ObjectName, "target01");
    EXPECT_EQ(p->Input("Object_Name")->text(), "target01");
    EXPECT_EQ(refused(), "No model \"no_such_model\"; kept \"target01\"");
    EXPECT_TRUE(log.Contains("没有这个物体"));
    p->Input("Rotate_direction")->onEndEdit("0");
    EXPECT_EQ(refused(), "") << "a value taken clears the reason";

    p->Input("Input_Angle_01")->SetText("abc");
    p->Input("Input_Angle_01")->onEndEdit("abc");
    EXPECT_EQ(placeholder("Input_Angle_01"), "10") << "not a number: the depth that holds stays in sight";

    // Selects the second track point, the one whose StopTime the edit below must leave at 1.
    t->OnClickDragTract(t->lis_TrackPoint[1].ObjTrack.get());
    t->stopTime->SetTextWithoutNotify("soon");
    t->OnEndEditostopTime("soon");
    EXPECT_FLOAT_EQ(t->lis_TrackPoint[1].StopTime, 1);
    EXPECT_EQ(t->stopTime->text(), "1");

    // The pig count is a whole number; other lengths take any number.
    e->OnEndEditoStar("3");
    e->oStar->SetTextWithoutNotify("2.5");
    e->OnEndEditoStar("2.5");
    EXPECT_FLOAT_EQ(e->olength, 3);
    EXPECT_EQ(e->oStar->text(), "3");
    EXPECT_EQ(tips(), "Not taken: the pig count \"2.5\" is not a whole number; kept 3");
    e->OnEndEdittStar("2.5");
    EXPECT_FLOAT_EQ(e->tlength, 2.5f);
    // Both lengths are written as strings, and "one" holds the kept 3, not the refused 2.5.
    EXPECT_NE(e->GetJson().find("\"one\":\"3\",\"two\":\"2.5\""), std::string::npos) << e->GetJson();
}

// An output folder that cannot be made leaves the folder in use, and its field shows that one.
TEST_F(EditorTest, AnOutputFolderThatCannotBeMadeLeavesTheOneInUseInItsField) {
    LoadEditor();
    EditMapLis* list = List();
    // Sets a folder that works first, so there is one to fall back on.
    list->OnEndEditPath(Folder());
    WriteFile("a_file", "x");
    // The path runs through a regular file, so no folder can be created under it.
    const std::string refused = (tempDir() / "a_file" / "maps").string();
    list->input->SetTextWithoutNotify(refused);
    list->OnEndEditPath(refused);
    EXPECT_EQ(EditMapLis::MapConfig, Folder() + "/MapConfig/");
    EXPECT_EQ(list->input->text(), Folder());
    EXPECT_EQ(QelUtils::FindComponent<Text>(&list->gameObject(), "tx_tips")->text(), "Cannot make a folder there: " + refused);
}
