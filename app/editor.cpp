// The level editor: opens the editor scene on the campaign's map list (or, with --hell, on the
// Hell list). Takes the game's flags; --scene still picks any scene.
#include <cstring>
#include <iostream>
#include <vector>

#include "app/common/AppMain.h"

int main(int argc, char** argv) {
    std::vector<char*> args;
    const char* scene = "EditScene";
    bool sceneGiven = false;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--hell") == 0) {
            scene = "EditHellScene";
            continue;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::cout << app::HelpText("editor") << "  --hell             open the Hell-mode map list\n";
            return 0;
        }
        if (std::strcmp(argv[i], "--scene") == 0) sceneGiven = true;
        args.push_back(argv[i]);
    }
    std::string sceneFlag = "--scene", sceneName = scene;
    if (!sceneGiven) {
        args.push_back(sceneFlag.data());
        args.push_back(sceneName.data());
    }
    return app::Main(static_cast<int>(args.size()), args.data(), "editor", true);
}
