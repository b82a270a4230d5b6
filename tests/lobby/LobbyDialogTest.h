// Fixture of the lobby dialog tests: the lobby of LobbyTest with rewarded videos the test
// controls. On the desktop path a video is there or not (videoAvailable) and answers at once;
// LobbyDialogOnDevice takes the device's path, where a video answers only when the test says
// (FinishVideo), or never.
#pragma once
#include <memory>
#include <string>

#include "engine/services/Analytics.h"
#include "engine/ui/Selectable.h"
#include "platform/QelApplicationImp.h"
#include "platform/QelApplicationStandaloneImp.h"
#include "platform/QelNativeBridge.h"
#include "platform/QelRecordingBridge.h"
#include "LobbyTest.h"

class LobbyDialogTest : public LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        QelApplicationStandaloneImp::SetCoin([this] { return videoAvailable; });
    }
    void TearDown() override {
        QelApplicationStandaloneImp::SetCoin([] { return false; });
        LobbyTest::TearDown();
    }

    // Presses the button of that name inside the dialog.
    void Tap(const char* dialog, const char* button) const {
        auto* b = QelUtils::FindComponent<engine::Button>(Find(dialog), button);
        ASSERT_NE(b, nullptr) << dialog << "/" << button;
        b->onClick();
    }
    bool Shown(const char* dialog) const { return Find(dialog)->activeSelf(); }
    // Lets a close animation (0.3 s) run to its end.
    void LetClose() { Frames(25); }
    static int Sent(const std::string& name) {
        int n = 0;
        for (auto& e : engine::Analytics::Sent()) n += e.name == name;
        return n;
    }

    bool videoAvailable = true;
};

class LobbyDialogOnDevice : public LobbyDialogTest {
protected:
    void SetUp() override {
        QelApplicationImp::UseStandalone(false);
        auto bridge = std::make_unique<QelRecordingBridge>();
        bridge->boolAnswers["IsIncentivizedAdAvailableForTag"] = true;
        mBridge = bridge.get();
        QelNativeBridge::SetCurrent(std::move(bridge));
        LobbyDialogTest::SetUp();
    }
    void TearDown() override {
        LobbyDialogTest::TearDown();
        QelNativeBridge::SetCurrent(nullptr);
        QelApplicationImp::UseStandalone(true);
    }
    // The platform reports the video on screen as watched to its end or not, then closed.
    static void FinishVideo(bool watched) {
        GameApplication* app = GameApplication::Instance();
        if (watched) app->callback_didCompleteAdWithTag("");
        else app->callback_didFailToCompleteAdWithTag("");
        app->callback_didHideAdWithTag("");
    }
    int VideosAsked() const {
        int n = 0;
        for (const NativeCall& c : mBridge->calls) n += c.method.find("ShowIncentivizedAd") != std::string::npos;
        return n;
    }

private:
    QelRecordingBridge* mBridge = nullptr;
};
