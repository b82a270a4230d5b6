/*
 * Turns the plain map document into MapNode values that own their text. ReadNodes first tries
 * FileFormReader, a strict single pass over the form the editor writes, and if that gives up it
 * starts again with ParseRoot and builds each node from the parsed JSON. Both routes collect views
 * of the member texts, set the bit masks and finish with SetTexts, which copies the texts into the
 * node. The Member functions then read from a node, with a fallback for what is missing.
 */
#include "gameplay/MapNode.h"

#include "engine/core/JsonParse.h"
#include "gameplay/MapConfigFile.h"

namespace MapConfigFile {
namespace {

// The index of a name here is cast straight to Key, so the order must be that of the enum; the
// assertion below checks the count alone. "unlock" has to stay last, since it has no text slot.
constexpr std::string_view kNames[] = {"name",     "objz",        "movetype", "interval", "delayed", "istarger",
                                       "loadlevel", "shieldlevel", "speed",    "objname",  "linepos", "vec",
                                       "guide",    "one",         "two",      "three",    "unlock"};
static_assert(std::size(kNames) == kTextKeys + 1);

int KeyOf(std::string_view name) {
    for (size_t i = 0; i < std::size(kNames); ++i)
        if (kNames[i] == name) return static_cast<int>(i);
    return -1;
}

// Reads the document in the form the editor writes it. It gives up on anything else (a number,
// null, an escape, a byte past ASCII, nesting past the limit, bad text), and the caller then
// reads it through ParseRoot, whose answer and reason stand.
class FileFormReader : engine::JsonCursor {
public:
    explicit FileFormReader(std::string_view text) : JsonCursor(text) {}

    // Accepts one object whose sole member is "root", with nothing but white space after it. On
    // false `nodes` may hold half-read entries, which ReadNodes throws away.
    bool Root(std::vector<MapNode>& nodes) {
        SkipSpace();
        if (!Take('{')) return false;
        SkipSpace();
        std::string_view key;
        if (!Plain(key) || key != "root") return false;
        SkipSpace();
        if (!Take(':')) return false;
        SkipSpace();
        // The outer brace is depth 1, so this bracket is 2, a node's brace 3, and a boss's
        // "unlock" bracket 4.
        if (!Nodes(nodes, 2)) return false;
        SkipSpace();
        if (!Take('}')) return false;
        SkipSpace();
        return mAt == mEnd;
    }

private:
    // A string of plain ASCII without escapes.
    bool Plain(std::string_view& out) {
        if (!Take('"')) return false;
        const char* start = mAt;
        for (; mAt != mEnd; ++mAt) {
            // char may be signed, in which case a byte such as 0xC3 would be negative and the
            // comparisons below would go wrong.
            const auto c = static_cast<unsigned char>(*mAt);
            if (c == '"') {
                // The view points into the document text; nothing is copied until SetTexts.
                out = std::string_view(start, static_cast<size_t>(mAt - start));
                ++mAt;
                return true;
            }
            if (c == '\\' || c < 0x20 || c >= 0x80) return false;
        }
        return false;
    }

    // An array of nodes whose '[' stands at bracket depth `depth`.
    bool Nodes(std::vector<MapNode>& nodes, int depth) {
        if (depth > kMaxNesting || !Take('[')) return false;
        SkipSpace();
        if (Take(']')) return true;
        do {
            SkipSpace();
            // The reference from emplace_back stays valid during the call because Node adds only
            // to its own `unlock`, never to this vector. After a comma a further '{' is required,
            // so "[{},]" is refused.
            if (!Node(nodes.emplace_back(), depth + 1)) return false;
            SkipSpace();
        } while (Take(','));
        return Take(']');
    }

    bool Node(MapNode& node, int depth) {
        if (depth > kMaxNesting || !Take('{')) return false;
        node.kind = MapNode::Kind::Object;
        std::array<std::string_view, kTextKeys> texts{};
        SkipSpace();
        if (!Take('}')) {
            do {
                SkipSpace();
                std::string_view name;
                if (!Plain(name)) return false;
                SkipSpace();
                if (!Take(':')) return false;
                SkipSpace();
                const int k = KeyOf(name);
                // For an unknown name Key::unlock is a mere placeholder, so each branch has to
                // test `k` before trusting `key`.
                const Key key = k < 0 ? Key::unlock : static_cast<Key>(k);
                if (mAt != mEnd && *mAt == '"') {
                    std::string_view value;
                    if (!Plain(value)) return false;
                    if (k < 0) {
                        // a member the game does not read
                    } else if (key == Key::unlock) {
                        // A string under "unlock" counts as present but holds no nodes, so those
                        // of an earlier duplicate are dropped. It is not marked readable, as Text
                        // has no slot for it.
                        node.unlock.clear();
                        node.contained |= MapNode::Bit(key);
                        node.nonNull |= MapNode::Bit(key);
                    } else {
                        // When a member is repeated, the later value replaces the earlier one.
                        texts[static_cast<size_t>(k)] = value;
                        node.contained |= MapNode::Bit(key);
                        node.nonNull |= MapNode::Bit(key);
                        node.readable |= MapNode::Bit(key);
                    }
                } else if (k >= 0 && key == Key::unlock) {
                    node.unlock.clear();
                    if (!Nodes(node.unlock, depth + 1)) return false;
                    node.contained |= MapNode::Bit(key);
                    node.nonNull |= MapNode::Bit(key);
                } else {
                    return false;
                }
                SkipSpace();
            } while (Take(','));
            if (!Take('}')) return false;
        }
        node.SetTexts(texts);
        return true;
    }
};

}  // namespace

MapNode::MapNode(const nlohmann::ordered_json& node) {
    // Null and non-object values leave all masks at zero, so every Member call on such a node
    // returns its fallback.
    if (node.is_null()) return;
    if (!node.is_object()) {
        kind = Kind::Other;
        return;
    }
    kind = Kind::Object;
    // `texts` holds views only, so the dumped numbers need an owner that lives until SetTexts has
    // copied them.
    std::array<std::string, kTextKeys> numbers;  // the text of a JSON number
    std::array<std::string_view, kTextKeys> texts{};
    for (size_t i = 0; i < std::size(kNames); ++i) {
        auto it = node.find(kNames[i]);
        if (it == node.end()) continue;
        const Key key = static_cast<Key>(i);
        // The masks are set in steps: null is contained only, a boolean is also nonNull, and a
        // string or number is readable as well.
        contained |= Bit(key);
        if (it->is_null()) continue;
        nonNull |= Bit(key);
        if (key == Key::unlock) {
            if (it->is_array())
                for (const auto& piece : *it) unlock.emplace_back(piece);
        } else if (it->is_string()) {
            texts[i] = it->get_ref<const std::string&>();
            readable |= Bit(key);
        } else if (it->is_number()) {
            numbers[i] = it->dump();
            texts[i] = numbers[i];
            readable |= Bit(key);
        }
    }
    SetTexts(texts);
}

// `readable` must be complete before this call, since it decides which texts are kept. The first
// pass adds up the sizes so that one reservation is enough.
void MapNode::SetTexts(const std::array<std::string_view, kTextKeys>& texts) {
    size_t total = 0;
    for (size_t i = 0; i < texts.size(); ++i)
        if ((readable & Bit(static_cast<Key>(i))) != 0) total += texts[i].size();
    mChars.clear();
    mChars.reserve(total);
    for (size_t i = 0; i < texts.size(); ++i) {
        if ((readable & Bit(static_cast<Key>(i))) != 0) mChars.append(texts[i]);
        // An absent member repeats the previous end, which keeps the next start right. With name
        // "Edit_Boss", objz "10", no movetype and interval "2", the ends are 9, 11, 11, 12, so
        // interval is the one character from 11.
        mEnd[i] = static_cast<uint32_t>(mChars.size());
    }
}

std::string MemberText(const MapNode& node, Key key, const std::string& fallback) {
    const auto text = node.Text(key);
    return text ? std::string(*text) : fallback;
}

int MemberInt(const MapNode& node, Key key, int fallback) {
    int v;
    const auto text = node.Text(key);
    // `text` is tested first, so an empty optional is never dereferenced, and `v` is used only
    // after a successful parse.
    return text && TryParseInteger(*text, v) ? v : fallback;
}

float MemberFloat(const MapNode& node, Key key, float fallback) {
    float v;
    const auto text = node.Text(key);
    return text && TryParseDecimal(*text, v) ? v : fallback;
}

bool ReadNodes(std::string_view plain, const std::string& origin, std::vector<MapNode>& nodes) {
    nodes.clear();
    if (FileFormReader(plain).Root(nodes)) return true;
    // Drops whatever the fast pass had read before it gave up; when ParseRoot fails too, the
    // caller is left with an empty vector.
    nodes.clear();
    auto root = ParseRoot(plain, origin);
    if (!root) return false;
    nodes.reserve(root->size());
    for (const auto& node : *root) nodes.emplace_back(node);
    return true;
}

}  // namespace MapConfigFile
