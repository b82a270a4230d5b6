#include "engine/core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace engine::Log {
namespace {
struct State {
    std::mutex mutex;
    LogLevel minLevel = LogLevel::Info;
    bool echo = true;
    int nextId = 1;
    std::vector<std::pair<int, Sink>> sinks;
    State() {
        if (const char* v = std::getenv("GAME_LOG_LEVEL"); v && std::strcmp(v, "debug") == 0) minLevel = LogLevel::Debug;
    }
};
State& state() {
    static State s;
    return s;
}
const char* Prefix(LogLevel l) {
    switch (l) {
        case LogLevel::Debug: return "[debug] ";
        case LogLevel::Info: return "[info] ";
        case LogLevel::Warning: return "[warning] ";
        case LogLevel::Error: return "[error] ";
    }
    return "";
}
// The length of the printable character that starts at text[at]: 1 for printable ASCII, 2 to 4
// for a well-formed UTF-8 sequence of a character that is not a control (U+0080-U+009F are);
// 0 when the byte there is to be escaped.
size_t PrintableAt(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0; };
    const unsigned char c = byte(0);
    if (c < 0x80) return c >= 0x20 && c != 0x7f ? 1 : 0;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xbf;  // the second byte's range
    if (c >= 0xc2 && c <= 0xdf) length = 2;
    else if (c >= 0xe0 && c <= 0xef) length = 3;
    else if (c >= 0xf0 && c <= 0xf4) length = 4;
    else return 0;
    if (c == 0xc2) low = 0xa0;       // no C1 control
    else if (c == 0xe0) low = 0xa0;  // no overlong form
    else if (c == 0xed) high = 0x9f; // no UTF-16 surrogate
    else if (c == 0xf0) low = 0x90;  // no overlong form
    else if (c == 0xf4) high = 0x8f; // nothing past U+10FFFF
    if (byte(1) < low || byte(1) > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xbf) return 0;
    return length;
}

bool NeedsEscaping(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        const size_t n = PrintableAt(text, at);
        if (n == 0) return true;
        at += n;
    }
    return false;
}
}  // namespace

std::string Escaped(std::string_view text) {
    static const char* kHex = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        if (const size_t n = PrintableAt(text, at); n > 0) {
            out.append(text.substr(at, n));
            at += n;
            continue;
        }
        const auto c = static_cast<unsigned char>(text[at++]);
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string KeptLine() {
    constexpr size_t kLineRoom = 256;
    std::string line;
    line.reserve(kLineRoom);
    return line;
}

namespace {
// The line a sink is handed, in kept room; a line logged by a sink is made in room of its own.
thread_local std::string tKeptLine = KeptLine();
thread_local int tInSinks = 0;
struct InSinks {
    InSinks() { ++tInSinks; }
    ~InSinks() { --tInSinks; }
    InSinks(const InSinks&) = delete;
    InSinks& operator=(const InSinks&) = delete;
};
}  // namespace

void Write(LogLevel level, std::string_view message) {
    State& s = state();
    std::vector<std::pair<int, Sink>> sinks;
    // One line per message: bytes read from files (a table row, a stored text) cannot break the
    // line or drive the terminal.
    std::string ownLine;
    std::string& text = tInSinks == 0 ? tKeptLine : ownLine;
    {
        std::lock_guard lock(s.mutex);
        if (level < s.minLevel) return;
        if (NeedsEscaping(message)) text = Escaped(message);
        else text.assign(message);
        if (s.echo) std::fprintf(stderr, "%s%s\n", Prefix(level), text.c_str());
        if (!s.sinks.empty()) sinks = s.sinks;
    }
    if (sinks.empty()) return;
    const InSinks inSinks;
    for (auto& [id, sink] : sinks) sink(level, text);
}

void SetMinLevel(LogLevel level) { std::lock_guard lock(state().mutex); state().minLevel = level; }
LogLevel MinLevel() { std::lock_guard lock(state().mutex); return state().minLevel; }
void SetEcho(bool echo) { std::lock_guard lock(state().mutex); state().echo = echo; }

int AddSink(Sink sink) {
    std::lock_guard lock(state().mutex);
    int id = state().nextId++;
    state().sinks.emplace_back(id, std::move(sink));
    return id;
}

void RemoveSink(int id) {
    std::lock_guard lock(state().mutex);
    auto& v = state().sinks;
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it->first == id) { v.erase(it); return; }
}

}  // namespace engine::Log
