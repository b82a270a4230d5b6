/*
 * Fills a view built from the template and opens the promoted link on a click. SetInformation
 * looks up the children by name and carries on past missing ones, so an incomplete template still
 * shows what it has. The link is kept in mUrl and read at the moment of the click, so OnClick
 * follows the latest SetInformation.
 */
#include "platform/QelMoreGameView.h"

#include <cctype>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/QelUtils.h"
#include "platform/GameApplication.h"
#include "platform/GifFrames.h"

using namespace engine;

REGISTER_COMPONENT(QelMoreGameView);

void QelMoreGameView::Awake() { LastMoreGameView = this; }

void QelMoreGameView::OnDestroy() {
    // A view that is no longer the current one must not clear the reference to its successor.
    if (LastMoreGameView.rawUnchecked() == this) LastMoreGameView = nullptr;
}

void QelMoreGameView::SetInformation(const std::string& gifPath, const std::string& name, const std::string& title,
                                     const std::string& buttonText, const std::string& url) {
    SceneObject* root = &gameObject();
    auto missing = [root](const char* child, const char* what) {
        Log::Warning(Str("QelMoreGameView: '", root->name, "' has no ", what, " on \"", child, "\""));
    };
    if (auto* player = QelUtils::FindComponent<GifPlayer>(root, "GifPlay")) {
        player->fileName = gifPath;
        player->pathBase = Application::persistentDataPath();
        player->autoPlay = true;
        player->Init();
        if (auto* image = player->GetComponent<RawImage>()) image->color = Color::white();
        else missing("GifPlay", "raw image");
    } else {
        missing("GifPlay", "GIF player");
    }
    mUrl = url;
    Delegate<void()> click(this, &QelMoreGameView::OnClick);
    if (auto* play = QelUtils::FindComponent<Button>(root, "Play")) {
        // Removing the handler before adding it keeps a single one when SetInformation runs again;
        // otherwise one click would open the link twice.
        play->onClick -= click;
        play->onClick += click;
    } else {
        missing("Play", "button");
    }
    if (auto* own = root->GetComponent<Button>()) {
        own->onClick -= click;
        own->onClick += click;
    }
    const std::pair<const char*, const std::string*> texts[] = {{"Name", &name}, {"Title", &title}, {"PlayText", &buttonText}};
    for (auto& [child, value] : texts) {
        if (auto* text = QelUtils::FindComponent<Text>(root, child)) text->SetText(*value);
        else missing(child, "text");
    }
    mMoregameName = name;
}

bool QelMoreGameView::IsWebLink(const std::string& url) {
    std::string scheme;
    size_t colon = url.find("://");
    if (colon == std::string::npos) return false;
    for (size_t i = 0; i < colon; ++i) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(url[i])));
    if (scheme != "http" && scheme != "https") return false;
    if (url.size() == colon + 3) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

void QelMoreGameView::OnClick() {
    // Checked here because ReadManifest takes "url" over from the manifest without looking at its
    // form.
    if (!IsWebLink(mUrl)) {
        Log::Warning(Str("QelMoreGameView: '", mUrl, "' is no web link; not opened"));
        return;
    }
    if (auto* app = GameApplication::Instance()) app->OpenURL(mUrl);
}
