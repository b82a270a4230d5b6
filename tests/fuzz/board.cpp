// The lobby's board document ("saved_list_planes"): any text parses or is refused without a
// fault, and what was read is written as a document that reads back the same.
#include <cstdlib>

#include "FuzzSupport.h"
#include "lobby/SaveObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = fuzz::StartEngine();
    (void)ready;
    int skipped = 0;
    auto board = SaveObject::Parse(fuzz::Text(data, size), &skipped);
    if (!board) return 0;
    const std::string written = board->ToJson();
    auto again = SaveObject::Parse(written);
    if (!again || again->ToJson() != written) std::abort();
    return 0;
}
