// Log lines show what they hold: printable UTF-8 goes as it is, every other byte as an escape, so
// a text read from a file (a key, a row) can neither break the line nor drive the terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace {

using namespace engine;

TEST(CoreLog, EscapesEveryByteThatIsNotPrintableUtf8) {
    const struct {
        std::string text, logged;
    } cases[] = {
        {"plain text, 100%", "plain text, 100%"},
        {"\xc3\xa9t\xc3\xa9 \xe4\xb8\xad\xe6\x96\x87 \xf0\x9f\x98\x80", "\xc3\xa9t\xc3\xa9 \xe4\xb8\xad\xe6\x96\x87 \xf0\x9f\x98\x80"},
        {"a\tb\nc\rd\x1b[2J\x7f", "a\\tb\\nc\\rd\\x1b[2J\\x7f"},
        {"key '\xff'", "key '\\xff'"},                                      // no UTF-8 byte at all
        {"\x80 \xbf", "\\x80 \\xbf"},                                        // a continuation on its own
        {"cut \xe4\xb8", "cut \\xe4\\xb8"},                                  // a sequence cut short
        {"\xe4x\xb8", "\\xe4x\\xb8"},                                        // broken by another byte
        {"\xc0\xaf \xe0\x80\xaf \xf0\x80\x80\xaf", "\\xc0\\xaf \\xe0\\x80\\xaf \\xf0\\x80\\x80\\xaf"},  // overlong '/'
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},                                 // a UTF-16 surrogate
        {"\xf4\x90\x80\x80 \xf5\x80", "\\xf4\\x90\\x80\\x80 \\xf5\\x80"},    // past U+10FFFF
        {"\xc2\x9b" "31m \xc2\x85", "\\xc2\\x9b" "31m \\xc2\\x85"},           // C1 controls (CSI, NEL)
        {"\xc2\xa0 \xf4\x8f\xbf\xbf", "\xc2\xa0 \xf4\x8f\xbf\xbf"},            // the first and last past them
    };
    std::vector<std::string> lines;
    const int sink = Log::AddSink([&lines](LogLevel, const std::string& line) { lines.push_back(line); });
    const LogLevel level = Log::MinLevel();
    Log::SetMinLevel(LogLevel::Info);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        EXPECT_EQ(Log::Escaped(c.text), c.logged);
        lines.clear();
        Log::Info(c.text);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], c.logged);
    }
    Log::SetMinLevel(level);
    Log::RemoveSink(sink);
}

}  // namespace
