// Credits that stop at the largest (or smallest) int instead of wrapping round: a stored
// gold, gem, level, experience or silver count never overflows.
#pragma once
#include <algorithm>
#include <climits>

inline int SaturatingAdd(int a, long long b) {
    return static_cast<int>(std::clamp(static_cast<long long>(a) + b, static_cast<long long>(INT_MIN),
                                       static_cast<long long>(INT_MAX)));
}
