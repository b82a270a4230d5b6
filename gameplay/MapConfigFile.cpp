/*
 * Moves a map's object layout between the encrypted file text, the plain JSON document and the
 * MapDocument struct. Writing goes from ToPlainJson, which builds the nodes through LineNode, to
 * EncryptText and then to disk in WriteFile. Reading takes LoadMapText, DecryptText, ParseRoot and
 * ReadDocument in that order, with the caller carrying each result to the next step. FromSource is
 * a second way in, from hand-written JSON, and collects its complaints in a list. The functions
 * keep no state between calls.
 */
#include "gameplay/MapConfigFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/core/FileWrite.h"
#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "framework/EncryptHelper.h"
#include "framework/ResourceManager.h"

namespace MapConfigFile {
using engine::Vector2;
using engine::Vector3;

std::string FormatInteger(int value) { return std::to_string(value); }

std::string FormatDecimal(float value) {
    // JSON numbers and TryParseDecimal have no form for infinity or NaN, so both are stored as
    // zero.
    if (!std::isfinite(value)) return "0";
    if (value == 0.0f) return "0";  // -0 too
    char buf[64];
    // Precision 7 in the general format drops trailing zeros and picks the exponent form by size:
    // 2.50 gives "2.5", 12345678 gives "1.234568e+07". No terminator is written, so the length has
    // to come from res.ptr.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 7);
    std::string s(buf, res.ptr);
    // to_chars writes "1e-05"; the file writes "1E-05".
    for (char& c : s)
        if (c == 'e') c = 'E';
    return s;
}

// `out` is written only on success, so a caller's value survives a failed parse. A number too
// large for int fails like any other bad text.
bool TryParseInteger(std::string_view t, int& out) {
    if (t.empty()) return false;
    // from_chars refuses a leading '+', so one is taken off here. The second test keeps "+-5" from
    // passing as -5.
    if (t.front() == '+') {
        t.remove_prefix(1);
        if (t.empty() || t.front() == '-') return false;
    }
    const char* b = t.data();
    const char* e = b + t.size();
    int v = 0;
    auto r = std::from_chars(b, e, v);
    // from_chars stops quietly at the first character it can't use: "12abc" yields 12 with r.ptr
    // at 'a'. Only a stop at the very end means the whole text was a number.
    if (r.ec != std::errc() || r.ptr != e) return false;
    out = v;
    return true;
}

bool TryParseDecimal(std::string_view t, float& out) {
    // Leading and trailing blanks are allowed, as the usual number parsers allow them.
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty()) return false;
    float v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    // from_chars also accepts "inf" and "nan", hence the finite test beside the checks for range
    // and leftover characters.
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// The text up to the next `sep` (all of it when there is none); `text` moves past the field and
// its separator. Fields are read in place: a map's lines are parsed with no heap call.
static std::string_view TakeField(std::string_view& text, char sep) {
    const size_t at = text.find(sep);
    const std::string_view field = text.substr(0, at);
    // With no separator left, everything is removed; npos + 1 would wrap to 0 and leave the text
    // as it was, so the next call would return the same field again.
    text.remove_prefix(at == std::string_view::npos ? text.size() : at + 1);
    return field;
}

bool ParseLinePos(std::string_view text, Vector2& out) {
    if (text.find('|') == std::string_view::npos) return false;
    // The two declarators are evaluated left to right, which is what makes the first field x; as
    // arguments of one call their order would be open. A third field, as in "1|2|3", is ignored.
    const std::string_view xs = TakeField(text, '|'), ys = TakeField(text, '|');
    float x, y;
    if (!TryParseDecimal(xs, x) || !TryParseDecimal(ys, y)) return false;
    out = {x, y};
    return true;
}

std::vector<Vector3> ParseTrack(std::string_view text) {
    std::vector<Vector3> points;
    if (text.empty()) return points;
    // FormatTrack ends every point with a bar, so the last field is normally empty.
    // "-1|0|1|1|0|1|" has 6 bars and 7 fields: the loop runs for i = 0 and 3, stops at 6 because 8
    // < 7 is false, and 7 / 3 reserves exactly the 2 points.
    const size_t fields = static_cast<size_t>(std::count(text.begin(), text.end(), '|')) + 1;
    points.reserve(fields / 3);
    for (size_t i = 0; i + 2 < fields; i += 3) {
        const std::string_view xs = TakeField(text, '|'), ys = TakeField(text, '|'), ts = TakeField(text, '|');
        float x, y, t;
        // A bad number ends the track: the points before it are kept and the ones after it are
        // dropped, even if they would parse.
        if (!TryParseDecimal(xs, x) || !TryParseDecimal(ys, y) || !TryParseDecimal(ts, t)) break;
        points.push_back({x, y, t});
    }
    return points;
}

std::string FormatLinePos(Vector2 p) { return FormatDecimal(p.x) + "|" + FormatDecimal(p.y); }

std::string FormatTrack(const std::vector<Vector3>& points) {
    std::string s;
    for (const auto& p : points) s += FormatDecimal(p.x) + "|" + FormatDecimal(p.y) + "|" + FormatDecimal(p.z) + "|";
    return s;
}

// One line, no white space outside values, text that is not UTF-8 written with U+FFFD.
static std::string Dump(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// ordered_json keeps members in the order they are first assigned, so the order of these
// statements is the order in the file. Moving one changes the written text.
nlohmann::ordered_json LineNode(const MapLine& l) {
    nlohmann::ordered_json n;
    n["name"] = l.name;
    n["objz"] = FormatDecimal(l.objz);
    n["movetype"] = FormatInteger(l.movetype);
    n["interval"] = FormatDecimal(l.interval);
    n["delayed"] = FormatDecimal(l.delayed);
    n["istarger"] = FormatInteger(l.istarger);
    n["loadlevel"] = FormatInteger(l.loadlevel);
    n["shieldlevel"] = FormatInteger(l.shieldlevel);
    n["speed"] = FormatDecimal(l.speed);
    n["objname"] = l.objname;
    if (l.name == kBoss) {
        // ordered_json stores its members in a vector, so adding another member to `n` can move
        // this array. `pieces` must not be used once "linepos" is assigned below.
        auto& pieces = n["unlock"] = nlohmann::ordered_json::array();
        // Each piece is copied because its name is overwritten for the output while the caller's
        // line stays untouched. Named kUnlock, it can't enter this branch again, so pieces go one
        // level deep.
        for (MapLine piece : l.unlock) {
            piece.name = kUnlock;
            piece.unlock.clear();
            pieces.push_back(LineNode(piece));
        }
    }
    n["linepos"] = FormatLinePos(l.linepos);
    n["vec"] = FormatTrack(l.vec);
    return n;
}

std::string LineBody(const MapLine& l) {
    std::string s = Dump(LineNode(l));
    // LineNode always yields an object with members, so the first and last characters are its
    // braces.
    return s.substr(1, s.size() - 2);
}

std::string ToPlainJson(const MapDocument& doc) {
    nlohmann::ordered_json root = nlohmann::ordered_json::array();
    // Guide and length nodes are written from the document's own fields and come before the
    // objects.
    root.push_back({{"name", kGuide}, {"guide", doc.guide ? "1" : "0"}});
    root.push_back({{"name", kLength},
                    {"one", FormatDecimal(doc.one)},
                    {"two", FormatDecimal(doc.two)},
                    {"three", FormatDecimal(doc.three)}});
    // An object under one of these names is left out. A second guide node made by LineNode would
    // have no "guide" member, and ReadDocument, where the last one wins, would then reset the flag
    // to false; a second length node would zero the three numbers the same way.
    for (const auto& l : doc.objects)
        if (l.name != kUnlock && l.name != kGuide && l.name != kLength) root.push_back(LineNode(l));
    return Dump({{"root", std::move(root)}});
}

// The whole text is built in memory before the target is touched.
bool WriteFile(const std::filesystem::path& target, const MapDocument& doc, std::string& error) {
    return engine::FileWrite::Replace(target, EncryptText(ToPlainJson(doc)), error);
}

static constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string EncryptText(const std::string& plain) { return std::string(kBom) + EncryptHelper::DESEncrypt(plain, ""); }

// The success flag is dropped here; a caller sees failure as an empty string, which ParseRoot
// reports as nothing to read.
std::string DecryptText(std::string_view text) {
    std::string plain;
    DecryptText(text, plain);
    return plain;
}

bool DecryptText(std::string_view text, std::string& plain) {
    // The mark is optional on reading. A text shorter than three bytes just gives a shorter
    // substr, which doesn't match.
    if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
    return EncryptHelper::DESDecryptInto(text, plain);
}

std::optional<nlohmann::ordered_json> ParseRoot(std::string_view plain, const std::string& origin) {
    if (plain.empty()) {
        engine::Log::Warning(engine::Str("Map config ", origin, ": nothing to read (it does not decrypt)"));
        return std::nullopt;
    }
    std::string why;
    auto doc = engine::ParseOrderedJson(plain, why, kMaxNesting);
    if (!doc) {
        engine::Log::Warning(engine::Str("Map config ", origin, ": ", why, "; not read"));
        return std::nullopt;
    }
    // On a value that is not an object, find returns end(), so a document whose top level is an
    // array ends in this same warning.
    auto it = doc->find("root");
    if (it == doc->end() || !it->is_array()) {
        engine::Log::Warning(engine::Str("Map config ", origin, ": no \"root\" array"));
        return std::nullopt;
    }
    // `it` points into `doc`, which dies on return, so the array is moved out instead of copied.
    return std::move(*it);
}

std::string MemberText(const nlohmann::ordered_json& node, const char* key, const std::string& fallback) {
    if (!node.is_object()) return fallback;
    auto it = node.find(key);
    if (it == node.end() || it->is_null()) return fallback;
    if (it->is_string()) return it->get<std::string>();
    // The number's JSON text is handed on, so MemberInt takes 1 but falls back on 1.0, whose text
    // "1.0" is no whole number.
    if (it->is_number()) return it->dump();
    return fallback;
}

int MemberInt(const nlohmann::ordered_json& node, const char* key, int fallback) {
    int v;
    // An absent member arrives as "", which TryParseInteger rejects, so missing and malformed
    // values reach the fallback by one path.
    std::string t = MemberText(node, key, "");
    return TryParseInteger(t, v) ? v : fallback;
}

float MemberFloat(const nlohmann::ordered_json& node, const char* key, float fallback) {
    float v;
    std::string t = MemberText(node, key, "");
    return TryParseDecimal(t, v) ? v : fallback;
}

// `n` must be an object: ReadDocument has already matched its name, and the loop over pieces
// checks each one. The kTarget fallback for the name therefore matters for pieces only.
static MapLine ReadLine(const nlohmann::ordered_json& n) {
    MapLine l;
    l.name = MemberText(n, "name", kTarget);
    l.objz = MemberFloat(n, "objz", 10);
    l.movetype = MemberInt(n, "movetype", 0);
    l.interval = MemberFloat(n, "interval", 0);
    l.delayed = MemberFloat(n, "delayed", 0);
    l.istarger = MemberInt(n, "istarger", -1);
    l.loadlevel = MemberInt(n, "loadlevel", 0);
    l.shieldlevel = MemberInt(n, "shieldlevel", -1);
    l.speed = MemberFloat(n, "speed", 0);
    l.objname = MemberText(n, "objname", "");
    if (!ParseLinePos(MemberText(n, "linepos", ""), l.linepos)) l.linepos = {};
    l.vec = ParseTrack(MemberText(n, "vec", ""));
    // Pieces are read whatever the line's name is, though LineNode writes them back only for a
    // boss.
    if (auto it = n.find("unlock"); it != n.end() && it->is_array())
        for (const auto& piece : *it)
            if (piece.is_object()) l.unlock.push_back(ReadLine(piece));
    return l;
}

MapDocument ReadDocument(const nlohmann::ordered_json& root) {
    MapDocument doc;
    if (!root.is_array()) return doc;
    for (const auto& n : root) {
        // An entry that is no object, or has no name, gives "" here and matches no branch, so it
        // is skipped, as is a kUnlock node outside a boss.
        std::string name = MemberText(n, "name", "");
        if (name == kGuide) {
            doc.guide = MemberInt(n, "guide", 0) == 1;
        } else if (name == kLength) {
            doc.one = MemberFloat(n, "one", 0);
            doc.two = MemberFloat(n, "two", 0);
            doc.three = MemberFloat(n, "three", 0);
        } else if (name == kTarget || name == kBoss || name == kGoldTarget || name == kObstacle || name == kPitfall) {
            doc.objects.push_back(ReadLine(n));
        }
    }
    return doc;
}

// Problems that can be described go into `errors` and reading continues. A member of the wrong
// JSON type makes value() or get() throw instead, which FromSource catches.
static MapLine LineFromSource(const nlohmann::json& o, const std::string& where, std::vector<std::string>& errors) {
    MapLine l;
    std::string kind = o.value("kind", std::string("Target"));
    // With "Edit_" in front, these must spell the name constants in the header.
    static const char* kinds[] = {"Target", "Boss", "GoldTarget", "Obstacle", "Pitfall", "Unlock"};
    bool known = false;
    for (const char* k : kinds) known = known || kind == k;
    if (!known) errors.push_back(where + ": unknown kind '" + kind + "'");
    l.name = "Edit_" + kind;
    l.objz = o.value("objz", l.objz);
    l.movetype = o.value("movetype", l.movetype);
    l.interval = o.value("interval", l.interval);
    l.delayed = o.value("delayed", l.delayed);
    // "target": true gives 1 and hides any "istarger"; otherwise "istarger" counts, and without it
    // the default -1 stays.
    l.istarger = o.value("target", false) ? 1 : o.value("istarger", l.istarger);
    l.loadlevel = o.value("loadlevel", l.loadlevel);
    l.shieldlevel = o.value("shieldlevel", l.shieldlevel);
    l.speed = o.value("speed", l.speed);
    l.objname = o.value("objname", l.objname);
    // An absent objname is empty, which IsPlainName refuses, so it is reported too.
    if (!IsPlainName(l.objname)) errors.push_back(where + ": objname '" + l.objname + "' is not a plain name");
    if (auto it = o.find("linepos"); it != o.end()) {
        if (it->is_array() && it->size() == 2) l.linepos = {(*it)[0].get<float>(), (*it)[1].get<float>()};
        else errors.push_back(where + ": linepos must be [x, y]");
    }
    if (auto it = o.find("track"); it != o.end()) {
        // MapLine starts with two default points, which must go before the listed ones are added.
        l.vec.clear();
        for (const auto& p : *it) {
            if (p.is_array() && p.size() == 3) l.vec.push_back({p[0].get<float>(), p[1].get<float>(), p[2].get<float>()});
            else errors.push_back(where + ": a track point must be [x, y, stop time]");
        }
    } else {
        // Without a track the object gets a stop one unit to either side of its position: linepos
        // [3, 2] gives (2, 2) and (4, 2), each with stop time 1.
        l.vec = {{l.linepos.x - 1, l.linepos.y, 1}, {l.linepos.x + 1, l.linepos.y, 1}};
    }
    if (auto it = o.find("unlock"); it != o.end() && it->is_array()) {
        int i = 0;
        for (const auto& piece : *it) {
            // `where` grows with the nesting, as in "object 2 unlock 0", counting from zero. The
            // piece's own kind is still checked, then replaced by kUnlock.
            MapLine u = LineFromSource(piece, where + " unlock " + std::to_string(i++), errors);
            u.name = kUnlock;
            l.unlock.push_back(u);
        }
    }
    return l;
}

MapDocument FromSource(const nlohmann::json& src, std::vector<std::string>& errors) {
    MapDocument doc;
    if (!src.is_object()) {
        errors.push_back("a map source must be a JSON object");
        return doc;
    }
    try {
        doc.guide = src.value("pigLevel", false);
        doc.one = src.value("pigs", 0.0f);
        doc.two = src.value("pigHealth", 0.0f);
        doc.three = src.value("three", 0.0f);
        int i = 0;
        for (const auto& o : src.value("objects", nlohmann::json::array()))
            doc.objects.push_back(LineFromSource(o, "object " + std::to_string(i++), errors));
    } catch (const std::exception& ex) {
        // An exception ends the reading, so the returned document holds just the objects finished
        // before it. Callers need to look at `errors` before using the result.
        errors.push_back(std::string("bad value: ") + ex.what());
    }
    return doc;
}

bool IsPlainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // Two dots are refused anywhere, so "a..b" fails while "boss.v2" passes.
    if (name.find("..") != std::string_view::npos) return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
    return true;
}

std::optional<std::string> LoadMapText(const std::string& savedFolder, const std::string& shippedFolder,
                                       const std::string& name, std::string* from, std::string* error) {
    std::string text;
    if (!LoadMapText(savedFolder, shippedFolder, name, text, from, error)) return std::nullopt;
    return text;
}

bool LoadMapText(const std::string& savedFolder, const std::string& shippedFolder, const std::string& name,
                 std::string& text, std::string* from, std::string* error) {
    // Clearing first lets a caller tell the two failures apart: false with an empty `error` means
    // no map was found, false with a reason means the saved one could not be read.
    if (error) error->clear();
    if (!savedFolder.empty()) {
        std::string why;
        // No text and an empty `why` is taken as "no such file", and only then does the search go
        // on to the shipped map.
        if (std::optional<std::string> saved = ResourceManager::LoadFile(savedFolder, name, &why)) {
            if (from) *from = savedFolder + name + ".json";
            text = std::move(*saved);
            return true;
        }
        if (!why.empty()) {
            // A saved map is there but cannot be read: neither it nor the shipped one is played.
            if (from) *from = savedFolder + name + ".json";
            if (error) *error = why;
            else engine::Log::Error(engine::Str("Map file ", savedFolder, name, ".json cannot be read: ", why));
            text.clear();
            return false;
        }
    }
    const std::string path = shippedFolder + name;
    const bool read = engine::Resources::LoadTextInto(path, text);
    // `from` is left as the caller had it when neither place gives a text.
    if (read && from) *from = path;
    return read;
}

}  // namespace MapConfigFile
