// The way back from the native layer: a callback message to the application object
// "__qelapplication__", queued from any thread and delivered on the main thread at the next
// frame. The handler is "callback_" + an event name, with one string argument or none.
#pragma once
#include <optional>
#include <string>

// False (and a log line) when the handler is no callback name; nothing is queued then.
bool PostNativeCallback(const std::string& handler, std::optional<std::string> arg);
