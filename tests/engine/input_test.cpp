/*
 * Feeds pointer, key and text events to Input and checks what a program polling it sees in each
 * frame. The tests inject first, run a frame to have the events applied, and only then read the
 * state. Presses, releases and text show for one frame, while a held key or finger stays until it
 * is let go. Scripts drive the same state from timed lines of text.
 */
#include <gtest/gtest.h>

#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "support/EngineTest.h"

using namespace engine;

class InputState : public testing_support::EngineTest {};

// The release waits for the second frame, or a program that polls once a frame would miss the
// press. The move is applied with the press, so the position is already 15 while the touch phase
// is still Began. The ended touch is listed for one frame more, then dropped.
TEST_F(InputState, APressAndReleaseBetweenTwoFramesSpanTwoFrames) {
    Input::InjectPointer(0, PointerAction::Down, {10, 20});
    Input::InjectPointer(0, PointerAction::Move, {15, 20});
    Input::InjectPointer(0, PointerAction::Up, {15, 20});
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::mousePosition(), Vector3(15, 20, 0));
    Frames(1);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Frames(1);
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputState, FingersKeysAndText) {
    Input::InjectPointer(0, PointerAction::Down, {1, 1});
    Input::InjectPointer(3, PointerAction::Down, {5, 5});
    Input::InjectKey(KeyCode::A, true);
    Input::InjectText("hé");
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 2);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
    EXPECT_TRUE(Input::anyKeyDown());
    EXPECT_EQ(Input::inputString(), "hé");
    Input::InjectPointer(3, PointerAction::Move, {9, 5});
    Frames(1);
    EXPECT_TRUE(Input::GetKey(KeyCode::A));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::A));
    EXPECT_EQ(Input::inputString(), "");
    // GetTouch takes an index in the list of touches, not the pointer number: pointer 3 is the
    // second finger down, so it is at 1.
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(1).deltaPosition, Vector2(4, 0));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    Input::InjectKey(KeyCode::A, false);
    Frames(1);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
    EXPECT_EQ(KeyCodeFromName("Escape"), KeyCode::Escape);
    EXPECT_EQ(KeyCodeFromName("Nope"), KeyCode::None);
}

TEST_F(InputState, ScriptPlaysTimedEventsAndSkipsBadLines) {
    // Percentages are taken of this size: 50% of 400 is the 200 of the press, 75% the 300 of the
    // release.
    Screen::SetSize(400, 200);
    ASSERT_TRUE(Input::PlayScriptText(R"(# a tap, a drag in percent of the screen, keys and text
nan tap 1 1
0.05 tap 10 20
0.15 down 50% 50%
0.20 move 75% 50%   # a comment after a command
0.25 up 75% 50%
0.25 key Escape
0.30 text hello # world
soon tap 1 1
0.30 jump 1 1
0.30 key NoSuchKey
inf key Escape
0.35 tap nan 1
0.35 scroll -inf
)", "test-script"));
    // Times and positions that are not finite numbers are skipped too; the lines after them play.
    EXPECT_EQ(log.Count("line skipped"), 7);
    std::vector<std::string> seen;
    // Twenty frames make 1 s, well past the last line at 0.35. A tap gives its press and its
    // release in separate frames, hence two entries.
    for (int f = 0; f < 20; ++f) {
        Frames(1, 0.05);
        if (Input::GetMouseButtonDown(0)) seen.push_back("down " + std::to_string(static_cast<int>(Input::mousePosition().x)));
        if (Input::GetMouseButtonUp(0)) seen.push_back("up " + std::to_string(static_cast<int>(Input::mousePosition().x)));
        if (Input::GetKeyDown(KeyCode::Escape)) seen.push_back("escape");
        if (!Input::inputString().empty()) seen.push_back(Input::inputString());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"down 10", "up 10", "down 200", "up 300", "escape", "hello # world"}));
    EXPECT_FALSE(Input::PlayScript((tempDir() / "missing.txt").string()));
    EXPECT_TRUE(log.Contains("cannot be read"));
}

TEST_F(InputState, ScriptActionsOfTheProgramRunAtTheirTimeWithTheRestOfTheLine) {
    Screen::SetSize(400, 200);
    std::vector<std::string> ran;
    // Added before the script is played, because the text is checked when it is handed over and a
    // line with an unknown command is skipped.
    Input::AddScriptAction("press", [&](const std::string& args) {
        ran.push_back(args);
        Input::InjectPointer(0, PointerAction::Down, {30, 40});
        Input::InjectPointer(0, PointerAction::Up, {30, 40});
    });
    ASSERT_TRUE(Input::PlayScriptText("0.10 press Shop/Btn_gold  # a comment\n0.20 press\n", "actions"));
    Frames(1, 0.05);
    EXPECT_TRUE(ran.empty());
    bool pressed = false;
    // Stops at the first press, so rounding of the summed frame times may delay it by a frame
    // without failing the test, and the action at 0.20 has not run yet.
    for (int f = 0; f < 5 && !pressed; ++f) {
        Frames(1, 0.05);
        pressed = Input::GetMouseButtonDown(0);
    }
    EXPECT_TRUE(pressed) << "what the action injects is applied in the same frame";
    EXPECT_EQ(ran, std::vector<std::string>{"Shop/Btn_gold"});
    Frames(4, 0.05);
    EXPECT_EQ(ran, (std::vector<std::string>{"Shop/Btn_gold", ""}));
}
