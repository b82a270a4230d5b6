// The cross-promotion manifest: any downloaded text is read into the list of promoted games or
// refused, without a fault and without a file name that leaves the service's folder.
#include <cstdlib>

#include "FuzzSupport.h"
#include "platform/QelMoreGame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QelMoreGame* service = [] {
        fuzz::StartEngine();
        return engine::SceneObject::Create("moregame")->AddComponent<QelMoreGame>();
    }();
    std::string error;
    service->ReadManifest(std::string(fuzz::Text(data, size)), error);
    for (const auto& game : service->moreGameList())
        if (game.GifLocalPath.find("..") != std::string::npos) std::abort();
    return 0;
}
