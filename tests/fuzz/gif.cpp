// GIF banners: any downloaded bytes decode into frames or are refused, without a fault.
#include "FuzzSupport.h"
#include "platform/GifFrames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    (void)GifFrames::Decode(data, size, &error);
    return 0;
}
