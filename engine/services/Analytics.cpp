#include "engine/services/Analytics.h"

#include <charconv>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/services/ServiceReset.h"

namespace engine {

namespace {
constexpr size_t kKeptEvents = 1000;

std::vector<AnalyticsEvent>& Events() {
    static std::vector<AnalyticsEvent> events;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        ResetWithEngine("Analytics", [] { Events().clear(); });
    }
    return events;
}

std::string DoubleText(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    // Shortest text that reads back the same; always "." whatever the locale.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}
}  // namespace

std::string ToInvariantText(const AnalyticsValue& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return ""; }
        std::string operator()(bool b) const { return b ? "True" : "False"; }
        std::string operator()(int i) const { return std::to_string(i); }
        std::string operator()(long long i) const { return std::to_string(i); }
        std::string operator()(double d) const { return DoubleText(d); }
        std::string operator()(const std::string& s) const { return s; }
    };
    return std::visit(Visitor{}, value);
}

std::string ParamsText(const AnalyticsParams& params) {
    std::string out;
    for (const auto& [key, value] : params) out += key + ":" + ToInvariantText(value) + " ";
    return out;
}

void Analytics::CustomEvent(const std::string& name, const std::optional<AnalyticsParams>& parameters) {
    auto& events = Events();
    Log::Info(Str("Analytics event ", name, parameters ? " : " + ParamsText(*parameters) : std::string()));
    if (events.size() >= kKeptEvents) events.erase(events.begin());
    events.push_back({name, parameters});
}

const std::vector<AnalyticsEvent>& Analytics::Sent() { return Events(); }
void Analytics::ClearSent() { Events().clear(); }

}  // namespace engine
