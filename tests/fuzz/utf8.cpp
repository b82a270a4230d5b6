// UTF-8 decoding: any bytes decode without a fault; text that is valid comes back byte for byte,
// and text that is not never does. The UTF-16 round trip of the native bridge keeps valid text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/ui/Utf8.h"
#include "platform/NativeText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool valid = engine::utf8::IsValid(text);
    const std::string again = engine::utf8::Encode(engine::utf8::Decode(text));
    if (valid != (again == text)) std::abort();
    if (valid && Utf16ToUtf8(Utf8ToUtf16(std::string(text))) != text) std::abort();
    return 0;
}
