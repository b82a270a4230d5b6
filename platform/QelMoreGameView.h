// QelMoreGameView: the view of one promoted game, added by QelMoreGame::Show to an object
// built from the view template (children "GifPlay", "Play", "Name", "Title", "PlayText").
// A click on the view, or on its "Play" button, opens the game's link.
#pragma once
#include <string>

#include "engine/core/Component.h"

class QelMoreGameView : public engine::Component {
    COMPONENT(QelMoreGameView)
public:
    // The open view; null when none is alive.
    static inline engine::Ref<QelMoreGameView> LastMoreGameView;

    // Shows the GIF, the texts and wires the clicks. A child the template lacks is logged.
    void SetInformation(const std::string& gifPath, const std::string& name, const std::string& title,
                        const std::string& buttonText, const std::string& url);
    // Opens the link through the application object, when it is an http or https address.
    void OnClick();
    // Only http:// and https:// addresses with no spaces or control characters.
    static bool IsWebLink(const std::string& url);

    const std::string& url() const { return mUrl; }
    const std::string& moregameName() const { return mMoregameName; }

    void Awake() override;
    void OnDestroy() override;

private:
    std::string mUrl;
    std::string mMoregameName;
};
