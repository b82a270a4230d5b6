// The local wall clock: date and time as the player's clock shows them. Times are kept as
// "wall seconds": seconds since 1970-01-01 00:00 of the local calendar (no zone, no DST
// shifts), so day arithmetic is plain addition. Tests fix or advance the clock.
#pragma once
#include <cstdint>
#include <string>

namespace engine {

struct LocalDateTime {
    int year = 1970, month = 1, day = 1;  // month 1-12, day 1-31
    int hour = 0, minute = 0, second = 0;
    double fraction = 0;  // part of a second, [0, 1)

    static LocalDateTime FromWallSeconds(double wallSeconds);
    double WallSeconds() const;
    // The same time of day `days` calendar days later (earlier when negative).
    LocalDateTime AddDays(int days) const;
    // Midnight of the same day, then hh:mm:ss.
    LocalDateTime At(int hour, int minute, int second) const;
    int DayOfWeek() const;  // 0 Sunday .. 6 Saturday
    // 100-ns ticks since 0001-01-01 00:00 of the same calendar, and back.
    int64_t Ticks() const;
    static LocalDateTime FromTicks(int64_t ticks);
    // "2026-12-18 14:05:09"
    std::string ToString() const;
};

namespace LocalClock {
LocalDateTime Now();
// Now as wall seconds, with the fraction.
double NowSeconds();
// Freezes the clock at `time` until Advance moves it or ClearOverride (or an engine reset) frees it.
void SetFixed(const LocalDateTime& time);
void Advance(double seconds);
void ClearOverride();
// From now on the clock moves with the engine's unscaled game time instead of the system's (a
// scripted run that plays faster than real time reaches every timed thing). Until a reset.
void FollowGameTime();
bool FollowsGameTime();
bool IsFixed();
}  // namespace LocalClock

}  // namespace engine
