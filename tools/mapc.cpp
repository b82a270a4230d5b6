// mapc: turns the readable map sources into the game's encrypted map config files.
//   mapc SOURCE_DIR OUT_DIR    every SOURCE_DIR/*.json -> OUT_DIR/<same name>.txt
// A source is {"pigLevel": false, "pigs": 0, "pigHealth": 0, "objects": [object...]} with
// object = {"kind": "Target"|"Boss"|"GoldTarget"|"Obstacle"|"Pitfall", "target": true,
//           "objname": "...", "objz": 10, "linepos": [x, y], "movetype": 0, "speed": 0,
//           "track": [[x, y, stop], ...], "interval": -1, "delayed": -1, "loadlevel": 0,
//           "shieldlevel": -1, "unlock": [object...]}; anything left out takes a new object's value.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/core/Log.h"
#include "gameplay/MapConfigFile.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: mapc SOURCE_DIR OUT_DIR\n";
        return 2;
    }
    fs::path in = argv[1], out = argv[2];
    std::error_code ec;
    if (!fs::is_directory(in, ec)) {
        std::cerr << "mapc: the source folder " << in.string() << " does not exist\n";
        return 1;
    }
    fs::create_directories(out, ec);
    int failures = 0, written = 0;
    for (const auto& entry : fs::directory_iterator(in, ec)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream f(entry.path());
        std::stringstream ss;
        ss << f.rdbuf();
        std::vector<std::string> errors;
        MapConfigFile::MapDocument doc;
        try {
            doc = MapConfigFile::FromSource(nlohmann::json::parse(ss.str()), errors);
        } catch (const std::exception& ex) {
            errors.push_back(ex.what());
        }
        fs::path target = out / (entry.path().stem().string() + ".txt");
        std::string error;
        if (errors.empty() && !MapConfigFile::WriteFile(target, doc, error)) errors.push_back(target.string() + ": " + error);
        if (!errors.empty()) {
            for (auto& e : errors) std::cerr << entry.path().string() << ": " << e << "\n";
            ++failures;
            continue;
        }
        ++written;
    }
    if (ec) {
        std::cerr << "mapc: cannot read " << in.string() << ": " << ec.message() << "\n";
        return 1;
    }
    std::cout << "mapc: " << written << " maps written to " << out.string() << ", " << failures << " failed\n";
    return failures ? 1 : 0;
}
