// One thousand-group of a large number: its unit letter and its value (0..999 when normalised).
#pragma once
#include <string>
#include <vector>

class ScientificCount {
public:
    std::string UnitSymbol;
    int UnitNumber = 0;
};

// Twelve groups, index 0 the units, index i the digits of 10^(3i).
using ScientificCountList = std::vector<ScientificCount>;
