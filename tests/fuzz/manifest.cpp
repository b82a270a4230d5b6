// The cross-promotion manifest: any downloaded text is read into the list of promoted games or
// refused, without a fault and without a file name that leaves the service's folder (a name
// such as "a..gif" inside it is fine).
#include <cstdlib>
#include <filesystem>

#include "FuzzSupport.h"
#include "platform/QelMoreGame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QelMoreGame* service = [] {
        fuzz::StartEngine();
        return engine::SceneObject::Create("moregame")->AddComponent<QelMoreGame>();
    }();
    std::string error;
    service->ReadManifest(std::string(fuzz::Text(data, size)), error);
    const std::filesystem::path folder = std::filesystem::path(service->MoreGamePath()).lexically_normal();
    for (const auto& game : service->moreGameList()) {
        const auto inside = std::filesystem::path(game.GifLocalPath).lexically_normal().lexically_relative(folder);
        if (inside.empty() || inside.is_absolute() || *inside.begin() == ".." || *inside.begin() == ".") std::abort();
    }
    return 0;
}
