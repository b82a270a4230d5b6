// A node of a map config file as the game reads it: each member's text kept in a slot of its
// own, without a JSON value per member. A map build reads its document straight into nodes:
//   std::vector<MapConfigFile::MapNode> nodes;
//   if (MapConfigFile::ReadNodes(plain, path, nodes))
//       for (auto& node : nodes) { float z = MapConfigFile::MemberFloat(node, Key::objz, 10); ... }
// The member rules are those of MemberText on a parsed document: a value is a JSON string or the
// text of a JSON number; anything else counts as missing.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace MapConfigFile {

// The members the game reads; `unlock` holds nodes, the others text.
enum class Key : uint8_t { name, objz, movetype, interval, delayed, istarger, loadlevel, shieldlevel, speed,
                           objname, linepos, vec, guide, one, two, three, unlock };
inline constexpr int kTextKeys = static_cast<int>(Key::unlock);

struct MapNode {
    enum class Kind : uint8_t { Null, Object, Other };

    MapNode() = default;
    // A node of a parsed document (implicit, so a parsed line can be handed to a level object).
    MapNode(const nlohmann::ordered_json& node);  // NOLINT(google-explicit-constructor)

    Kind kind = Kind::Null;
    uint32_t contained = 0;  // members there, null or not
    uint32_t nonNull = 0;    // members there and not null
    uint32_t readable = 0;   // members holding a string or a number
    std::vector<MapNode> unlock;  // "unlock" when it is an array

    static constexpr uint32_t Bit(Key k) { return uint32_t{1} << static_cast<int>(k); }
    bool Contains(Key k) const { return (contained & Bit(k)) != 0; }
    bool NonNull(Key k) const { return (nonNull & Bit(k)) != 0; }
    // The member's text; none when it is missing or neither a string nor a number.
    std::optional<std::string_view> Text(Key k) const {
        if ((readable & Bit(k)) == 0) return std::nullopt;
        const auto i = static_cast<size_t>(k);
        const uint32_t start = i == 0 ? 0 : mEnd[i - 1];
        return std::string_view(mChars).substr(start, mEnd[i] - start);
    }
    // Keeps the texts of the members in `readable` (one block: a line costs one heap call at most).
    void SetTexts(const std::array<std::string_view, kTextKeys>& texts);

private:
    // The texts in member order; a member's text ends at its mEnd and starts at the one before's.
    // Kept small: a level object carries its line.
    std::string mChars;
    std::array<uint32_t, kTextKeys> mEnd{};
};

std::string MemberText(const MapNode& node, Key key, const std::string& fallback);
int MemberInt(const MapNode& node, Key key, int fallback);
float MemberFloat(const MapNode& node, Key key, float fallback);

// The "root" array of plain document `plain` as nodes, into `nodes` (the vector's room kept from
// one map to the next); false, with the reason logged with `origin`, where ParseRoot gives nothing.
// The file's own form (string members, a boss's "unlock" nodes, plain ASCII) is read here in one
// pass; anything else goes through ParseRoot, with the same result.
bool ReadNodes(std::string_view plain, const std::string& origin, std::vector<MapNode>& nodes);

}  // namespace MapConfigFile
