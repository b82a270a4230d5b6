// Map config files: any file text (Base64 of the DES cipher) and any plain document read
// without a fault, and what the writer makes of what was read is a document again.
#include <cstdlib>

#include "FuzzSupport.h"
#include "gameplay/MapConfigFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = fuzz::StartEngine();
    (void)ready;
    const std::string text(fuzz::Text(data, size));
    const std::string plain = MapConfigFile::DecryptText(text);
    for (const std::string* document : {&text, &plain}) {
        auto root = MapConfigFile::ParseRoot(*document, "fuzz");
        if (!root) continue;
        const std::string again = MapConfigFile::ToPlainJson(MapConfigFile::ReadDocument(*root));
        if (!MapConfigFile::ParseRoot(again, "fuzz")) std::abort();
    }
    return 0;
}
