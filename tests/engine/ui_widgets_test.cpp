/*
 * Drives a scrolling list and a text field as a player would: pointer, key and text events are
 * injected, frames run so the widgets can take them in, and then positions, texts and recorded
 * callbacks are compared. Each fixture builds its widget on the 800 x 600 canvas in SetUp, after
 * the base SetUp, and adds listeners that count or store what the widget reports. The drag, tap
 * and key helpers run frames after their events; tests that inject directly must run their own
 * before they check anything.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "tests/engine/ui_support.h"

using namespace engine;
using namespace ui_test;

// A vertical list: a 200 x 400 viewport at the screen centre over 1000 units of content.
class UiScrollRect : public testing_support::EngineTest {
protected:
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    int changes = 0;

    void SetUp() override {
        EngineTest::SetUp();
        Canvas* canvas = MakeCanvas();
        Image* view = MakeImage(&canvas->gameObject(), "Scroll", {400, 300}, {200, 400});
        view->gameObject().AddComponent<Mask>();
        content = RectTransform::Of(SceneObject::Create("Content", &view->gameObject()));
        // Anchors and pivot lie on the viewport's top edge, so the content takes the viewport's
        // width (size delta 0) and hangs 1000 units down from its top.
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, 1000});
        content->SetAnchoredPosition({0, 0});
        scroll = view->gameObject().AddComponent<ScrollRect>();
        scroll->content = content;
        scroll->horizontal = false;
        scroll->onValueChanged += [this](Vector2) { ++changes; };
        Frames(1);
    }
    // Drags the finger from y0 to y1 in `steps` frames and lifts it.
    void Drag(float y0, float y1, int steps) {
        Input::InjectPointer(0, PointerAction::Down, {400, y0});
        Frames(1);
        // The first step only gets the drag past its threshold and the content follows from there,
        // so it moves by the distance less one step: 300 in 10 steps gives 270. Fewer steps lose
        // more.
        for (int i = 1; i <= steps; ++i) {
            Input::InjectPointer(0, PointerAction::Move, {400, y0 + (y1 - y0) * i / steps});
            Frames(1);
        }
        Input::InjectPointer(0, PointerAction::Up, {400, y1});
        Frames(1);
    }
    // How far the content has moved up from its start: 0 shows its top, and 1000 - 400 = 600 shows
    // its bottom.
    float y() { return content->anchoredPosition().y; }
};

TEST_F(UiScrollRect, ClampedStopsAtTheEnds) {
    scroll->movementType = ScrollRect::MovementType::Clamped;
    scroll->inertia = false;
    Drag(150, 450, 10);  // up by 300; the drag starts 30 in, past the threshold
    EXPECT_NEAR(y(), 270, 1e-3);
    // The position is 1 at the top and 0 at the bottom: 1 - 270 / 600 = 0.55.
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.55f, 1e-3);
    // Each of these drags is worth 380 - 38 = 342. The first would reach 270 + 342 = 612 and is
    // held at 600; the second pushes against the end.
    Drag(110, 490, 10);
    Drag(110, 490, 10);
    EXPECT_NEAR(y(), 600, 1e-3);  // the content's bottom at the viewport's bottom
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.0f, 1e-3);
    // Down by 340 - 34 = 306 a time: from 600 to 294, then past the top, where it is held at 0.
    Drag(450, 110, 10);
    Drag(450, 110, 10);
    EXPECT_NEAR(y(), 0, 1e-3);
    EXPECT_GT(changes, 0);
}

// Inertia is off, so the spring alone moves the content after the finger lifts. While the finger
// pulls 100 past the top, y must lie strictly between -100 and 0.
TEST_F(UiScrollRect, ElasticStretchesLessThanTheFingerAndSpringsBack) {
    scroll->inertia = false;
    Input::InjectPointer(0, PointerAction::Down, {400, 300});
    Frames(1);
    Input::InjectPointer(0, PointerAction::Move, {400, 290});  // the drag starts here
    Frames(1);
    Input::InjectPointer(0, PointerAction::Move, {400, 190});  // pull down past the top by 100
    Frames(1);
    EXPECT_LT(y(), 0);
    EXPECT_GT(y(), -100);
    Input::InjectPointer(0, PointerAction::Up, {400, 190});
    Frames(60);
    EXPECT_NEAR(y(), 0, 0.5f);
}

TEST_F(UiScrollRect, InertiaCarriesOnAndSlowsDown) {
    // Steps of 50 a frame, with inertia left as the widget sets it, so the content still has
    // upward speed when the finger lifts.
    Drag(100, 300, 4);  // fast flick up
    float atRelease = y();
    EXPECT_GT(scroll->velocity().y, 0);
    Frames(5);
    float later = y();
    EXPECT_GT(later, atRelease);
    float v1 = scroll->velocity().y;
    Frames(5);
    EXPECT_LT(scroll->velocity().y, v1);
    // Long enough for the speed to reach zero itself, not just a small value.
    Frames(600);
    EXPECT_FLOAT_EQ(scroll->velocity().y, 0);
    EXPECT_LE(y(), 600.5f);  // springs back inside the ends
}

TEST_F(UiScrollRect, NormalizedPositionMovesTheContent) {
    scroll->SetNormalizedPosition({0, 0.25f});
    // A quarter of the way up from the bottom: (1 - 0.25) * 600 = 450. The content moves at once,
    // before a frame runs.
    EXPECT_NEAR(y(), 450, 1e-3);
    Frames(1);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.25f, 1e-3);
}

class UiInputField : public testing_support::EngineTest {
protected:
    InputField* field = nullptr;
    Text* label = nullptr;
    std::vector<std::string> ended, submitted;
    void SetUp() override {
        EngineTest::SetUp();
        Canvas* canvas = MakeCanvas();
        Image* box = MakeImage(&canvas->gameObject(), "Field", {400, 300}, {300, 40});
        // The label's centre is given from the box's bottom-left corner, so {150, 20} is the
        // middle of the 300 x 40 box.
        label = MakeRect(&box->gameObject(), "Text", {150, 20}, {280, 30})->gameObject().AddComponent<Text>();
        field = box->gameObject().AddComponent<InputField>();
        field->textComponent = label;
        field->onEndEdit += [this](const std::string& s) { ended.push_back(s); };
        field->onSubmit += [this](const std::string& s) { submitted.push_back(s); };
    }
    // Presses and lifts at one point with no frame between, then gives the widgets two frames to
    // react.
    void Tap(Vector2 at) {
        Input::InjectPointer(0, PointerAction::Down, at);
        Input::InjectPointer(0, PointerAction::Up, at);
        Frames(2);
    }
    void Key(KeyCode k) {
        Input::InjectKey(k, true);
        Input::InjectKey(k, false);
        Frames(2);
    }
};

TEST_F(UiInputField, TypesAtTheCaretAndSubmits) {
    Tap({400, 300});
    ASSERT_TRUE(field->isFocused());
    Input::InjectText("héllo");
    Frames(1);
    // Backspace leaves "héll" with the caret at 4, and two steps left put it at 2, so X goes in
    // after é. The caret counts characters, not bytes: it ends at 3 although é takes two bytes in
    // UTF-8.
    Key(KeyCode::Backspace);
    Key(KeyCode::LeftArrow);
    Key(KeyCode::LeftArrow);
    Input::InjectText("X");
    Frames(1);
    EXPECT_EQ(field->text(), "héXll");
    EXPECT_EQ(label->text(), "héXll");
    EXPECT_EQ(field->caretPosition(), 3);
    Key(KeyCode::Return);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, std::vector<std::string>{"héXll"});
    EXPECT_EQ(submitted, std::vector<std::string>{"héXll"});
}

// Escape puts back the text from before the edit and still reports the end of the edit, with that
// restored text. Losing the selection keeps what was typed. Neither counts as a submit.
TEST_F(UiInputField, EscapeRestoresAndPressingElsewhereEndsTheEdit) {
    field->SetText("keep");
    Tap({400, 300});
    Input::InjectText("!!");
    Frames(1);
    Key(KeyCode::Escape);
    EXPECT_EQ(field->text(), "keep");
    EXPECT_EQ(ended, std::vector<std::string>{"keep"});

    Tap({400, 300});
    Input::InjectText("?");
    Frames(1);
    Tap({50, 50});  // nothing there: the field loses the selection
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended.back(), "keep?");
    EXPECT_TRUE(submitted.empty());
}

// A field that selects its text on focus: typing replaces the old value instead of adding to it.
TEST_F(UiInputField, FocusSelectsTheTextSoTypingOrErasingReplacesIt) {
    struct Case {
        const char* what;
        KeyCode key;  // pressed after the focus (None: no key)
        const char* typed;
        const char* result;
    };
    // In the last row the caret goes from the end of "31" to between its digits, so typing 0 gives
    // "301".
    const Case cases[] = {
        {"typing replaces", KeyCode::None, "1", "1"},
        {"Backspace empties", KeyCode::Backspace, "", ""},
        {"Delete empties, then typing fills", KeyCode::Delete, "4", "4"},
        {"an arrow keeps the text and ends the selection", KeyCode::LeftArrow, "0", "301"},
    };
    field->onFocusSelectAll = true;
    for (const Case& c : cases) {
        field->SetText("31");
        Tap({400, 300});
        ASSERT_TRUE(field->isFocused()) << c.what;
        EXPECT_TRUE(field->isAllSelected()) << c.what;
        if (c.key != KeyCode::None) Key(c.key);
        Input::InjectText(c.typed);
        Frames(1);
        EXPECT_EQ(field->text(), c.result) << c.what;
        EXPECT_EQ(label->text(), c.result) << c.what;
        // Ends the edit, so that the next case's tap focuses the field afresh and selects its text
        // again.
        Key(KeyCode::Return);
        EXPECT_EQ(ended.back(), c.result) << c.what;
    }
    field->SetText("");
    Tap({400, 300});
    EXPECT_FALSE(field->isAllSelected()) << "nothing to select";
}

// A listener that empties the field at the end of the edit does not take the text from the
// listeners after it.
TEST_F(UiInputField, EveryListenerGetsTheTextAsItWasWhenTheEditEnded) {
    std::vector<std::string> seen;
    // Drops the fixture's own recorder, so the listener that empties the field is the first to run
    // and the one after it shows whether the text survived.
    field->onEndEdit.Clear();
    field->onEndEdit += [this](const std::string&) { field->SetTextWithoutNotify(""); };
    field->onEndEdit += [&](const std::string& s) { seen.push_back(s); };
    Tap({400, 300});
    Input::InjectText("12");
    Frames(1);
    Key(KeyCode::Return);
    EXPECT_EQ(seen, std::vector<std::string>{"12"});
    EXPECT_EQ(field->text(), "");
    // The submit also carries the text of the ended edit, though the field is empty by now.
    EXPECT_EQ(submitted, std::vector<std::string>{"12"});
}

TEST_F(UiInputField, ContentTypeAndLimitFilterTheText) {
    field->contentType = InputField::ContentType::IntegerNumber;
    field->characterLimit = 4;
    Tap({400, 300});
    // The leading minus is kept, while the letter and the second minus are dropped. The minus
    // counts towards the limit of 4, so "-123" is full and 45 is left out.
    Input::InjectText("-1a2-345");
    Frames(1);
    EXPECT_EQ(field->text(), "-123");
    field->contentType = InputField::ContentType::Password;
    // The mask is on the label only; the limit of 4 still holds, and three characters fit.
    field->SetText("abc");
    EXPECT_EQ(label->text(), "***");
}
