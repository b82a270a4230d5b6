/*
 * Checks a callback's name and queues it as an engine message to the application object; without
 * an argument the message keeps its default value.
 */
#include "platform/NativeCallbacks.h"

#include <algorithm>
#include <cctype>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "platform/QelApplication.h"

namespace {
constexpr std::string_view kPrefix = "callback_";

// The bare prefix is refused, "callback_a1" passes and "callback_a-b" does not. The unsigned
// parameter matters because isalnum is undefined for negative values.
bool IsCallbackName(const std::string& handler) {
    return handler.size() > kPrefix.size() && handler.compare(0, kPrefix.size(), kPrefix) == 0 &&
           std::all_of(handler.begin(), handler.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}
}  // namespace

bool PostNativeCallback(const std::string& handler, std::optional<std::string> arg) {
    if (!IsCallbackName(handler)) {
        engine::Log::Warning("Native callback '" + handler + "' is no callback name; dropped");
        return false;
    }
    engine::MessageArg message;
    if (arg) message = std::move(*arg);
    engine::Engine::Instance().PostMessage(QelApplication::kObjectName, handler, std::move(message));
    return true;
}
