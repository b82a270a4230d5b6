// The property panel: what each input raises, the target toggle and the layouts.
#include <locale>
#include <sstream>

#include "EditorFixture.h"
#include "framework/ui/PanelManager.h"

using namespace engine;

namespace {
class PropertyPanel : public EditorTest {
protected:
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
    struct RestoreLocale {
        std::locale old;
        ~RestoreLocale() { std::locale::global(old); }
    } restore{std::locale::global(std::locale(std::locale::classic(), new CommaDecimal))};
    std::ostringstream written;
    written << 2.5;
    ASSERT_EQ(written.str(), "2,5") << "the comma locale is in force";

    EditorLis* p = Make(TagerType::Target);
    std::vector<float> depth, delay;
    p->ED_ChangeRectObj_01 += [&](float v) { depth.push_back(v); };
    p->ED_Changed_Float_2 += [&](float v) { delay.push_back(v); };
    for (const char* typed : {"2.5", "2,5"}) p->Input("Input_Angle_01")->SetText(typed);
    p->Input("Input_Float_2")->onEndEdit("0.25");
    EXPECT_EQ(depth, (std::vector<float>{2.5f}));
    EXPECT_EQ(delay, (std::vector<float>{0.25f}));
}

TEST_F(PropertyPanel, TheTargetToggleFlipsBetweenMinusOneAndOne) {
    EditorLis* p = Make(TagerType::Target);
    std::vector<int> raised;
    p->ED_SetDirection_01 += [&](int v) { raised.push_back(v); };
    p->SetDirection01(-1);
    p->OnClickDirection01();
    p->OnClickDirection01();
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
    LoadEditor();
    EditMapEditor* e = OpenMap("999999");
    e->OnClickAddObj("test_1");
    Frames(2);
    auto* t = e->Record(0)->component.get();
    EditorLis* p = t->sEditorLis.get();
    p->Input("Input_Angle_01")->SetText("12");
    p->Input("Rotate_direction")->onEndEdit("1");
    p->Input("Rotate_direction")->onEndEdit("2.5");
    p->Input("Input_Float_3")->onEndEdit("2.7");
    p->Input("Object_Name")->onEndEdit("../../etc");
    EXPECT_FLOAT_EQ(t->ObjZ, 12);
    EXPECT_EQ(t->MoveType, 1);
    EXPECT_EQ(t->LoadLevel, 2);
    EXPECT_EQ(t->ObjectName, "target01");
    EXPECT_FLOAT_EQ(t->holder()->transform().localPosition().z, 12);
}
