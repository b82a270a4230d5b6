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
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }
}  // namespace

std::string Escaped(std::string_view text) {
    static const char* kHex = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (!IsControl(c)) out += ch;
        else if (c == '\n') out += "\\n";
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
        bool control = false;
        for (char c : message) control = control || IsControl(static_cast<unsigned char>(c));
        if (control) text = Escaped(message);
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
