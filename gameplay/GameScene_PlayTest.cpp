// Play-tests started from the level editor's play-test list (GameSetting::IsEdit): the campaign
// group comes from GameSetting::lis_Level (GameScene_Maps.cpp), and a map the editor saved in
// its output folder is played from there, the others as the game ships them.
#include "engine/services/PlayerPrefs.h"
#include "gameplay/GameScene.h"
#include "gameplay/GameSetting.h"
#include "gameplay/MapConfigFile.h"

using namespace engine;

std::string GameScene::PlayTestFolder() const {
    if (!GameSetting::Instance()->IsEdit || Enum_GameMode != GameMode::BasicMode) return "";
    const std::string folder = PlayerPrefs::GetString(MapConfigFile::kEditorFolderKey, "");
    return folder.empty() ? "" : folder + "/MapConfig/";
}
