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
}  // namespace

void Write(LogLevel level, std::string_view message) {
    State& s = state();
    std::vector<std::pair<int, Sink>> sinks;
    {
        std::lock_guard lock(s.mutex);
        if (level < s.minLevel) return;
        if (s.echo) {
            std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(message.size()), message.data());
        }
        sinks = s.sinks;
    }
    std::string text(message);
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
