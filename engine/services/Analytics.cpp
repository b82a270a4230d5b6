#include "engine/services/Analytics.h"

#include <charconv>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/services/AnalyticsText.h"
#include "engine/services/ServiceReset.h"

namespace engine {

namespace {
constexpr size_t kKeptEvents = 1000;

std::vector<AnalyticsEvent>& Events() {
    static std::vector<AnalyticsEvent> events;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        events.reserve(kKeptEvents);
        ResetWithEngine("Analytics", [] { Events().clear(); });
    }
    return events;
}

void AppendDouble(std::string& out, double v) {
    if (std::isnan(v)) {
        out.append("NaN");
        return;
    }
    if (std::isinf(v)) {
        out.append(v > 0 ? "Infinity" : "-Infinity");
        return;
    }
    char buf[64];
    // Shortest text that reads back the same; always "." whatever the locale.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec == std::errc()) out.append(buf, end);
    else out.push_back('0');
}

template <typename Int>
void AppendInt(std::string& out, Int v) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, ec == std::errc() ? end : buf);
}
}  // namespace

void AppendInvariantText(std::string& out, const AnalyticsValue& value) {
    struct Visitor {
        std::string& out;
        void operator()(std::monostate) const {}
        void operator()(bool b) const { out.append(b ? "True" : "False"); }
        void operator()(int i) const { AppendInt(out, i); }
        void operator()(long long i) const { AppendInt(out, i); }
        void operator()(double d) const { AppendDouble(out, d); }
        void operator()(const std::string& s) const { out.append(s); }
    };
    std::visit(Visitor{out}, value);
}

void AppendParamsText(std::string& out, const AnalyticsParams& params) {
    for (const auto& [key, value] : params) {
        out.append(key).push_back(':');
        AppendInvariantText(out, value);
        out.push_back(' ');
    }
}

std::string ToInvariantText(const AnalyticsValue& value) {
    std::string out;
    AppendInvariantText(out, value);
    return out;
}

std::string ParamsText(const AnalyticsParams& params) {
    std::string out;
    AppendParamsText(out, params);
    return out;
}

void Analytics::CustomEvent(const std::string& name, const std::optional<AnalyticsParams>& parameters) {
    auto& events = Events();
    thread_local std::string line = Log::KeptLine();
    line.assign("Analytics event ").append(name);
    if (parameters) {
        line.append(" : ");
        AppendParamsText(line, *parameters);
    }
    Log::Info(line);
    if (events.size() >= kKeptEvents) events.erase(events.begin());
    events.push_back({name, parameters});
}

const std::vector<AnalyticsEvent>& Analytics::Sent() { return Events(); }
void Analytics::ClearSent() { Events().clear(); }

}  // namespace engine
