// SoundTemplate: sounds by event key, one row per key (Config/SoundTemplate).
#pragma once
#include <string>

#include "framework/tables/ConfigTable.h"

// Gives the clip path, delay, volume and loop flag of one sound, each read by position from the
// row found under its key.
class SoundTemplate : public ConfigTable<SoundTemplate> {
public:
    static constexpr const char* kName = "SoundTemplate";
    static constexpr bool kLocalized = false;
    static constexpr int kColumns = 5;

    std::string ClipPath;
    float Delay = 0.0f;
    // A blank cell reads as 0, not as full volume.
    float volume = 0.0f;
    bool IsLoop = false;

    void Read(const TableRow& r) {
        ClipPath = r.Str(1);
        Delay = r.Float(2);
        volume = r.Float(3);
        IsLoop = r.Bool(4);
    }
};
