// Shared start of the executables: flags, folders, the first scene and the frame loop.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    int frames = 0;              // 0: run until quit
    std::string screenshot;      // save the last frame here
    std::string dataDir;         // player's data folder
    std::string assetsDir;       // resource root
    std::string inputFile;       // scripted input
    std::string scene;           // start here instead of the first scene
    bool help = false;
    std::vector<std::string> errors;
};

Options ParseOptions(int argc, char** argv);
std::string HelpText(const std::string& program);
// Finds assets/: the flag, else in the working folder, else next to the executable or a folder
// above it, else where an install puts it (<prefix>/share/goldshot/assets for <prefix>/bin/game),
// else the source tree's.
std::string FindAssets(const std::string& flag, const char* argv0);

// Hooks other layers add (window, renderer, input script) before the loop starts.
struct Hooks {
    std::vector<std::function<bool(const Options&)>> beforeStart;  // false stops with exit 1
    std::vector<std::function<void(const Options&)>> afterRun;
};
Hooks& hooks();

// Runs a whole program: parse, set up, load the start scene, loop, quit. Returns the exit code.
int Main(int argc, char** argv, const std::string& program, bool editor);

}  // namespace app
