#include "engine/core/JsonParse.h"

namespace engine {

bool JsonNestsDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

namespace {

template <typename J>
std::optional<J> Parse(std::string_view text, std::string& why, int maxDepth) {
    why.clear();
    if (JsonNestsDeeperThan(text, maxDepth)) {
        why = "nested deeper than " + std::to_string(maxDepth) + " levels";
        return std::nullopt;
    }
    try {
        return J::parse(text.begin(), text.end());
    } catch (const std::exception& ex) {
        why = std::string("not JSON: ") + ex.what();
        return std::nullopt;
    }
}

}  // namespace

std::optional<nlohmann::json> ParseJson(std::string_view text, std::string& why, int maxDepth) {
    return Parse<nlohmann::json>(text, why, maxDepth);
}

std::optional<nlohmann::ordered_json> ParseOrderedJson(std::string_view text, std::string& why, int maxDepth) {
    return Parse<nlohmann::ordered_json>(text, why, maxDepth);
}

}  // namespace engine
