// The engine's analytics service: custom events with an ordered map of values. On the desktop
// each event is one log line and is kept, in order, for tests and tools to read.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/InlineVector.h"

namespace engine {

// A boxed value; monostate is "none".
using AnalyticsValue = std::variant<std::monostate, bool, int, long long, double, std::string>;
// Entries in the order they were added; an event's few entries are kept inside it.
using AnalyticsParams = InlineVector<std::pair<std::string, AnalyticsValue>, 4>;

// The invariant text of a value: "True"/"False", decimal integers, "." decimals with no
// exponent for ordinary sizes, texts as they are, "" for none.
std::string ToInvariantText(const AnalyticsValue& value);
// "k1:v1 k2:v2 " (each entry followed by a space), the form of the analytics log lines.
std::string ParamsText(const AnalyticsParams& params);

struct AnalyticsEvent {
    std::string name;
    std::optional<AnalyticsParams> parameters;  // nullopt: sent with no map
};

namespace Analytics {
void CustomEvent(const std::string& name, const std::optional<AnalyticsParams>& parameters = std::nullopt);
// Makes room now for the next `events` events' record (a name and one text entry each), so
// sending them makes no heap call.
void KeepRoom(size_t events);
// Events sent since the last clear (the newest 1000), oldest first. Cleared by an engine reset.
const std::vector<AnalyticsEvent>& Sent();
void ClearSent();
}  // namespace Analytics

}  // namespace engine
