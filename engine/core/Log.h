// The engine's log: levelled lines to stderr and to any sinks (tests read them).
#pragma once
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

namespace Log {
using Sink = std::function<void(LogLevel, const std::string&)>;

void Write(LogLevel level, std::string_view message);
inline void Debug(std::string_view m) { Write(LogLevel::Debug, m); }
inline void Info(std::string_view m) { Write(LogLevel::Info, m); }
inline void Warning(std::string_view m) { Write(LogLevel::Warning, m); }
inline void Error(std::string_view m) { Write(LogLevel::Error, m); }

// Every byte that is not part of a printable UTF-8 character (control bytes, C1 controls, bytes
// of no well-formed sequence) as \n, \r, \t or \xNN; every line written is escaped so.
std::string Escaped(std::string_view text);

// A line to keep and make again (thread_local), with room for an ordinary line from the start:
// made again in the same room, it allocates nothing. Write copies a message before any sink runs.
std::string KeptLine();

// Lines below this level are dropped (Info by default; GAME_LOG_LEVEL=debug lowers it).
void SetMinLevel(LogLevel level);
LogLevel MinLevel();
// Stops echoing to stderr (tests keep the sinks only).
void SetEcho(bool echo);
// Returns an id for RemoveSink.
int AddSink(Sink sink);
void RemoveSink(int id);
}  // namespace Log

// Str("a", 1, ' ', 2.5f) joins its arguments as a stream would.
template <typename... Args>
std::string Str(const Args&... args) {
    std::ostringstream os;
    (os << ... << args);
    return os.str();
}

}  // namespace engine
