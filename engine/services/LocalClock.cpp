/*
 * Gives the local date and time, and lets it be fixed, advanced or tied to game time. Times travel
 * as wall seconds: the local calendar fields counted from 1970-01-01 00:00 with no time zone, so
 * they are not Unix time unless the zone is UTC. LocalDateTime converts between those seconds,
 * calendar fields and ticks by way of the two day-count functions. LocalClock picks the source of
 * the seconds from one shared state, which an engine reset clears.
 */
#include "engine/services/LocalClock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>

#include "engine/core/Time.h"
#include "engine/services/ServiceReset.h"

namespace engine {

namespace {
// Days from 1970-01-01 of a civil date (proleptic Gregorian), after H. Hinnant.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the very end.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year, from 0. For 1970-01-01 the year is 1969, era 4, yoe 369 and doy
    // 306, so doe is 135080; 4 * 146097 + 135080 - 719468 = 0.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The exact inverse of DaysFromCivil: day 0 gives era 4, yoe 369, doy 306 and mp 10, which is 1
// January, and the year moves on from 1969 to 1970.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days passed so far, so that dividing by 365 gives the right year even on
    // the last day of a leap year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

struct ClockState {
    // While set, this wins over followFrom.
    std::optional<double> fixed;
    std::optional<double> followFrom;  // wall seconds at unscaled time 0, when following game time
    bool hooked = false;
};
ClockState& State() {
    static ClockState s;
    if (!s.hooked) {
        // Set before registering, as the callback comes back through State.
        s.hooked = true;
        ResetWithEngine("LocalClock", [] {
            State().fixed.reset();
            State().followFrom.reset();
        });
    }
    return s;
}

// Built from local calendar fields, so the result jumps when daylight saving starts or ends.
double SystemWallSeconds() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // to_time_t may round up, which would make the fraction negative; it is then taken as 0.
    double fraction = duration<double>(now - system_clock::from_time_t(t)).count();
    LocalDateTime dt{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                     fraction < 0 ? 0 : fraction};
    return dt.WallSeconds();
}
}  // namespace

LocalDateTime LocalDateTime::FromWallSeconds(double wallSeconds) {
    double whole = std::floor(wallSeconds);
    auto secs = static_cast<int64_t>(whole);
    // Rounds down for times before 1970 too, so `rest` is never negative: -1 second gives day -1
    // and rest 86399, which is 1969-12-31 23:59:59.
    int64_t days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
    int64_t rest = secs - days * 86400;
    LocalDateTime dt;
    CivilFromDays(days, dt.year, dt.month, dt.day);
    dt.hour = static_cast<int>(rest / 3600);
    dt.minute = static_cast<int>(rest / 60 % 60);
    dt.second = static_cast<int>(rest % 60);
    dt.fraction = wallSeconds - whole;
    return dt;
}

double LocalDateTime::WallSeconds() const {
    int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second) + fraction;
}

// A day is always 86400 wall seconds here, so the time of day is kept even across a daylight
// saving change.
LocalDateTime LocalDateTime::AddDays(int days) const { return FromWallSeconds(WallSeconds() + days * 86400.0); }

// The values are stored as given, with no range check; an hour of 24 reads as the next midnight
// once it goes through WallSeconds.
LocalDateTime LocalDateTime::At(int h, int m, int s) const {
    LocalDateTime dt = *this;
    dt.hour = h;
    dt.minute = m;
    dt.second = s;
    dt.fraction = 0;
    return dt;
}

int LocalDateTime::DayOfWeek() const {
    int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // 0 is Sunday. Adding 11 keeps the sum positive for days before 1970: day 0 gives 11 % 7 = 4,
    // Thursday, and day -1 gives 10 % 7 = 3, Wednesday.
    return static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
}

namespace {
constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kEpochSeconds = 62135596800;  // 0001-01-01 to 1970-01-01
}  // namespace

LocalDateTime LocalDateTime::FromTicks(int64_t ticks) {
    // Whole seconds are split off in integers, since a tick count of this size is too large for a
    // double to hold exactly.
    const int64_t seconds = ticks / kTicksPerSecond - kEpochSeconds;
    return FromWallSeconds(static_cast<double>(seconds) + static_cast<double>(ticks % kTicksPerSecond) / kTicksPerSecond);
}

int64_t LocalDateTime::Ticks() const {
    auto whole = static_cast<int64_t>(std::floor(WallSeconds()));
    // The fraction is taken from the field itself and cut to a whole tick: 0.25 adds 2500000.
    return (whole + kEpochSeconds) * kTicksPerSecond + static_cast<int64_t>(fraction * 1e7);
}

std::string LocalDateTime::ToString() const {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return buf;
}

LocalDateTime LocalClock::Now() { return LocalDateTime::FromWallSeconds(NowSeconds()); }
double LocalClock::NowSeconds() {
    auto& s = State();
    if (s.fixed) return *s.fixed;
    if (s.followFrom) return *s.followFrom + Time::unscaledTime();
    return SystemWallSeconds();
}
// Stores where game time 0 lies on the wall clock, so the time runs on without a jump: wall 1000
// at game time 40 stores 960, and at game time 45 the clock reads 1005. A fixed time still wins
// while it is set.
void LocalClock::FollowGameTime() { State().followFrom = SystemWallSeconds() - Time::unscaledTime(); }
bool LocalClock::FollowsGameTime() { return State().followFrom.has_value(); }
void LocalClock::SetFixed(const LocalDateTime& time) { State().fixed = time.WallSeconds(); }
// When following game time, the anchor shifts and the clock keeps running. Otherwise the result is
// a fixed time, so advancing the plain system clock also stops it.
void LocalClock::Advance(double seconds) {
    auto& s = State();
    if (!s.fixed && s.followFrom) *s.followFrom += seconds;
    else s.fixed = NowSeconds() + seconds;
}
// Drops only the fixed time; a clock that followed game time before goes back to doing so.
void LocalClock::ClearOverride() { State().fixed.reset(); }
bool LocalClock::IsFixed() { return State().fixed.has_value(); }

}  // namespace engine
