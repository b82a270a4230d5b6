// LobbyDialog: what the lobby's dialogs share. A dialog is an object of the lobby panel's
// template and shows while it is active: Open() shows it and plays its animator's "open";
// PlayClose() plays "close", whose animation event "ActiveToOFF" runs ActiveToOFF (the dialog's
// closing handler; by default it hides the dialog).
//   Wire("btn_close", [this] { if (!isClick) PlayClose(); });
//   Wire("Btn_ads", [this] { PlayVideo("NewWeapon", "event_8"); });   // GetRaw() 0.3 s after
// isClick is set while a choice is carried out and from the moment "close" plays: a second tap,
// a second callback or a tap during the close pays nothing more. A video on screen only blocks
// another video, so a close still works when the platform never reports back. A video that
// finishes after its dialog closed (or opened again) runs the `late` step its button gave: the
// credit it was watched for, paid once with what the dialog held when the video began; a dialog
// whose reward is an action on its screen gives none, and the late video starts nothing.
#pragma once
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Animator;
class Button;
class Image;
class SceneObject;
}  // namespace engine

class LobbyDialog : public engine::Component {
public:
    static constexpr float kRewardDelay = 0.3f;  // from a finished video to its reward

    engine::Ref<engine::Animator> animator;
    bool isClick = false;

    void Awake() override;
    // Showing the dialog is a new opening (also when the lobby shows it without Open).
    void OnEnable() override;
    bool IsShown() const;
    // Counts the openings: a callback made for one opening knows when it has gone.
    int Opening() const { return mOpening; }

protected:
    void Open();
    void PlayClose();
    virtual void ActiveToOFF();
    // The video button: nothing during a choice or while a video is out. `late` must not need
    // the dialog: it may run after the dialog is gone.
    void PlayVideo(const std::string& from, const std::string& trackerEvent, std::function<void()> late = {});
    // The dialog's own analytics of a finished video.
    virtual void OnVideoFinished() {}
    // The reward of a finished video, 0.3 s after it (and of the buttons that call it).
    virtual void GetRaw() {}
    // A video is on screen (its result not yet in).
    bool VideoOut() const { return mVideoOut; }
    // The button child of that name calls `handler` (logged when the template lacks it).
    engine::Button* Wire(const char* name, std::function<void()> handler);

private:
    void BeginOpening();
    // False when the video came too late for this opening.
    bool OnVideoResult(int opening, const std::string& trackerEvent, bool finished);

    int mOpening = 0;
    bool mVideoOut = false;
    bool mClosing = false;
};

// The rewarded video of a lobby offer named `from` (the "from" of its analytics): false, after
// the toast "@1021", when none is there; otherwise `done` hears the result, after which
// "rewardedVideo" (finish, or fail with the reason and network) has gone out.
bool ShowLobbyVideo(const std::string& from, std::function<void(bool finished)> done);

// A video of `from` that finished after its screen closed: logged, then `late` pays what it was
// watched for (none: it starts nothing).
void PayLateVideo(const std::string& from, const std::string& trackerEvent, const std::function<void()>& late);

// Shows the Game atlas sprite of that name (an image or a name that is not there is left alone).
void SetGameSprite(engine::Image* image, const std::string& name);

// The button of that name below root calls `handler`; none, logged as a fault of `owner`'s
// template, when there is no such button.
engine::Button* WireButton(engine::SceneObject& root, const char* name, std::function<void()> handler,
                           const std::string& owner);
