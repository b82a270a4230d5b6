/*
 * Records custom analytics events as log lines and in a bounded in-memory list. CustomEvent builds
 * the line in a reused string, logs it, then stores the event in a new slot, a spare prepared by
 * KeepRoom or, at the cap, over the oldest one. Sent puts the ring back in order before showing
 * it. The value-to-text functions are shared by the log line and the public string helpers, so
 * both give the same text.
 */
#include "engine/services/Analytics.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/services/AnalyticsText.h"
#include "engine/services/ServiceReset.h"

namespace engine {

namespace {
constexpr size_t kKeptEvents = 1000;

// Room made ahead for an event's name and texts (KeepRoom).
constexpr size_t kNameRoom = 48;
constexpr size_t kTextRoom = 64;

// The kept events: a ring once full, `oldest` its first, so a new event is written over the
// oldest one's room. Until then a new event takes a spare one's room while there is one.
struct Kept {
    // Up to the cap this is in sending order with `oldest` at 0; after that the order starts at
    // `oldest` and wraps.
    std::vector<AnalyticsEvent> events;
    std::vector<AnalyticsEvent> spare;
    size_t oldest = 0;

    // The spares stay. `oldest` has to return to 0, or the rotation in Sent would start past the
    // end of the emptied list.
    void Clear() {
        events.clear();
        oldest = 0;
    }
};

Kept& KeptEvents() {
    static Kept kept;
    static bool hooked = false;
    if (!hooked) {
        // Set before registering, because the reset callback calls KeptEvents again and must not
        // register a second time. The reserve below lets the list grow to its cap without moving
        // the events.
        hooked = true;
        kept.events.reserve(kKeptEvents);
        ResetWithEngine("Analytics", [] { KeptEvents().Clear(); });
    }
    return kept;
}

void AppendDouble(std::string& out, double v) {
    // to_chars would write "nan" and "inf", so these values are spelled out here.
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
    // The longest 64-bit value, -9223372036854775808, takes 20 characters.
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, ec == std::errc() ? end : buf);
}

// Writes an event over `to` entry by entry, so texts that fit the room `to` holds make no heap call.
void WriteOver(AnalyticsEvent& to, const std::string& name, const std::optional<AnalyticsParams>& parameters) {
    to.name.assign(name);
    if (!parameters) {
        // This also gives up the room the slot's old texts held.
        to.parameters.reset();
        return;
    }
    if (!to.parameters) to.parameters.emplace();
    AnalyticsParams& params = *to.parameters;
    while (params.size() > parameters->size()) params.pop_back();
    // The old entries are already cut to the new count. Going from 3 entries to 2 overwrites both
    // that remain; going from 1 to 2 overwrites the first and appends the second.
    for (size_t i = 0; i < parameters->size(); ++i) {
        const auto& [key, value] = (*parameters)[i];
        if (i == params.size()) {
            params.emplace_back(key, value);
            continue;
        }
        params[i].first.assign(key);
        // When old and new values are both texts, the old string's buffer is reused. Otherwise the
        // whole value is replaced, and a text that gives way to a number loses its room.
        auto* text = std::get_if<std::string>(&value);
        auto* room = std::get_if<std::string>(&params[i].second);
        if (text && room) room->assign(*text);
        else params[i].second = value;
    }
}
}  // namespace

void AppendInvariantText(std::string& out, const AnalyticsValue& value) {
    struct Visitor {
        std::string& out;
        void operator()(std::monostate) const {}
        // Needs its own overload: without it a bool would be promoted to int and print as 1 or 0.
        void operator()(bool b) const { out.append(b ? "True" : "False"); }
        void operator()(int i) const { AppendInt(out, i); }
        void operator()(long long i) const { AppendInt(out, i); }
        void operator()(double d) const { AppendDouble(out, d); }
        void operator()(const std::string& s) const { out.append(s); }
    };
    std::visit(Visitor{out}, value);
}

// Entries "level" = 3 and "won" = true give "level:3 won:True ", the last space included. Nothing
// is escaped, so a text holding a space or colon cannot be split back reliably.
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
    Kept& kept = KeptEvents();
    // Kept per thread between calls, so once it has grown, later lines fit in the same buffer.
    thread_local std::string line = Log::KeptLine();
    line.assign("Analytics event ").append(name);
    if (parameters) {
        line.append(" : ");
        AppendParamsText(line, *parameters);
    }
    Log::Info(line);
    if (kept.events.size() < kKeptEvents) {
        if (kept.spare.empty()) {
            kept.events.push_back({name, parameters});
            return;
        }
        // The move passes on the name buffer reserved by KeepRoom, and WriteOver then fills it in
        // place.
        kept.events.push_back(std::move(kept.spare.back()));
        kept.spare.pop_back();
        WriteOver(kept.events.back(), name, parameters);
        return;
    }
    WriteOver(kept.events[kept.oldest], name, parameters);
    // Steps to the next oldest and wraps: after slot 999 comes (999 + 1) % 1000 = 0.
    kept.oldest = (kept.oldest + 1) % kKeptEvents;
}

void Analytics::KeepRoom(size_t events) {
    Kept& kept = KeptEvents();
    // Tops the spares up to `events` rather than adding that many: with 4 left, a call for 10
    // makes 6.
    while (kept.spare.size() < events) {
        AnalyticsEvent& made = kept.spare.emplace_back();
        made.name.reserve(kNameRoom);
        made.parameters.emplace();
        // The value starts as an empty text, not as none, so WriteOver finds a string to assign
        // into.
        made.parameters->emplace_back(std::string(), std::string());
        std::get<std::string>(made.parameters->front().second).reserve(kTextRoom);
    }
}

const std::vector<AnalyticsEvent>& Analytics::Sent() {
    Kept& kept = KeptEvents();
    // With `oldest` at 3, slots 3 to 999 move to the front and 0 to 2 follow. `oldest` must then
    // be 0 to match the new order. The caller gets the live list, so later events change what it
    // sees.
    std::rotate(kept.events.begin(), kept.events.begin() + static_cast<std::ptrdiff_t>(kept.oldest), kept.events.end());
    kept.oldest = 0;
    return kept.events;
}
void Analytics::ClearSent() { KeptEvents().Clear(); }

}  // namespace engine
