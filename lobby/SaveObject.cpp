/*
 * Turns the board's three lists into JSON text and back. Writing appends straight to the caller's
 * string, while reading goes through a JSON parser and judges each record separately, so a damaged
 * record costs only itself. The names passed in WriteJson and Parse must stay the same, or saved
 * records will be skipped on loading.
 */
#include "lobby/SaveObject.h"

#include <charconv>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/JsonParse.h"

namespace {

using Json = nlohmann::ordered_json;

// A whole number that fits an int.
bool ReadInt(const Json& record, const char* name, int& out) {
    auto it = record.find(name);
    // A missing name, a text such as "3" or a fraction such as 3.0 is refused, and out keeps its
    // value.
    if (it == record.end() || !it->is_number_integer()) return false;
    const auto v = it->get<long long>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(v);
    return true;
}

// The two member pointers say which fields to fill, so one body serves guns, boxes and caches.
template <typename Record>
void ReadRecords(const Json& doc, const char* list, std::vector<Record>& out, int Record::*a, const char* aName,
                 int Record::*b, const char* bName, int& skipped) {
    auto it = doc.find(list);
    // A missing list counts as empty and adds nothing to skipped.
    if (it == doc.end() || !it->is_array()) return;
    for (const Json& e : *it) {
        Record r;
        // Both fields must be read before the record is kept; a half-read one is dropped with r.
        if (e.is_object() && ReadInt(e, aName, r.*a) && ReadInt(e, bName, r.*b)) out.push_back(r);
        else ++skipped;
    }
}

// Appends [{"a":1,"b":2},...] by hand, so a save reuses the text's room.
template <typename Record>
void AppendRecords(std::string& out, const std::vector<Record>& list, int Record::*a, const char* aName, int Record::*b,
                   const char* bName) {
    auto number = [&out](int v) {
        // The longest int, -2147483648, takes 11 characters, so the conversion always fits and its
        // error code needs no test.
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
        out.append(digits, end);
    };
    out += '[';
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) out += ',';
        out.append("{\"").append(aName).append("\":");
        number(list[i].*a);
        out.append(",\"").append(bName).append("\":");
        number(list[i].*b);
        out += '}';
    }
    out += ']';
}
}  // namespace

void SaveObject::WriteJson(std::string& out) const {
    out.clear();
    out += "{\"listPlanes\":";
    AppendRecords(out, listPlanes, &PlaneObject::level, "level", &PlaneObject::parkingIndex, "parkingIndex");
    out += ",\"listBoxes\":";
    AppendRecords(out, listBoxes, &BoxObject::level, "level", &BoxObject::parkingIndex, "parkingIndex");
    out += ",\"listCaches\":";
    AppendRecords(out, listCaches, &CacheObject::level, "level", &CacheObject::type, "type");
    out += '}';
}

std::string SaveObject::ToJson() const {
    std::string out;
    WriteJson(out);
    return out;
}

std::optional<SaveObject> SaveObject::Parse(std::string_view text, int* skipped, std::string* why) {
    std::string reason;
    const std::optional<Json> doc = engine::ParseOrderedJson(text, reason);
    // Text such as [1,2] parses well but has no named lists, so it gets a reason of its own.
    if (doc && !doc->is_object()) reason = "not a JSON object";
    if (!doc || !doc->is_object()) {
        if (why) *why = reason;
        return std::nullopt;
    }
    SaveObject save;
    int bad = 0;
    ReadRecords(*doc, "listPlanes", save.listPlanes, &PlaneObject::level, "level", &PlaneObject::parkingIndex,
                "parkingIndex", bad);
    ReadRecords(*doc, "listBoxes", save.listBoxes, &BoxObject::level, "level", &BoxObject::parkingIndex, "parkingIndex",
                bad);
    ReadRecords(*doc, "listCaches", save.listCaches, &CacheObject::level, "level", &CacheObject::type, "type", bad);
    // One total for the three lists. The save is returned even when records were skipped, so a
    // caller who cares must look at this number.
    if (skipped) *skipped = bad;
    return save;
}
