// RewardedVideo: a rewarded-video offer as every offer screen makes it. With no video the toast
// "@1021" shows and nothing changes. A video's end is reported as "rewardedVideo" with `from`
// and `keys` (GameApplication::ReportRewardedVideo); an earned one then runs `earned` (the
// screen's own events) and the owner's "GetRaw" 0.3 s later (a delayed call by name); one not
// earned runs `failed`.
// One video at a time: Show does nothing while one is pending, until the owner calls Done (in
// its GetRaw) or the video fails. A video that finishes once the owner is gone runs `late`: the
// credit it was watched for, which must not need the owner; an offer whose reward is an action
// on its screen gives none, and the late video starts nothing.
//   mVideo.Show(*this, "shop", {{"skinkey", key}}, [key] { Send("Ads_shop_" + key, ...); });
#pragma once
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/services/Analytics.h"

class RewardedVideo {
public:
    static constexpr float kRewardDelay = 0.3f;

    // False when no video was started (none available, or one still pending).
    bool Show(engine::Component& owner, const std::string& from, const engine::AnalyticsParams& keys,
              std::function<void()> earned, std::function<void()> failed = {}, std::function<void()> late = {});
    void Done() { mPending = false; }
    bool pending() const { return mPending; }

    // The reward panel over "Canvas" (credited in the caller's commit); with the lobby on its
    // gems are not paid, so it only plays. Late videos open it as the ones in time do.
    static void OpenRewardPanel(int gemCount);
    // The toast with the string-table text of key.
    static void Toast(const std::string& key);

private:
    bool mPending = false;
};
