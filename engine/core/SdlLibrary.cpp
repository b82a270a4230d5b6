/*
 * Loads SDL on demand and fills a table of function pointers that callers use instead of linked
 * functions. One shared state holds the table, the outcome and the early hints. A mutex guards
 * loading and hints, while an atomic flag lets calls after a successful load skip the lock.
 */
#include "engine/core/SdlLibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace engine::sdl {

namespace {

constexpr const char* kName = "libSDL2-2.0.so.0";

struct State {
    Library library;
    std::mutex mutex;  // sounds may be read on other threads
    bool tried = false;
    std::atomic<bool> open = false;
    std::string error;
    std::vector<std::pair<std::string, std::string>> hints;  // set before SDL was open
};

State& S() {
    static State s;
    return s;
}

// Must run with the mutex held. The tried flag goes up first, so a failed load is not repeated and
// later calls get the stored error.
void Load(State& s) {
    s.tried = true;
    void* lib = dlopen(kName, RTLD_NOW | RTLD_GLOBAL);
    if (!lib) {
        const char* why = dlerror();
        s.error = Str("no SDL (", why ? why : "not found", ")");
        Log::Error(s.error);
        return;
    }
    Library& l = s.library;
    auto find = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
        if (!fn && s.error.empty()) s.error = Str("no SDL (", kName, " has no ", name, ")");
    };
#define GAME_SDL_FIND(name) find(l.name, "SDL_" #name);
    GAME_SDL_FUNCTIONS(GAME_SDL_FIND)
#undef GAME_SDL_FIND
    if (!s.error.empty()) {
        Log::Error(s.error);
        return;
    }
    // Stored only after the table is complete, so a thread that sees it true without the lock
    // reads filled pointers.
    s.open = true;
    for (const auto& [name, value] : s.hints) l.SetHint(name.c_str(), value.c_str());
    s.hints.clear();
}

}  // namespace

const Library* Open(std::string* why) {
    State& s = S();
    if (s.open) return &s.library;
    std::lock_guard lock(s.mutex);
    if (!s.tried) Load(s);
    if (!s.open && why) *why = s.error;
    return s.open ? &s.library : nullptr;
}

const Library* IfOpen() { return S().open ? &S().library : nullptr; }

void SetHint(const char* name, const char* value) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (s.open) s.library.SetHint(name, value);
    else s.hints.emplace_back(name, value);
}

}  // namespace engine::sdl
