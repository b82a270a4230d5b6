// PopupTipsPanel: the game-wide toast (one at a time, 2 s of game time, then its closing clip)
// and the queue of top banners (icon and text, one playing of the banner clip each).
//   PopupTipsPanel::PopupTips(StringTemplate::Tem("@1019")->text);
//   PopupTipsPanel::PopupTips("ach_icon_3", "First blood");
#pragma once
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

class PopupTipsPanel : public engine::Component {
    COMPONENT(PopupTipsPanel)
public:
    struct IconTipsData {
        std::string Icon;
        std::string Txt;
        IconTipsData(std::string icon, std::string txt) : Icon(std::move(icon)), Txt(std::move(txt)) {}
    };

    static constexpr float kToastSeconds = 2.0f;
    // Where the toast's box sits: this far (canvas units) above the screen's bottom edge, or
    // below its top edge; clear of the lobby's dialog cards and of its top and bottom buttons.
    static constexpr float kLowToastY = 460.0f;
    static constexpr float kHighToastY = 500.0f;

    // The live toast and the live banner; read as none once their objects are gone.
    static inline engine::Ref<PopupTipsPanel> mPopupTipsPanel;
    static inline engine::Ref<PopupTipsPanel> mPopupTopIconPanel;

    engine::Ref<engine::Animator> mAnimator;
    std::vector<IconTipsData> lis_IconTipsData;

    static void PopupTips(const std::string& txt);
    static void PopupTips(const std::string& icon, const std::string& txt);

    void SetText(const std::string& txt);
    // The toast takes the half of the screen away from the last press (screen pixels): what it
    // speaks of is what the finger has just pressed, which stays in view.
    void PlaceAwayFrom(engine::Vector2 press);
    void SetIconText(const std::string& icon, const std::string& txt);
    void OpenAnimator();
    void DestroyTips();
    void PopupNextTop();

    void Awake() override;
    void Start() override;

private:
    static PopupTipsPanel* Build(const char* path, const char* parentPath);
    void TakeAnimator();
};
