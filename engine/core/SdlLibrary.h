// SDL, opened at its first use instead of linked: the library and the fifty it needs (display,
// sound and input systems) were loaded and bound at every start, and a headless run that plays
// no sound never calls it.
//   const sdl::Library* sdl = sdl::Open(&why);   // null: SDL is not there, `why` says why
//   if (sdl) sdl->InitSubSystem(SDL_INIT_VIDEO);
#pragma once
#include <SDL.h>

#include <string>

namespace engine::sdl {

// The SDL functions the game calls, each found by its name with "SDL_" before it.
#define GAME_SDL_FUNCTIONS(X) \
    X(BuildAudioCVT) \
    X(CloseAudioDevice) \
    X(ConvertAudio) \
    X(CreateWindow) \
    X(DestroyWindow) \
    X(FreeWAV) \
    X(GL_CreateContext) \
    X(GL_DeleteContext) \
    X(GL_GetDrawableSize) \
    X(GL_MakeCurrent) \
    X(GL_SetAttribute) \
    X(GL_SetSwapInterval) \
    X(GL_SwapWindow) \
    X(GetCurrentAudioDriver) \
    X(GetCurrentVideoDriver) \
    X(GetError) \
    X(GetWindowSize) \
    X(InitSubSystem) \
    X(LoadWAV_RW) \
    X(OpenAudioDevice) \
    X(PauseAudioDevice) \
    X(PollEvent) \
    X(QuitSubSystem) \
    X(RWFromConstMem) \
    X(SetHint) \
    X(ShowSimpleMessageBox)

struct Library {
#define GAME_SDL_MEMBER(name) decltype(&SDL_##name) name = nullptr;
    GAME_SDL_FUNCTIONS(GAME_SDL_MEMBER)
#undef GAME_SDL_MEMBER
};

// SDL, opened at the first call; null (and `why` set, the reason logged once) when it cannot be.
const Library* Open(std::string* why = nullptr);

// SDL when something has opened it already, else null.
const Library* IfOpen();

// Sets a hint now if SDL is open, else as it opens, before anything in it starts.
void SetHint(const char* name, const char* value);

}  // namespace engine::sdl
