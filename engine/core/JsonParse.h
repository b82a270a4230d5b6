// The one reader of JSON that comes from outside the code: the settings store's values, asset
// files (templates, scenes, remote settings), downloads and the native bridge's answers.
// Text nested deeper than the limit is refused before it is parsed: copying, comparing and
// walking a parsed value recurse once per level, so a hostile document would run the stack out.
//   auto doc = engine::ParseJson(text, why);   // none: `why` says what was wrong
#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Deeper than the game's own documents ever nest (templates hold a tree of objects).
inline constexpr int kJsonMaxDepth = 256;

// Where a hand-written reader of JSON text stands: white space stepped over, a character taken.
class JsonCursor {
protected:
    explicit JsonCursor(std::string_view text) : mAt(text.data()), mEnd(text.data() + text.size()) {}

    void SkipSpace() {
        while (mAt != mEnd && (*mAt == ' ' || *mAt == '\n' || *mAt == '\r' || *mAt == '\t')) ++mAt;
    }
    // Steps over `c` when it comes next.
    bool Take(char c) {
        if (mAt == mEnd || *mAt != c) return false;
        ++mAt;
        return true;
    }

    const char* mAt;
    const char* mEnd;
};

// Brackets open at once, outside strings.
bool JsonNestsDeeperThan(std::string_view text, int limit);

// The parsed document, or none with the reason ("nested deeper than N levels", "not JSON: ...").
std::optional<nlohmann::json> ParseJson(std::string_view text, std::string& why, int maxDepth = kJsonMaxDepth);
std::optional<nlohmann::ordered_json> ParseOrderedJson(std::string_view text, std::string& why,
                                                       int maxDepth = kJsonMaxDepth);

}  // namespace engine
