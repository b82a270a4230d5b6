// The map config file: one map's object layout, shared by the game's loader and the editor.
// The file is Base64 text (with a byte-order mark) of the DES-encrypted plain document
// {"root":[guide node, length node, object nodes...]}; every member value is a string
// except a boss's "unlock" array. Members stand in a fixed order and every node carries all.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace MapConfigFile {

// The kinds a node's "name" can hold.
inline constexpr const char* kGuide = "Edit_Guide";
inline constexpr const char* kLength = "Edit_Length";
inline constexpr const char* kTarget = "Edit_Target";
inline constexpr const char* kBoss = "Edit_Boss";
inline constexpr const char* kGoldTarget = "Edit_GoldTarget";
inline constexpr const char* kObstacle = "Edit_Obstacle";
inline constexpr const char* kPitfall = "Edit_Pitfall";
inline constexpr const char* kUnlock = "Edit_Unlock";

// One placed object (a map line), with a new object's values as defaults.
struct MapLine {
    std::string name = kTarget;
    float objz = 10;
    int movetype = 0;
    float interval = -1;
    float delayed = -1;
    int istarger = -1;
    int loadlevel = 0;
    int shieldlevel = -1;
    float speed = 0;
    std::string objname;
    std::vector<MapLine> unlock;  // written for bosses only
    engine::Vector2 linepos;
    std::vector<engine::Vector3> vec{{-1, 0, 1}, {1, 0, 1}};  // x, y, stop time
};

struct MapDocument {
    bool guide = false;  // a golden-pig level
    float one = 0;       // pig count
    float two = 0;       // pig health
    float three = 0;     // kept by the editor only
    std::vector<MapLine> objects;
};

// Number texts: integers plainly; decimals with at most 7 significant digits, no trailing
// zeros, exponent form ("1E-05", "1.234568E+07") below 1e-4 and from 1e7. Invariant format.
std::string FormatInteger(int value);
std::string FormatDecimal(float value);
// Whole numbers with an optional sign ("2.5" and "12abc" fail).
bool TryParseInteger(std::string_view text, int& out);
// Integers, decimals and the exponent form.
bool TryParseDecimal(std::string_view text, float& out);

// "x|y" -> the model's position; false unless both parts parse.
bool ParseLinePos(std::string_view text, engine::Vector2& out);
// "x|y|t|x|y|t|" -> track points; a triple is taken only when all three parts exist and parse.
std::vector<engine::Vector3> ParseTrack(std::string_view text);
std::string FormatLinePos(engine::Vector2 p);
std::string FormatTrack(const std::vector<engine::Vector3>& points);

// A node with its members in the file's order, and its text without the braces.
nlohmann::ordered_json LineNode(const MapLine& line);
std::string LineBody(const MapLine& line);
// The whole plain document, one line, no white space outside values.
std::string ToPlainJson(const MapDocument& doc);
// Writes the map config file of `doc` at `target` through a temporary file beside it, so a
// failure never leaves half a file; false with the reason in `error`.
bool WriteFile(const std::filesystem::path& target, const MapDocument& doc, std::string& error);

// Plain document -> file text (byte-order mark + Base64 of the DES cipher), and back.
// Decrypt gives "" for anything that does not decode or decrypt.
std::string EncryptText(const std::string& plain);
std::string DecryptText(std::string_view fileText);
// The same into `plain`, which keeps its room from one map to the next; false (and "") as above.
bool DecryptText(std::string_view fileText, std::string& plain);

// The "root" array of a plain document, in member order; nothing when it does not parse,
// nests deeper than kMaxNesting or has no "root" array (the reason is logged with `origin`).
inline constexpr int kMaxNesting = 32;
std::optional<nlohmann::ordered_json> ParseRoot(std::string_view plain, const std::string& origin);

// A member read as text, int or float with a fallback for missing, null or unparsable values.
// A value is a JSON string or the text of a JSON number; anything else counts as missing.
std::string MemberText(const nlohmann::ordered_json& node, const char* key, const std::string& fallback);
int MemberInt(const nlohmann::ordered_json& node, const char* key, int fallback);
float MemberFloat(const nlohmann::ordered_json& node, const char* key, float fallback);

// Reads a whole document back (the editor's reader: missing values take the new-object values).
MapDocument ReadDocument(const nlohmann::ordered_json& root);

// A readable map source (the form kept in the repository, see tools/mapc.cpp) -> document.
// Unknown kinds and malformed members are reported in `errors`.
MapDocument FromSource(const nlohmann::json& source, std::vector<std::string>& errors);

// True for a model or map name that can stand in a resource path: no separators, no "..".
bool IsPlainName(std::string_view name);

// The level editor's output folder as its map lists store it; map files go to FOLDER/MapConfig/.
inline constexpr const char* kEditorFolderKey = "Edit_MapConfigPath";

// The text of map file `name`: the one saved in `savedFolder` (a folder ending in "/", skipped
// when empty) when there is one, otherwise the game's resource `shippedFolder` + `name`. `from`
// gets the place it was read from; none when neither can be read. A saved file that is there but
// cannot be read (a folder in its place, a read error) gives none, with `from` naming it and the
// reason in `error` (logged when `error` is null): the shipped map does not stand in for it.
std::optional<std::string> LoadMapText(const std::string& savedFolder, const std::string& shippedFolder,
                                       const std::string& name, std::string* from, std::string* error = nullptr);
// The same into `text`, which keeps its room from one map to the next; false when neither reads.
bool LoadMapText(const std::string& savedFolder, const std::string& shippedFolder, const std::string& name,
                 std::string& text, std::string* from, std::string* error = nullptr);

}  // namespace MapConfigFile
