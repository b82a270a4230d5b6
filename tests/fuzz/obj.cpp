// OBJ models: any text becomes a mesh or is refused, without a fault.
#include "FuzzSupport.h"
#include "engine/render/Mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    (void)engine::Mesh::FromObj(fuzz::Text(data, size), "fuzz", &error);
    return 0;
}
