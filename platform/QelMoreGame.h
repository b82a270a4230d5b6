// QelMoreGame: the cross-promotion service. Fetch downloads the manifest of the games to
// promote from a base address, checks the GIF banners already in the data folder against
// their listed MD5 digests and downloads the missing or stale ones; Show then puts one ready
// game, picked at random, into a view built from an object template.
//   QelMoreGame::Instance()->Fetch("goldshot", "https://example.com/moregame/");
//   if (QelMoreGame::Instance()->CanShow()) QelMoreGame::Instance()->Show(parent);
// Failed downloads are retried after 8, 16, 32... seconds (one doubling wait for all).
#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

class QelMoreGameView;

class QelMoreGame : public engine::Component {
    COMPONENT(QelMoreGame)
public:
    enum class MoreGameState { none = 0, fetching = 1, fetchsucceed = 2, fetchfailed = 3 };

    struct MoreGameInfo {
        std::string GameID;
        std::string Name;
        std::string Title;
        std::string GifLocalPath;
        std::string GifHostPath;
        std::string GifHash;  // hex MD5 of the banner, in either case
        std::string ButtonText;
        std::string URL;
        bool Completed = false;  // the local GIF is known good
    };

    static constexpr const char* kObjectName = "__qel_moregame__";
    static constexpr const char* kDefaultTemplate = "Prefabs/MoreGameTemplate";

    // The live service; the first use creates its object, which survives scene loads.
    static QelMoreGame* Instance();
    // Every retry wait is multiplied by this (tests shorten them); the doubling counts seconds.
    static inline float sRetryWaitScale = 1.0f;

    // "<data folder>/QelMoreGame/", the folder created when missing.
    std::string MoreGamePath() const;

    // Starts the fetch once per service; later calls, and an empty host, are ignored.
    void Fetch(const std::string& gameID, const std::string& host);
    // Some game is ready and no view is open.
    bool CanShow() const;
    // A view of one ready game, under parent; null when CanShow is false or the template is missing.
    QelMoreGameView* Show(const std::string& path, engine::SceneObject* parent);
    QelMoreGameView* Show(engine::SceneObject* parent) { return Show(kDefaultTemplate, parent); }
    // Destroys the open view, if any.
    void Hide();

    MoreGameState state() const { return mCurrentState; }
    const std::vector<MoreGameInfo>& moreGameList() const { return mMoreGameList; }
    int nextReloadTime() const { return mNextReloadTime; }
    const std::string& gameID() const { return mGameID; }
    const std::string& host() const { return mHost; }
    const std::string& systemLanguage() const { return mSystemLanguage; }

    void Awake() override;
    void OnDestroy() override;

    // Reads a manifest into the list. False (with the reason) when the text is no JSON object;
    // an entry that cannot be used is skipped with a log line.
    bool ReadManifest(const std::string& text, std::string& error);

private:
    engine::Routine ManifestRoutine();
    engine::Routine GifRoutine(size_t index);
    void OnLoadManifest();
    void OnLoadGif();
    void Verifyfile();
    void ScheduleRetry(const std::string& method);
    void GifFailed(size_t index, const std::string& error);

    static inline engine::Ref<QelMoreGame> sInstance;

    MoreGameState mCurrentState = MoreGameState::none;
    std::vector<MoreGameInfo> mMoreGameList;
    size_t mVerifyIndex = 0;
    size_t mGifCursor = 0;  // where the search for the next missing GIF starts
    int mNextReloadTime = 8;
    std::string mGameID;
    std::string mHost;
    std::string mSystemLanguage;
};
