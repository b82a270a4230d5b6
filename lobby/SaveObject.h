// The lobby's save document, stored under "saved_list_planes": the guns and unopened gift boxes
// of the board by place, and the queue of items waiting for a place. Its text is exactly
//   {"listPlanes":[{"level":3,"parkingIndex":0}],"listBoxes":[{"level":2,"parkingIndex":1}],
//    "listCaches":[{"level":4,"type":2}]}
// with the members in that order and no white space.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class PlaneObject {
public:
    int level = 0;
    int parkingIndex = 0;
};

class BoxObject {
public:
    int level = 0;
    int parkingIndex = 0;
};

// Also the element of the lobby's live queue of items waiting for an empty place.
class CacheObject {
public:
    static constexpr int kGun = 1;
    static constexpr int kBox = 2;
    int level = 0;
    int type = 0;
};

class SaveObject {
public:
    static constexpr const char* kStoreKey = "saved_list_planes";
    static constexpr const char* kEmpty = R"({"listPlanes":[],"listBoxes":[],"listCaches":[]})";
    // A stored text that is no board is kept under kStoreKey + this + the time it was found.
    static constexpr const char* kRefusedSuffix = "_refused_";

    std::vector<PlaneObject> listPlanes;
    std::vector<BoxObject> listBoxes;
    std::vector<CacheObject> listCaches;

    std::string ToJson() const;
    // The same text into `out`, whose room is reused.
    void WriteJson(std::string& out) const;
    // The document in `text`; none when it is not one (not JSON, nested too deep, or not an
    // object), with the reason in `why`. A missing list reads as empty; an entry that is not a
    // record of two whole numbers is skipped and counted in `skipped`.
    static std::optional<SaveObject> Parse(std::string_view text, int* skipped = nullptr, std::string* why = nullptr);
};
