// SDL, opened at its first use instead of linked: the library and the fifty it needs (display,
// sound and input systems) were loaded and bound at every start, and a headless run that plays
// no sound never calls it.
//   const sdl::Library* sdl = sdl::Open(&why);   // null: SDL is not there, `why` says why
//   if (sdl) sdl->InitSubSystem(SDL_INIT_VIDEO);
#pragma once
#include <SDL.h>

#include <string>

namespace engine::sdl {

// The SDL functions the game calls.
struct Library {
    decltype(&SDL_BuildAudioCVT) BuildAudioCVT = nullptr;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
    decltype(&SDL_ConvertAudio) ConvertAudio = nullptr;
    decltype(&SDL_CreateWindow) CreateWindow = nullptr;
    decltype(&SDL_DestroyWindow) DestroyWindow = nullptr;
    decltype(&SDL_FreeWAV) FreeWAV = nullptr;
    decltype(&SDL_GL_CreateContext) GL_CreateContext = nullptr;
    decltype(&SDL_GL_DeleteContext) GL_DeleteContext = nullptr;
    decltype(&SDL_GL_GetDrawableSize) GL_GetDrawableSize = nullptr;
    decltype(&SDL_GL_MakeCurrent) GL_MakeCurrent = nullptr;
    decltype(&SDL_GL_SetAttribute) GL_SetAttribute = nullptr;
    decltype(&SDL_GL_SetSwapInterval) GL_SetSwapInterval = nullptr;
    decltype(&SDL_GL_SwapWindow) GL_SwapWindow = nullptr;
    decltype(&SDL_GetCurrentAudioDriver) GetCurrentAudioDriver = nullptr;
    decltype(&SDL_GetCurrentVideoDriver) GetCurrentVideoDriver = nullptr;
    decltype(&SDL_GetError) GetError = nullptr;
    decltype(&SDL_GetWindowSize) GetWindowSize = nullptr;
    decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
    decltype(&SDL_LoadWAV_RW) LoadWAV_RW = nullptr;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
    decltype(&SDL_PollEvent) PollEvent = nullptr;
    decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
    decltype(&SDL_RWFromConstMem) RWFromConstMem = nullptr;
    decltype(&SDL_SetHint) SetHint = nullptr;
    decltype(&SDL_ShowSimpleMessageBox) ShowSimpleMessageBox = nullptr;
};

// SDL, opened at the first call; null (and `why` set, the reason logged once) when it cannot be.
const Library* Open(std::string* why = nullptr);

// SDL when something has opened it already, else null.
const Library* IfOpen();

// Sets a hint now if SDL is open, else as it opens, before anything in it starts.
void SetHint(const char* name, const char* value);

}  // namespace engine::sdl
