/*
 * Offers to share a picture of a newly owned gun, once per gun. A listener on GameArchives opens
 * the panel, which gets the gun through the creation callback and fills its texts and sprites at
 * awake and start. A press on share dresses a screenshot layout, captures it through the camera,
 * hands the picture to the platform and opens the gem panel.
 */
#include "panels/SharePanel.h"

#include "archive/GameArchives.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/services/PlayerPrefs.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/QelUtils.h"
#include "framework/UGUIAtlas.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/tables/StringTemplate.h"
#include "framework/ui/PanelManager.h"
#include "panels/GemFlyPanel.h"
#include "platform/GameApplication.h"

using namespace engine;

REGISTER_COMPONENT(SharePanel);

namespace {
// Every gun the record newly owns offers its share panel (once per gun).
const bool kListensToNewGuns = (GameArchives::ED_OnNewGun() += [](const SkinTemplate& temp) {
    SharePanel::OpenSharePanel(temp);
}, true);

void ShowGameSprite(Image* image, const std::string& name) {
    if (!image) return;
    // A name for which the atlas gives no sprite leaves the image as it was.
    if (auto sprite = UGUIAtlas::GetSprite(UGUIAtlas::AtlasType::Game, name)) image->sprite = sprite;
}
}  // namespace

void SharePanel::OpenSharePanel(const SkinTemplate& temp) {
    std::string key = "GA-Share-" + temp.key;
    // An unset key reads as 0, so the first call for a gun passes.
    if (PlayerPrefs::GetInt(key, 0) != 0) return;
    // Set before the panel shows: a gun's panel never comes again, whatever the answer.
    PlayerPrefs::SetInt(key, 1);
    PlayerPrefs::Save();
    SceneObject* canvas = SceneObject::Find("Canvas");
    if (!canvas) {
        Log::Warning(Str("SharePanel: no \"Canvas\" to open the panel of gun ", temp.key, " on"));
        return;
    }
    // The panel keeps this pointer, not a copy, so the template must outlive the panel.
    const SkinTemplate* gun = &temp;
    PanelManager::Create<SharePanel>("UI/Prefabs/SharePanel", canvas, [gun](SharePanel* p) { p->mSkinTemplate = gun; },
                                     PanelManager::CloseType::None, 0.9f, Ease::InOutSine);
}

void SharePanel::SuperOnAwake() {
    SceneObject* root = &gameObject();
    icon_gun = QelUtils::FindComponent<Image>(root, "icon_gun");
    if (auto* share = QelUtils::FindComponent<Button>(root, "Btn_share"))
        share->onClick += Event<>::Listener(this, &SharePanel::OnClickShare);
    if (auto* no = QelUtils::FindComponent<Button>(root, "Btn_no"))
        no->onClick += Event<>::Listener(this, &SharePanel::OnClickNo);
    screenshot = QelUtils::FindGameObjectByNameInAllChildren(root, "screenshot");
    // The string table holds a sprite name here, not a text to show, so the title picture follows
    // the language.
    if (StringTemplate* title = StringTemplate::Tem("@1115"))
        ShowGameSprite(QelUtils::FindComponent<Image>(root, "sp_top_icon"), title->text);
    const char* caption = QelUtils::GetLanguage() == "chinese" ? "sp_share_CN" : "sp_share";
    if (SceneObject* shown = QelUtils::FindGameObjectByNameInAllChildren(root, caption)) shown->SetActive(true);
}

void SharePanel::SuperOnStart() {
    if (!mSkinTemplate) return;
    ShowGameSprite(icon_gun.get(), mSkinTemplate->SkinIcon);
    if (auto* name = QelUtils::FindComponent<Text>(&gameObject(), "tx_name")) name->SetText(StringTemplate::TextOf(mSkinTemplate->SkinName));
}

void SharePanel::OnClickShare() {
    if (!mSkinTemplate) return;
    GameApplication* app = GameApplication::Instance();
    app->EngineAnalyticsCustom("SharePanel", AnalyticsParams{{"gunid", mSkinTemplate->key}});
    SceneObject* root = &gameObject();
    // The order matters: the layout gets its gun sprite and is switched on before the capture, and
    // is switched off after it, so that the picture can contain it and the player's view does not
    // keep it.
    ShowGameSprite(QelUtils::FindComponent<Image>(root, "icon_shot"), mSkinTemplate->SkinIcon);
    if (screenshot) screenshot->SetActive(true);
    std::shared_ptr<Texture2D> picture;
    SceneObject* cameraObject = SceneObject::Find("Camera");
    if (Camera* camera = cameraObject ? cameraObject->GetComponent<Camera>() : nullptr)
        picture = QelUtils::Snapshoot(*camera, kShotWidth, kShotHeight, kShotWidth, kShotHeight);
    else
        Log::Warning("SharePanel: no \"Camera\" to capture; sharing a blank picture");
    // Share takes the picture by dereference, so there must be one: without a camera, or when the
    // capture gives none, a black 634 by 988 image stands in.
    if (!picture) picture = std::make_shared<Texture2D>(kShotWidth, kShotHeight, Color::black());
    // The picture's thumbnail stays hidden until there is a picture (a raw image without one is a white box).
    if (auto* raw = QelUtils::FindComponent<RawImage>(root, "RawImage")) {
        raw->texture = picture;
        raw->gameObject().SetActive(true);
    }
    if (screenshot) screenshot->SetActive(false);
    app->Share(*picture);
    // The reward panel pays the gems only while the lobby is off; with it on it only plays.
    GemFlyPanel::Open(0, 0, kShareGems);
    // The panel fades for 0.3 s before it goes, while OnClickNo removes it directly.
    FadeOutAndDestroy({}, 0.3f, Ease::Linear);
}

void SharePanel::OnClickNo() { DirectDestroy(); }
