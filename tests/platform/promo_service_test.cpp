/*
 * Runs the cross-promotion service against a local server, from the manifest through the banner
 * downloads to the view and its link. A test lays out the server's replies, calls Fetch and runs
 * frames until a state or a log line shows that the step is reached. It then compares the game
 * list, the files in the service's folder, the request counts and the log. Frames and short real
 * sleeps alternate, because downloads progress outside the frame loop while their results are
 * taken up inside it.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/services/SystemLanguage.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/CryptUtils.h"
#include "framework/QelUtils.h"
#include "platform/GameApplication.h"
#include "platform/GifFrames.h"
#include "platform/QelMoreGame.h"
#include "platform/QelMoreGameView.h"
#include "tests/platform/LoopbackServer.h"
#include "tests/platform/PlatformTest.h"
#include "tests/platform/promo_fixtures.h"

using namespace engine;
using plat_test::LoopbackServer;
using State = QelMoreGame::MoreGameState;
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {
class PromoService : public plat_test::PlatformTest {
protected:
    // The retry scale turns a wait of 8 s into 8 ms. The startup scene is emptied because some
    // tests bring up GameApplication and should get their own objects, not a game scene.
    void SetUp() override {
        PlatformTest::SetUp();
        QelMoreGame::sRetryWaitScale = 0.001f;
        SystemLanguage::SetOverride("English");
        mScene = GameApplication::StartupScene;
        GameApplication::StartupScene = "";
    }
    // These settings are static and outlive the fixture, so they are put back for the tests that
    // follow.
    void TearDown() override {
        GameApplication::StartupScene = mScene;
        SystemLanguage::ClearOverride();
        QelMoreGame::sRetryWaitScale = 1.0f;
        PlatformTest::TearDown();
    }

    // Frames until done() holds; the downloads run on real time meanwhile.
    bool RunUntil(const std::function<bool()>& done) {
        // Gives up after 5000 rounds, at least 5 s of sleeping. The condition is tested before
        // each frame, so no further frame runs once it holds and the caller sees the state of that
        // moment.
        for (int i = 0; i < 5000; ++i) {
            if (done()) return true;
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The last round ends with a frame, whose effect has not been tested yet.
        return done();
    }
    // Searches the whole log, so a line written before the call counts at once. Clear the log
    // first when a new occurrence is meant.
    bool Logged(const std::string& part) {
        return RunUntil([&] { return log.Contains(part); });
    }
    static std::string Md5(const std::string& s) { return CryptUtils::Md5(Bytes(s.begin(), s.end())); }
    fs::path Folder() const { return Application::persistentDataPath() / "QelMoreGame"; }
    // The service adds a number as query to its requests; the server finds its replies by the path
    // alone.
    void ServeManifest(const Json& manifest) { server.Set("/promo/manifest.json", {{200, manifest.dump()}}); }
    // An open game whose GIF lies at /promo/<id>/<id>.gif.
    static Json Game(const std::string& id, const std::string& hash) {
        // The relative "gif" is resolved by the service to the host, the id and this name, the
        // place where the tests serve it.
        return {{"open", true}, {"name", id}, {"gif-hash", hash}, {"gif", id + ".gif"}, {"url", "https://" + id + ".example"}};
    }
    // "own" is the id of the running game, which the service leaves out of its list.
    QelMoreGame* Start() {
        QelMoreGame* service = QelMoreGame::Instance();
        service->Fetch("own", server.Url("/promo"));
        return service;
    }
    // Null while the id is not listed, which includes the time before the manifest has arrived.
    // The result points into the service's list, so don't keep it while the list may be rebuilt.
    static const QelMoreGame::MoreGameInfo* Entry(QelMoreGame* s, const std::string& id) {
        for (auto& info : s->moreGameList())
            if (info.GameID == id) return &info;
        return nullptr;
    }

    LoopbackServer server;
    const std::string gif = promo_test::TwoFrameGif();
    std::string mScene;
};
}  // namespace

TEST_F(PromoService, ManifestListsOnlyUsableOpenGamesInDocumentOrder) {
    // Traditional Chinese gives the suffix "-chinese", so "name-chinese" wins over "name". Zeta
    // has no title or button text with that suffix and falls back to the plain keys.
    SystemLanguage::SetOverride("ChineseTraditional");
    // The ordered JSON type keeps the entries as written; the library's default type sorts keys
    // and would put alpha before zeta. "open" may be true or the text "True", but the number 1 is
    // refused. The ids "../up" and "a/b" and the last two GIF names would lead out of the place
    // meant for them.
    Json manifest = {
        {"own", Game("own", "H0")},
        {"zeta", {{"open", "True"}, {"name", "Zeta"}, {"name-chinese", "Zeta CN"}, {"title", "Shoot"},
                  {"play", "Play"}, {"gif-hash", "H1"}, {"gif", "banner.gif"}, {"url", "https://zeta.example"}}},
        {"alpha", {{"open", true}, {"name", "Alpha"}, {"gif-hash", "H2"},
                   {"gif", server.Url("/cdn/alpha.gif")}, {"url", "https://alpha.example"}}},
        {"closed", {{"open", false}, {"gif-hash", "H"}, {"gif", "c.gif"}, {"url", "https://c.example"}}},
        {"noopen", {{"gif-hash", "H"}, {"gif", "n.gif"}, {"url", "https://n.example"}}},
        {"badopen", {{"open", 1}, {"gif-hash", "H"}, {"gif", "b.gif"}, {"url", "https://b.example"}}},
        {"nourl", {{"open", true}, {"gif-hash", "H"}, {"gif", "u.gif"}}},
        {"notobject", 5},
        {"../up", Game("up", "H")},
        {"a/b", Game("ab", "H")},
        {"updir", {{"open", true}, {"gif-hash", "H"}, {"gif", "../x.gif"}, {"url", "https://x.example"}}},
        {"subdir", {{"open", true}, {"gif-hash", "H"}, {"gif", "a/b.gif"}, {"url", "https://x.example"}}},
    };
    ServeManifest(manifest);
    QelMoreGame* service = Start();
    // No frame has run yet: the state changes inside Fetch itself.
    EXPECT_EQ(service->state(), State::fetching);
    ASSERT_TRUE(Logged("moregame manifest 下载成功:"));

    EXPECT_EQ(service->systemLanguage(), "-chinese");
    ASSERT_EQ(service->moreGameList().size(), 2u);
    const auto& zeta = service->moreGameList()[0];
    EXPECT_EQ(zeta.GameID, "zeta");
    EXPECT_EQ(zeta.Name, "Zeta CN");
    EXPECT_EQ(zeta.Title, "Shoot");
    EXPECT_EQ(zeta.ButtonText, "Play");
    EXPECT_EQ(zeta.GifHash, "H1");
    EXPECT_EQ(zeta.URL, "https://zeta.example");
    // A relative GIF name goes below the host and the game's id, while alpha's full address is
    // taken as it stands.
    EXPECT_EQ(zeta.GifHostPath, server.Url("/promo/zeta/banner.gif"));
    // The local file is named after the id, not after the remote "banner.gif". That is why an id
    // with a path in it can't be accepted.
    EXPECT_EQ(zeta.GifLocalPath, (Folder() / "zeta.gif").string());
    // The server has no reply for this GIF, so the entry is listed but not complete.
    EXPECT_FALSE(zeta.Completed);
    const auto& alpha = service->moreGameList()[1];
    EXPECT_EQ(alpha.GameID, "alpha");
    EXPECT_EQ(alpha.Title, "");
    EXPECT_EQ(alpha.GifHostPath, server.Url("/cdn/alpha.gif"));

    // Entries that offer a game but can't be used leave a log line with their id; the game itself
    // and the entries that are not open are passed over silently.
    for (const char* id : {"badopen", "nourl", "notobject", "../up", "a/b", "updir", "subdir"})
        EXPECT_TRUE(log.Contains(std::string("entry '") + id + "' skipped")) << id;
    for (const char* id : {"own", "closed", "noopen"}) EXPECT_FALSE(log.Contains(std::string("'") + id + "'")) << id;
    EXPECT_TRUE(fs::is_directory(Folder()));
    // This is where "../up" would have landed if the id had been joined to the folder.
    EXPECT_FALSE(fs::exists(Application::persistentDataPath() / "up.gif"));
}

TEST_F(PromoService, FetchRunsOnceWithValidAddresses) {
    server.Set("/promo/manifest.json", {{200, Json{{"g1", {{"open", true}, {"gif-hash", Md5(gif)},
                                                           {"gif", "banner one.gif"}, {"url", "https://g1.example"}}}}
                                                      .dump()}});
    server.Set("/promo/g1/banner%20one.gif", {{200, gif}});
    QelMoreGame* service = QelMoreGame::Instance();
    // A call without a host must not use up the single run, or the next call would do nothing.
    service->Fetch("own", "");
    EXPECT_EQ(service->state(), State::none);  // no host, nothing starts

    service->Fetch("own", server.Url("/promo"));
    // Comes while the first run is under way and is ignored: both the id and the host stay those
    // of the first call.
    service->Fetch("other", server.Url("/elsewhere"));
    EXPECT_EQ(service->gameID(), "own");
    // The missing slash is added, so paths can be appended directly.
    EXPECT_EQ(service->host(), server.Url("/promo/"));
    ASSERT_TRUE(RunUntil([&] { return service->state() == State::fetchsucceed; }));

    auto targets = server.Targets();
    // One manifest and one GIF: the ignored second call sent nothing. Both addresses end in a
    // numeric query, and the space in the file name goes out as %20.
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_TRUE(std::regex_match(targets[0], std::regex(R"(/promo/manifest\.json\?[0-9]+)"))) << targets[0];
    EXPECT_TRUE(std::regex_match(targets[1], std::regex(R"(/promo/g1/banner%20one\.gif\?[0-9]+)"))) << targets[1];
    EXPECT_EQ(testing_support::ReadFile(Folder() / "g1.gif"), gif);
    EXPECT_TRUE(log.Contains("moregame GIF 同步完毕!"));

    // A host that already ends in "/" is kept as it is.
    auto* second = SceneObject::Create("second")->AddComponent<QelMoreGame>();
    second->Fetch("own", server.Url("/promo/"));
    EXPECT_EQ(second->host(), server.Url("/promo/"));
    // A component made by hand does not take the place of the first instance.
    EXPECT_EQ(QelMoreGame::Instance(), service);
}

TEST_F(PromoService, DigestsMatchWhateverTheirCase) {
    // The files have to be there before the service starts, since it compares what is on disk with
    // the listed digests.
    fs::create_directories(Folder());
    std::ofstream(Folder() / "keep.gif", std::ios::binary) << gif;
    std::ofstream(Folder() / "lower.gif", std::ios::binary) << gif;
    std::ofstream(Folder() / "stale.gif", std::ios::binary) << "an older banner";
    std::string lower = Md5(gif);
    // The cast matters because tolower is undefined for negative char values.
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ServeManifest({{"keep", Game("keep", Md5(gif))},
                   {"lower", Game("lower", lower)},
                   {"stale", Game("stale", lower)},
                   {"fresh", Game("fresh", lower)}});
    // There is no reply for keep and lower, as their files already match and must not be
    // requested.
    server.Set("/promo/stale/stale.gif", {{200, gif}});
    server.Set("/promo/fresh/fresh.gif", {{200, gif}});
    QelMoreGame* service = Start();
    ASSERT_TRUE(RunUntil([&] { return service->state() == State::fetchsucceed; }));

    // Files with the listed digest stay, whatever its case; the stale and the missing banner
    // are downloaded once each and kept.
    for (const char* id : {"keep", "lower", "stale", "fresh"}) EXPECT_TRUE(Entry(service, id)->Completed) << id;
    EXPECT_EQ(server.Count("/promo/keep/keep.gif"), 0);
    EXPECT_EQ(server.Count("/promo/lower/lower.gif"), 0);
    EXPECT_EQ(server.Count("/promo/stale/stale.gif"), 1);
    EXPECT_EQ(server.Count("/promo/fresh/fresh.gif"), 1);
    EXPECT_EQ(testing_support::ReadFile(Folder() / "stale.gif"), gif);
}

TEST_F(PromoService, OnlyWholeDownloadsWithTheListedDigestAreKept) {
    ServeManifest({{"wrong", Game("wrong", Md5(gif))}, {"cut", Game("cut", Md5(gif))}, {"gone", Game("gone", Md5(gif))}});
    // Replies are served in list order, one per request: first a bad one, then the right file.
    // "wrong" arrives whole but has another digest, "cut" announces the full size and sends 10
    // bytes, and "gone" is a 404.
    server.Set("/promo/wrong/wrong.gif", {{200, "GIF89a but not the listed file"}, {200, gif}});
    server.Set("/promo/cut/cut.gif", {{200, gif.substr(0, 10), static_cast<long>(gif.size())}, {200, gif}});
    server.Set("/promo/gone/gone.gif", {{404, "gone"}, {200, gif}});
    QelMoreGame* service = Start();
    // This state needs every listed banner in place, so reaching it means that all three second
    // attempts were kept.
    ASSERT_TRUE(RunUntil([&] { return service->state() == State::fetchsucceed; }));

    // Each was refused once and fetched again: a refused download is never marked complete.
    for (const char* id : {"wrong", "cut", "gone"}) {
        EXPECT_EQ(server.Count(std::string("/promo/") + id + "/" + id + ".gif"), 2) << id;
        EXPECT_EQ(testing_support::ReadFile(Folder() / (std::string(id) + ".gif")), gif) << id;
        // The download's temporary file must not stay behind, neither after the refusal nor after
        // the success.
        EXPECT_FALSE(fs::exists(Folder() / (std::string(id) + ".gif.tmp"))) << id;
    }
    EXPECT_EQ(log.Count("moregame gif获取失败:"), 3);
    EXPECT_TRUE(log.Contains("has the digest"));
}

TEST_F(PromoService, FailedFetchesAreRetriedAfterADoublingWait) {
    Json manifest = {{"g1", Game("g1", Md5(gif))}};
    // The first reply fails by its status and the second by its content, though it comes with
    // status 200; the third is usable.
    server.Set("/promo/manifest.json", {{404, "no"}, {200, "{not json"}, {200, manifest.dump()}});
    server.Set("/promo/g1/g1.gif", {{503, "busy"}, {200, gif}});
    QelMoreGame* service = Start();
    // This is the wait that the next failure will use, not one already running. After the first
    // failure the log says 8 s and the value reads 16.
    EXPECT_EQ(service->nextReloadTime(), 8);

    ASSERT_TRUE(Logged("OnLoadManifest again in 8 s"));
    // Logged returns before another frame runs, so the retry has not yet changed the state back.
    EXPECT_EQ(service->state(), State::fetchfailed);
    EXPECT_TRUE(log.Contains("moregame manifest获取失败:HTTP status 404"));
    EXPECT_EQ(service->nextReloadTime(), 16);

    ASSERT_TRUE(Logged("OnLoadManifest again in 16 s"));
    EXPECT_TRUE(log.Contains("moregame manifest获取失败:the manifest is no JSON"));
    EXPECT_EQ(service->state(), State::fetchfailed);

    // Manifest and GIF share the one wait, which keeps doubling.
    ASSERT_TRUE(Logged("OnLoadGif again in 32 s"));
    EXPECT_EQ(service->state(), State::fetchfailed);
    ASSERT_TRUE(RunUntil([&] { return service->state() == State::fetchsucceed; }));
    // Three failures took the wait from 8 over 16 and 32 to 64, and the successful manifest in
    // between did not reset it.
    EXPECT_EQ(service->nextReloadTime(), 64);
    EXPECT_EQ(server.Count("/promo/manifest.json"), 3);
}

TEST_F(PromoService, ABannerThatCannotBeWrittenDoesNotHoldUpTheOthers) {
    // The download itself succeeds; putting the file in place is what fails, because a folder
    // holds the name.
    fs::create_directories(Folder() / "stuck.gif");  // a folder where the file should go
    ServeManifest({{"stuck", Game("stuck", Md5(gif))}, {"fine", Game("fine", Md5(gif))}});
    server.Set("/promo/stuck/stuck.gif", {{200, gif}});
    server.Set("/promo/fine/fine.gif", {{200, gif}});
    QelMoreGame* service = Start();

    // Waiting for fetchsucceed would never end here, as stuck can't complete. Entry is tested
    // first because it is null until the manifest is read.
    ASSERT_TRUE(RunUntil([&] { return Entry(service, "fine") && Entry(service, "fine")->Completed; }));
    EXPECT_FALSE(Entry(service, "stuck")->Completed);
    EXPECT_TRUE(log.Contains("cannot replace"));
    EXPECT_FALSE(fs::exists(Folder() / "stuck.gif.tmp"));
    // One finished banner is enough to show something, even while another is still failing.
    EXPECT_TRUE(service->CanShow());
    ASSERT_TRUE(RunUntil([&] { return server.Count("/promo/stuck/stuck.gif") >= 2; }));  // and goes on trying
}

TEST_F(PromoService, ShowFillsOneViewFromTheTemplateAndItsClicksOpenTheLink) {
    ServeManifest({{"g1", {{"open", true}, {"name", "Gun One"}, {"title", "Aim and fire"}, {"play", "PLAY"},
                           {"gif-hash", Md5(gif)}, {"gif", "g1.gif"}, {"url", "https://g1.example/?from=goldshot"}}}});
    server.Set("/promo/g1/g1.gif", {{200, gif}});
    SceneObject* parent = SceneObject::Create("Canvas");
    QelMoreGame* service = QelMoreGame::Instance();
    // Nothing has been fetched yet, so Show has to refuse with null and not build an empty view.
    EXPECT_FALSE(service->CanShow());
    EXPECT_EQ(service->Show(parent), nullptr);  // nothing ready yet

    service->Fetch("own", server.Url("/promo"));
    ASSERT_TRUE(RunUntil([&] { return service->state() == State::fetchsucceed; }));
    ASSERT_TRUE(service->CanShow());
    // Cleared so that the check for "QelMoreGameView:" below sees only lines written while this
    // view is built and filled.
    log.Clear();
    QelMoreGameView* view = service->Show(parent);
    ASSERT_NE(view, nullptr);
    // The static reference follows the view's life: it is set by Show and reads null once the view
    // is gone.
    EXPECT_EQ(QelMoreGameView::LastMoreGameView.get(), view);
    EXPECT_EQ(view->gameObject().parent(), parent);
    EXPECT_FALSE(log.Contains("QelMoreGameView:"));  // every child the view looks up is there
    SceneObject* root = &view->gameObject();
    EXPECT_EQ(QelUtils::FindComponent<Text>(root, "Name")->text(), "Gun One");
    EXPECT_EQ(QelUtils::FindComponent<Text>(root, "Title")->text(), "Aim and fire");
    EXPECT_EQ(QelUtils::FindComponent<Text>(root, "PlayText")->text(), "PLAY");
    EXPECT_EQ(view->moregameName(), "Gun One");
    auto* player = QelUtils::FindComponent<GifPlayer>(root, "GifPlay");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->animation().frames.size(), 2u);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(QelUtils::FindComponent<RawImage>(root, "GifPlay")->color, Color::white());

    // The banner is still complete; it is the open view that blocks a second one until Hide.
    EXPECT_FALSE(service->CanShow());
    EXPECT_EQ(service->Show(parent), nullptr);  // one view at a time

    // Brought up before the log is cleared, so that its start-up lines stay out of it.
    GameApplication::Instance();
    log.Clear();
    // The play button and the button on the root itself lead to the same link, hence two log
    // lines.
    QelUtils::FindComponent<Button>(root, "Play")->onClick();
    root->GetComponent<Button>()->onClick();
    EXPECT_EQ(log.Count("OpenURL:https://g1.example/?from=goldshot"), 2);

    service->Hide();
    // The view is expected to be gone after one more frame, and the service can then show again.
    Frames(1);
    EXPECT_EQ(QelMoreGameView::LastMoreGameView.get(), nullptr);
    EXPECT_TRUE(service->CanShow());
}

TEST_F(PromoService, OnlyWebLinksAreOpened) {
    struct Case {
        const char* url;
        bool web;
    } cases[] = {
        {"https://a.example/x", true}, {"HTTP://A.EXAMPLE", true}, {"", false},
        {"javascript:alert(1)", false}, {"file:///etc/passwd", false}, {"intent://x#Intent;end", false},
        {"market://details?id=x", false}, {"https://", false}, {"https://a b.example", false},
    };
    // The scheme is compared without regard to case. A scheme with no host behind it and an
    // address with a space in it are refused like foreign schemes.
    for (auto& c : cases) EXPECT_EQ(QelMoreGameView::IsWebLink(c.url), c.web) << c.url;

    GameApplication::Instance();
    // The object has none of the template's children, so SetInformation must also cope with
    // finding no text or image to fill.
    auto* view = SceneObject::Create("bare")->AddComponent<QelMoreGameView>();
    view->SetInformation("", "name", "title", "play", "javascript:alert(1)");
    log.Clear();
    // SetInformation takes the bad link without objection; the refusal comes at the click, which
    // logs it and opens nothing.
    view->OnClick();
    EXPECT_FALSE(log.Contains("OpenURL:"));
    EXPECT_TRUE(log.Contains("is no web link"));
}
