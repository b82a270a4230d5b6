// Window events reach the engine: closing asks it to quit, keys and typed text reach Input.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>

#include "engine/input/Input.h"
#include "engine/render/Graphics.h"
#include "engine/render/Window.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class RenderWindowTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        std::string why;
        if (!Graphics::EnsureContext(&why)) GTEST_SKIP() << "no SDL video (needed for its event queue): " << why;
        // Making the window can leave events in the queue, and so can an earlier test. Dropping
        // every type leaves just what the test pushes.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
};

TEST_F(RenderWindowTest, ClosingAsksTheEngineToQuit) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    // Pushing the event changes nothing yet; the request is made when PumpEvents reads the queue.
    EXPECT_FALSE(engine().quitRequested());
    Window::PumpEvents();
    EXPECT_TRUE(engine().quitRequested());
}

TEST_F(RenderWindowTest, KeysAndTextReachInput) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_s;
    SDL_PushEvent(&e);
    // SDL_PushEvent copies the event, so e can be altered and pushed again.
    e.key.repeat = 1;  // held-key repeats are not new presses
    SDL_PushEvent(&e);
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    std::strcpy(t.text.text, "s");
    SDL_PushEvent(&t);
    Window::PumpEvents();
    Frames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::S));
    // The string holds one s, from the text event; the two key-down events add no letters.
    EXPECT_EQ(Input::inputString(), "s");
    e.type = SDL_KEYUP;
    e.key.repeat = 0;
    SDL_PushEvent(&e);
    Window::PumpEvents();
    Frames(1);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::S));
}

}  // namespace
