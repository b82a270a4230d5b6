#include "panels/SharePanel.h"

#include "engine/core/Log.h"
#include "engine/services/PlayerPrefs.h"
#include "framework/tables/SkinTemplate.h"

using namespace engine;

void SharePanel::OpenSharePanel(const SkinTemplate& temp) {
    std::string key = "GA-Share-" + temp.key;
    if (PlayerPrefs::GetInt(key, 0) != 0) return;
    // Set before the panel shows: a gun's panel never comes again, whatever the answer.
    PlayerPrefs::SetInt(key, 1);
    PlayerPrefs::Save();
    Log::Info(Str("SharePanel: new gun ", temp.key));
}
