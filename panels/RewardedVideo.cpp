/*
 * Runs one rewarded video for an owner component and sorts its end into three cases: earned with
 * the owner alive, earned too late, or failed. Show starts it and sets the pending flag; a failure
 * clears it in the callback, an earned video leaves that to the owner's Done.
 */
#include "panels/RewardedVideo.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "framework/tables/StringTemplate.h"
#include "panels/GemFlyPanel.h"
#include "panels/PopupTipsPanel.h"
#include "platform/GameApplication.h"

using namespace engine;

bool RewardedVideo::Show(Component& owner, const std::string& from, const AnalyticsParams& keys,
                         std::function<void()> earned, std::function<void()> failed, std::function<void()> late) {
    if (mPending) return false;
    GameApplication* app = GameApplication::Instance();
    if (!app || !app->IsIncentivizedAdAvailable()) {
        Toast("@1021");
        return false;
    }
    // Set before the call, as the callback may run inside it and a failure must be able to clear
    // the flag.
    mPending = true;
    Ref<Component> self(&owner);
    app->ShowIncentivizedAd([this, self, from, keys, earned = std::move(earned), failed = std::move(failed),
                             late = std::move(late)](bool ok) {
        // The owner is checked before mPending is touched: held as a member, this object goes with
        // its owner.
        Component* live = self.get();
        if (!live) {
            if (!ok) return;
            GameApplication::ReportRewardedVideo(true, from, keys);
            Log::Info(Str("\"", from, "\": a video finished after its screen closed; ",
                          late ? "it pays what it was watched for" : "it starts nothing"));
            if (late) {
                if (earned) earned();
                late();
            }
            return;
        }
        if (ok) {
            GameApplication::ReportRewardedVideo(true, from, keys);
            if (earned) earned();
            live->Invoke("GetRaw", kRewardDelay);
            return;
        }
        mPending = false;
        GameApplication::ReportRewardedVideo(false, from, keys);
        if (failed) failed();
    });
    return true;
}

void RewardedVideo::OpenRewardPanel(int gemCount) { GemFlyPanel::Open(0, 0, gemCount); }

void RewardedVideo::Toast(const std::string& key) { PopupTipsPanel::PopupTips(StringTemplate::TextOf(key)); }
