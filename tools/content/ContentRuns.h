// The content check's runs over the shipped maps and guns, shared by its ctest cases and the
// `contentcheck` tool. Each runs on an engine the caller has set up (a fresh engine over the
// game's assets, a data folder and store of its own, the tables loaded, the application made)
// and returns what fails a new player, one line each; none when it passes.
//   for (const MapCase& c : AllMaps())
//       for (const std::string& fault : CheckMap(c)) std::cout << fault << "\n";
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace content_check {

struct MapCase {
    bool hell = false;
    int number = 0;
    std::string File() const;  // "Map_07", "Hell_12"
};

// Every campaign map file (1-100), then every Hell map (1-40).
std::vector<MapCase> AllMaps();
// The map named by its file ("Map_13", "Hell_02"); false when it is no shipped map.
bool ParseMap(const std::string& file, MapCase& out);
// Every row of the gun table, by its key.
std::vector<std::string> AllGuns();

// The map as a new player meets it with the gun `gun`, on the three screen shapes:
//   - every counted target in view at the start (a target on the move for at least half of the
//     times looked at): at least half of it and its bullseye inside the safe area and clear of
//     the HUD's labels and buttons, and clear of the combo pop-up;
//   - a bot aiming at each counted target's bullseye wins it within the map's bullets (through
//     the bricks in the way); on a pig level every pig stays in view above the ground and is
//     shot dead.
// The map runs on its own, as the only map of a table of its own row.
std::vector<std::string> CheckMap(const MapCase& map, const std::string& gun = "1001");

// The gun breaks a plain target and a boss within map 1's bullets. Its two maps are written
// into a copy of the game's assets under `scratch`, which then serves the resources.
std::vector<std::string> CheckGun(const std::string& key, const std::filesystem::path& scratch);

}  // namespace content_check
