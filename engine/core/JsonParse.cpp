/*
 * Parses JSON text in two stages. QuickReader goes through the text once by recursive descent,
 * building the value in place as it moves mAt forward, and returns false at the first thing it
 * does not take. Parse then drops the partial value, checks the nesting and runs nlohmann's
 * parser, which gives the final answer or the reason for refusing. A text QuickReader accepts
 * never reaches that second stage, so both must agree on every value it takes. ParseJson and
 * ParseOrderedJson differ only in the type built.
 */
#include "engine/core/JsonParse.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {

// Counts brackets without checking that they match; those inside strings do not count. "[[1]]"
// goes deeper than 1 but not than 2, while "["[["]" has a depth of 1. It stops at the first
// bracket past the limit.
bool JsonNestsDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is passed over whatever it is, so \" does not end
            // the string and the second of two backslashes does not escape what follows.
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

// Reads a well-formed document straight into the value nlohmann's own parser would build: the
// same types (a number without a sign is unsigned), the last of two equal keys kept. It gives up
// on anything else (bad text, a number out of range, nesting past the limit), and the caller
// then asks nlohmann's parser, whose answer and reason stand.
template <typename J>
class QuickReader : JsonCursor {
public:
    QuickReader(std::string_view text, int maxDepth) : JsonCursor(text), mMaxDepth(maxDepth) {}

    // The value must be the whole text, with only space around it: "1 2" is refused. After a
    // false, `out` may hold a half-built value.
    bool Read(J& out) {
        SkipSpace();
        if (!Value(out, 0)) return false;
        SkipSpace();
        return mAt == mEnd;
    }

private:
    // Looks only at the word's own length: "truex" passes here and is refused by the caller, which
    // finds the x where a comma, a bracket or the end should be.
    bool Literal(std::string_view word, J value, J& out) {
        if (static_cast<size_t>(mEnd - mAt) < word.size() || std::string_view(mAt, word.size()) != word) return false;
        mAt += word.size();
        out = std::move(value);
        return true;
    }

    // `depth` is the number of arrays and objects already open around this value; plain values add
    // nothing to it.
    bool Value(J& out, int depth) {
        if (mAt == mEnd) return false;
        switch (*mAt) {
            case '{': return Object(out, depth + 1);
            case '[': return Array(out, depth + 1);
            case '"': {
                std::string s;
                if (!String(s)) return false;
                out = std::move(s);
                return true;
            }
            case 't': return Literal("true", J(true), out);
            case 'f': return Literal("false", J(false), out);
            case 'n': return Literal("null", J(nullptr), out);
            // Also takes every character that starts no value, as Number refuses anything but a
            // minus or a digit.
            default: return Number(out);
        }
    }

    bool Object(J& out, int depth) {
        // Checked before going further in, so the limit also bounds the recursion.
        if (depth > mMaxDepth) return false;
        ++mAt;
        out = J::object();
        // An ordered object keeps its members in a vector: room for a map line's dozen members
        // at once instead of growing it member by member.
        if constexpr (requires(typename J::object_t& o) { o.reserve(1); })
            out.template get_ref<typename J::object_t&>().reserve(16);
        SkipSpace();
        if (Take('}')) return true;
        std::string key;
        do {
            SkipSpace();
            // A key must follow each comma, so {"a":1,} is refused here.
            if (mAt == mEnd || *mAt != '"' || !String(key)) return false;
            SkipSpace();
            if (!Take(':')) return false;
            SkipSpace();
            // An equal key finds the member already there and reads over it: {"a":1,"a":2} gives
            // 2. `key` is moved from, and String clears it before filling it again.
            if (!Value(out[std::move(key)], depth)) return false;
            SkipSpace();
        } while (Take(','));
        return Take('}');
    }

    bool Array(J& out, int depth) {
        if (depth > mMaxDepth) return false;
        ++mAt;
        out = J::array();
        auto& items = out.template get_ref<typename J::array_t&>();
        SkipSpace();
        if (Take(']')) return true;
        items.reserve(4);  // most hold a point: three numbers
        do {
            SkipSpace();
            // The item is added as null and read in place, with no temporary to move. The
            // reference holds during the call, since `items` does not grow until the item is done.
            items.emplace_back();
            if (!Value(items.back(), depth)) return false;
            SkipSpace();
        } while (Take(','));
        return Take(']');
    }

    // Bytes after a lead byte of UTF-8 that fall in [lo, hi] for the first and 80-BF after it.
    bool Continuation(int count, unsigned char lo, unsigned char hi) {
        if (mEnd - mAt < count) return false;
        for (int i = 0; i < count; ++i) {
            const auto c = static_cast<unsigned char>(mAt[i]);
            // Only the first byte after the lead has a special range; that is enough to tell the
            // forbidden forms below apart.
            if (c < (i == 0 ? lo : 0x80) || c > (i == 0 ? hi : 0xBF)) return false;
        }
        mAt += count;
        return true;
    }

    // One character of well-formed UTF-8 past its lead byte.
    bool Utf8(unsigned char lead) {
        // C0 and C1 are missing because they could only spell characters below 0x80, which must
        // take one byte.
        if (lead >= 0xC2 && lead <= 0xDF) return Continuation(1, 0x80, 0xBF);
        // A second byte under A0 would spell a code below 0x800, which has a two-byte form.
        if (lead == 0xE0) return Continuation(2, 0xA0, 0xBF);
        if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) return Continuation(2, 0x80, 0xBF);
        // A second byte past 9F would give D800 to DFFF, the surrogates, which are not characters.
        if (lead == 0xED) return Continuation(2, 0x80, 0x9F);
        // Under 90 the code would be below 0x10000 and fit in three bytes.
        if (lead == 0xF0) return Continuation(3, 0x90, 0xBF);
        if (lead >= 0xF1 && lead <= 0xF3) return Continuation(3, 0x80, 0xBF);
        // Past 8F the code would be over 10FFFF, the last one there is.
        if (lead == 0xF4) return Continuation(3, 0x80, 0x8F);
        return false;
    }

    // Four hex digits, the highest first, in either case: "00e9" gives 0xE9.
    bool Hex4(unsigned& code) {
        if (mEnd - mAt < 4) return false;
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *mAt++;
            code <<= 4;
            if (c >= '0' && c <= '9') code |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') code |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') code |= static_cast<unsigned>(c - 'A' + 10);
            else return false;
        }
        return true;
    }

    // Each byte after the first carries six bits. 0xE9 becomes C3 A9: 0xC0 | 3, then 0x80 | 0x29.
    static void AppendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }

    // "\uXXXX", a pair of them for a character past the first 64 k.
    bool Escaped(std::string& out) {
        unsigned code = 0;
        if (!Hex4(code)) return false;
        // The second half of a pair with no first half before it.
        if (code >= 0xDC00 && code <= 0xDFFF) return false;
        if (code >= 0xD800 && code <= 0xDBFF) {
            unsigned low = 0;
            if (mEnd - mAt < 2 || mAt[0] != '\\' || mAt[1] != 'u') return false;
            mAt += 2;
            if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        AppendUtf8(out, code);
        return true;
    }

    // Needs mAt on the opening quote and leaves it just past the closing one.
    bool String(std::string& out) {
        ++mAt;  // the opening quote
        out.clear();
        while (true) {
            // Plain characters are only checked here and then added in one go, up to the next
            // quote, backslash or control character.
            const char* run = mAt;
            while (mAt != mEnd) {
                const auto c = static_cast<unsigned char>(*mAt);
                if (c == '"' || c == '\\' || c < 0x20) break;
                if (c < 0x80) ++mAt;
                else if (++mAt, !Utf8(c)) return false;
            }
            out.append(run, mAt);
            if (mAt == mEnd) return false;
            const char c = *mAt++;
            if (c == '"') return true;
            if (c != '\\' || mAt == mEnd) return false;  // a control character
            switch (*mAt++) {
                case '"': out.push_back('"'); break;
                case '\\': out.push_back('\\'); break;
                case '/': out.push_back('/'); break;
                case 'b': out.push_back('\b'); break;
                case 'f': out.push_back('\f'); break;
                case 'n': out.push_back('\n'); break;
                case 'r': out.push_back('\r'); break;
                case 't': out.push_back('\t'); break;
                case 'u':
                    if (!Escaped(out)) return false;
                    break;
                default: return false;
            }
        }
    }

    static bool Digit(char c) { return c >= '0' && c <= '9'; }

    // Needs at least one character left. It follows JSON's grammar first and converts only what
    // has passed, so forms such as "+1", ".5" or "1." are refused.
    bool Number(J& out) {
        const char* start = mAt;
        const bool negative = *mAt == '-';
        if (negative) ++mAt;
        if (mAt == mEnd || !Digit(*mAt)) return false;
        // Nothing may follow a leading zero: "012" stops after the 0, and the caller refuses the
        // 1.
        if (*mAt == '0') ++mAt;
        else
            while (mAt != mEnd && Digit(*mAt)) ++mAt;
        // A fraction or an exponent makes it floating point even when the value is whole, as in
        // 1.0 or 1e3.
        bool whole = true;
        if (mAt != mEnd && *mAt == '.') {
            whole = false;
            ++mAt;
            if (mAt == mEnd || !Digit(*mAt)) return false;
            while (mAt != mEnd && Digit(*mAt)) ++mAt;
        }
        if (mAt != mEnd && (*mAt == 'e' || *mAt == 'E')) {
            whole = false;
            ++mAt;
            if (mAt != mEnd && (*mAt == '+' || *mAt == '-')) ++mAt;
            if (mAt == mEnd || !Digit(*mAt)) return false;
            while (mAt != mEnd && Digit(*mAt)) ++mAt;
        }
        if (whole) {
            std::uint64_t magnitude = 0;
            for (const char* p = start + (negative ? 1 : 0); p != mAt; ++p) {
                const auto digit = static_cast<std::uint64_t>(*p - '0');
                // Tests before multiplying, as the sum would wrap. The largest value ends in 5:
                // after 1844674407370955161 a 5 still fits and a 6 is refused, leaving the number
                // to the full parse.
                if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return false;
                magnitude = magnitude * 10 + digit;
            }
            if (!negative) {
                out = static_cast<typename J::number_unsigned_t>(magnitude);
                return true;
            }
            // The size of the lowest int64, one more than the highest, so it cannot be cast and
            // then negated and gets a case of its own below.
            constexpr std::uint64_t kMostNegative = std::uint64_t{1} << 63;
            if (magnitude > kMostNegative) return false;
            out = static_cast<typename J::number_integer_t>(
                magnitude == kMostNegative ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude));
            return true;
        }
        double value = 0;
        auto [end, ec] = std::from_chars(start, mAt, value);
        // A number too large for a double, such as 1e999, is left to the full parse.
        if (ec != std::errc() || end != mAt || !std::isfinite(value)) return false;
        out = static_cast<typename J::number_float_t>(value);
        return true;
    }

    int mMaxDepth;
};

template <typename J>
std::optional<J> Parse(std::string_view text, std::string& why, int maxDepth) {
    // Cleared first, so it stays empty on success whatever the caller passed in.
    why.clear();
    // Read at its own depth limit: past it, or on anything it does not take, the full parse
    // below gives the answer.
    if (J quick; QuickReader<J>(text, std::min(maxDepth, kJsonMaxDepth)).Read(quick)) return std::optional<J>(std::move(quick));
    // The full parse is given no limit of its own, so the depth has to be checked before it.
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

// Members keep the order they have in the text, while those of ParseJson come out sorted by key.
std::optional<nlohmann::ordered_json> ParseOrderedJson(std::string_view text, std::string& why, int maxDepth) {
    return Parse<nlohmann::ordered_json>(text, why, maxDepth);
}

}  // namespace engine
