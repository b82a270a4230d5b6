/*
 * Runs the promotion service as a chain in which one step starts the next: ManifestRoutine fills
 * the list, Verifyfile marks the banners whose stored file still matches, and OnLoadGif with
 * GifRoutine fetches the rest one at a time. A failed download hands a method name to
 * ScheduleRetry, which re-enters the chain at the manifest or at the banners. The steps share the
 * list, addressed by index, and its Completed flags. CanShow and Show read those flags at any
 * moment, so one banner can be shown while others are still downloading.
 */
#include "platform/QelMoreGame.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/FileWrite.h"
#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/services/LocalClock.h"
#include "engine/services/SystemLanguage.h"
#include "framework/CryptUtils.h"
#include "framework/QelUtils.h"
#include "framework/ZebTools.h"
#include "platform/HttpFetch.h"
#include "platform/QelMoreGameView.h"

using namespace engine;
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

REGISTER_COMPONENT(QelMoreGame);

namespace {

constexpr HttpLimits kManifestLimits{10000, 30000, size_t(1) << 20};
constexpr HttpLimits kGifLimits{10000, 120000, size_t(8) << 20};
constexpr size_t kLoggedManifest = 2000;  // characters of the manifest that reach the log

// A digest handed back by the worker, for a routine to wait on.
struct DigestWait : AsyncOperation {
    std::string value;
};

std::string Lower(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes of UTF-8 text can be where char is signed.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// A name that stays inside the folder it is joined to: no separators, no "..", no controls.
bool IsPlainName(const std::string& s) {
    // Two dots are refused anywhere, so "a..b" fails as well as "..".
    if (s.empty() || s.find("..") != std::string::npos) return false;
    // Bytes from 0x80 up pass, so names in UTF-8 are accepted.
    for (unsigned char c : s)
        if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7f) return false;
    return true;
}

bool IsWebAddress(const std::string& s) { return s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0; }

// Seconds since 1970 on the local clock: digits only, so the address stays valid.
std::string WithTimeSuffix(const std::string& url) {
    // Requests made in different seconds get different addresses, so a cache keyed on the address
    // cannot answer with an older copy. An address that already has a query gets "&1700000000"
    // appended, one without gets "?1700000000".
    auto seconds = static_cast<long long>(std::floor(LocalClock::NowSeconds()));
    return url + (url.find('?') == std::string::npos ? "?" : "&") + std::to_string(seconds);
}

// A scalar member as text; none for a missing member, null, an object or an array.
std::optional<std::string> TextOf(const Json& game, const std::string& key) {
    auto it = game.find(key);
    if (it == game.end() || it->is_null() || it->is_structured()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    if (it->is_boolean()) return std::string(it->get<bool>() ? "True" : "False");
    // What is left here is a number, returned as its JSON text: 12 gives "12".
    return it->dump();
}

// Hexadecimal digests are the same in upper and lower case.
bool SameDigest(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

// "open" read as a bool: JSON true/false, or the texts "true"/"false" in any case.
std::optional<bool> ReadOpen(const Json& value) {
    // Numbers are not accepted: "open": 1 gives no value, and ReadManifest then skips the entry
    // with a log line.
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_string()) {
        std::string t = Lower(Trim(value.get<std::string>()));
        if (t == "true") return true;
        if (t == "false") return false;
    }
    return std::nullopt;
}

// Whole or not at all, through the game's one crash-safe writer.
bool WriteFileAtomic(const fs::path& file, const std::vector<uint8_t>& bytes, std::string& error) {
    return engine::FileWrite::Replace(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

}  // namespace

QelMoreGame* QelMoreGame::Instance() {
    if (auto* live = sInstance.get()) return live;
    SceneObject* obj = SceneObject::Create(kObjectName);
    DontDestroyOnLoad(obj);
    auto* service = obj->AddComponent<QelMoreGame>();
    sInstance = service;
    return service;
}

// Invoke finds the retry methods by these texts, so they must stay equal to the names that
// ManifestRoutine and GifFailed pass to ScheduleRetry.
void QelMoreGame::Awake() {
    if (!sInstance) sInstance = this;
    RegisterMethod("OnLoadManifest", &QelMoreGame::OnLoadManifest);
    RegisterMethod("OnLoadGif", &QelMoreGame::OnLoadGif);
}

void QelMoreGame::OnDestroy() {
    if (sInstance.get() == this) sInstance = nullptr;
}

// The result ends in a slash because ReadManifest appends the file name directly. When the folder
// cannot be created the path is still returned, and the failure shows up later, when a banner is
// written.
std::string QelMoreGame::MoreGamePath() const {
    fs::path dir = Application::persistentDataPath() / "QelMoreGame";
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        fs::create_directories(dir, ec);
        if (ec) Log::Warning(Str("moregame: cannot create ", dir.string(), ": ", ec.message()));
    }
    return dir.string() + "/";
}

void QelMoreGame::Fetch(const std::string& gameID, const std::string& host) {
    if (mCurrentState != MoreGameState::none) return;
    // Tested before the state changes, so a call with an empty host does not use up the one fetch
    // and a later call with a host still works.
    if (host.empty()) {
        Log::Warning("moregame: Fetch needs a host; nothing fetched");
        return;
    }
    mCurrentState = MoreGameState::fetching;
    std::string language = Lower(SystemLanguage::Name());
    // Any name containing "chinese" is reduced to that word, so ChineseSimplified and
    // ChineseTraditional both read manifest keys such as "name-chinese".
    if (language.find("chinese") != std::string::npos) language = "chinese";
    mSystemLanguage = "-" + language;
    mGameID = gameID;
    mHost = host.back() == '/' ? host : host + "/";
    // The suffix, the game id and the host must be set by now: the routine builds its address from
    // mHost, and ReadManifest uses the other two.
    StartRoutine(ManifestRoutine());
}

void QelMoreGame::OnLoadManifest() { StartRoutine(ManifestRoutine()); }

// The wait is shared by manifest and banner failures and is not reset by a success: after two
// manifest failures (8 and 16 s) the first failed banner waits 32 s. The doubling stops at
// 1073741824, since one more would overflow an int.
void QelMoreGame::ScheduleRetry(const std::string& method) {
    Log::Info(Str("moregame: ", method, " again in ", mNextReloadTime, " s"));
    Invoke(method, static_cast<float>(mNextReloadTime) * sRetryWaitScale);
    if (mNextReloadTime <= INT_MAX / 2) mNextReloadTime *= 2;
}

Routine QelMoreGame::ManifestRoutine() {
    mMoreGameList.clear();
    auto request = HttpFetch::Get(WithTimeSuffix(mHost + "manifest.json"), kManifestLimits);
    co_await WaitFor(request);
    std::string text = request->text(), error = request->error;
    // A manifest that does not read is a failed fetch too, retried like one.
    if (error.empty() && !ReadManifest(text, error)) mMoreGameList.clear();
    if (!error.empty()) {
        Log::Warning("moregame manifest获取失败:" + error);
        mCurrentState = MoreGameState::fetchfailed;
        ScheduleRetry("OnLoadManifest");
        co_return;
    }
    Log::Info("moregame manifest 下载成功:" + text.substr(0, kLoggedManifest));
    if (!mMoreGameList.empty()) Verifyfile();
}

bool QelMoreGame::ReadManifest(const std::string& text, std::string& error) {
    mMoreGameList.clear();
    std::string why;
    std::optional<Json> parsed = engine::ParseOrderedJson(text, why);
    if (!parsed || !parsed->is_object()) {
        error = !parsed ? "the manifest is no JSON (" + why + ")" : "the manifest is no JSON object";
        return false;
    }
    const Json& doc = *parsed;
    // Asked for once, before the loop, which also creates the folder the banners are later written
    // to.
    const std::string folder = MoreGamePath();
    for (auto& item : doc.items()) {
        const std::string& id = item.key();
        const Json& game = item.value();
        // The running game does not promote itself.
        if (id == mGameID) continue;
        auto skip = [&id](const std::string& why) { Log::Warning(Str("moregame: entry '", id, "' skipped: ", why)); };
        if (!game.is_object()) {
            skip("not an object");
            continue;
        }
        auto open = game.find("open");
        // An entry without "open" counts as closed and is passed over silently, unlike one whose
        // "open" cannot be read.
        if (open == game.end()) continue;
        std::optional<bool> isOpen = ReadOpen(*open);
        if (!isOpen) {
            skip("\"open\" is no bool");
            continue;
        }
        if (!*isOpen) continue;
        auto hash = TextOf(game, "gif-hash"), gif = TextOf(game, "gif"), url = TextOf(game, "url");
        if (!hash || !gif || !url) {
            skip("\"gif-hash\", \"gif\" and \"url\" are needed");
            continue;
        }
        // The id becomes the file name id + ".gif" in the data folder, so a separator or ".." in
        // it could make the banner land outside that folder.
        if (!IsPlainName(id)) {
            skip("the id is no plain file name");
            continue;
        }
        if (!IsWebAddress(*gif) && !IsPlainName(*gif)) {
            skip("\"gif\" is neither a web address nor a plain file name");
            continue;
        }
        // Tries the key with the language suffix first, then the plain key, then settles for empty
        // text: with "-french", "title-french" is preferred to "title". A missing text therefore
        // does not exclude a game.
        auto localised = [&](const std::string& key) {
            if (auto t = TextOf(game, key + mSystemLanguage)) return *t;
            return TextOf(game, key).value_or("");
        };
        MoreGameInfo info;
        info.GameID = id;
        info.Name = localised("name");
        info.Title = localised("title");
        info.ButtonText = localised("play");
        info.GifHash = *hash;
        info.GifLocalPath = folder + id + ".gif";
        // A plain file name is looked up in the game's own folder on the host: id "puzzle" with
        // gif "banner.gif" gives the base address followed by "puzzle/banner.gif".
        info.GifHostPath = IsWebAddress(*gif) ? *gif
                                              : mHost + HttpFetch::PercentEncode(id) + "/" + HttpFetch::PercentEncode(*gif);
        info.URL = *url;
        mMoreGameList.push_back(std::move(info));
    }
    return true;
}

// Checks one stored file at a time. It returns once a digest is under way, and the callback calls
// it again to continue. With three games and no file for the first, index 0 is passed over, index
// 1 is hashed while mVerifyIndex is already 2, and the callback resumes at 2. A missing,
// unreadable or differing file leaves Completed false, which is what makes OnLoadGif download it.
void QelMoreGame::Verifyfile() {
    while (mVerifyIndex < mMoreGameList.size()) {
        size_t index = mVerifyIndex++;
        const std::string path = mMoreGameList[index].GifLocalPath;
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) continue;
        // The service can be destroyed while the digest is computed, so the callback goes through
        // this reference and gives up when it is empty.
        Ref<QelMoreGame> self(this);
        try {
            CryptUtils::Md5FromFileAsyn(path, [self, index](const std::string& digest) {
                QelMoreGame* service = self.get();
                if (!service) return;
                if (index < service->mMoreGameList.size() && SameDigest(digest, service->mMoreGameList[index].GifHash))
                    service->mMoreGameList[index].Completed = true;
                service->Verifyfile();
            });
            return;
        } catch (const std::exception& e) {
            Log::Warning(Str("moregame: ", path, " cannot be read (", e.what(), "); downloaded again"));
        }
    }
    Log::Info("moregame 文件验证完成 开始同步GIF");
    OnLoadGif();
}

// The search starts after the game that failed last, so one banner that never arrives does
// not hold up the others.
void QelMoreGame::OnLoadGif() {
    const size_t n = mMoreGameList.size();
    for (size_t k = 0; k < n; ++k) {
        // With three games and a failure at index 0, the cursor is 1 and the order is 1, 2, 0.
        // After a failure at index 2 the cursor is 3, which wraps to 0. An empty list never
        // reaches the modulo.
        size_t i = (mGifCursor + k) % n;
        if (mMoreGameList[i].Completed) continue;
        StartRoutine(GifRoutine(i));
        return;
    }
    mCurrentState = MoreGameState::fetchsucceed;
    Log::Info("moregame GIF 同步完毕!");
}

Routine QelMoreGame::GifRoutine(size_t index) {
    auto request = HttpFetch::Get(WithTimeSuffix(mMoreGameList[index].GifHostPath), kGifLimits);
    co_await WaitFor(request);
    // The list may have changed while the routine was suspended, so the index is checked again
    // after each wait, and the reference to the entry is taken only after the last one.
    if (index >= mMoreGameList.size()) co_return;
    if (!request->ok()) {
        GifFailed(index, request->error);
        co_return;
    }
    // A download is kept only when it is the file the manifest lists.
    auto digest = std::make_shared<DigestWait>();
    CryptUtils::Md5Asyn(request->body, [digest](const std::string& value) {
        // The value is stored before isDone is set, because isDone is what lets the waiting
        // routine go on and read it.
        digest->value = value;
        digest->isDone = true;
    });
    co_await WaitFor(digest);
    if (index >= mMoreGameList.size()) co_return;
    MoreGameInfo& info = mMoreGameList[index];
    std::string error;
    if (!SameDigest(digest->value, info.GifHash)) {
        GifFailed(index, Str(info.GifHostPath, " has the digest ", digest->value, ", not ", info.GifHash));
        co_return;
    }
    if (!WriteFileAtomic(info.GifLocalPath, request->body, error)) {
        GifFailed(index, error);
        co_return;
    }
    // Set only once the file is in place, since Show hands GifLocalPath to the view as soon as
    // this is true. The next banner then starts without a wait.
    info.Completed = true;
    Log::Info("moregame GIF 下载成功:" + info.GifLocalPath);
    OnLoadGif();
}

void QelMoreGame::GifFailed(size_t index, const std::string& error) {
    Log::Warning("moregame gif获取失败:" + error);
    mGifCursor = index + 1;
    ScheduleRetry("OnLoadGif");
}

bool QelMoreGame::CanShow() const {
    if (QelMoreGameView::LastMoreGameView) return false;
    for (auto& info : mMoreGameList)
        if (info.Completed) return true;
    return false;
}

QelMoreGameView* QelMoreGame::Show(const std::string& path, SceneObject* parent) {
    if (!CanShow()) return nullptr;
    SceneObject* obj = QelUtils::Instantiate(path, parent);
    if (!obj) return nullptr;
    auto* view = obj->AddComponent<QelMoreGameView>();
    if (!view) return nullptr;
    QelMoreGameView::LastMoreGameView = view;  // also when the parent is inactive and it has not woken
    std::vector<const MoreGameInfo*> ready;
    for (auto& info : mMoreGameList)
        if (info.Completed) ready.push_back(&info);
    // CanShow has found a completed game, so ready is not empty. The count is passed as the upper
    // bound, so RandomRange must exclude it for the index to stay in range.
    const MoreGameInfo& pick = *ready[static_cast<size_t>(ZebTools::RandomRange(0, static_cast<int>(ready.size())))];
    view->SetInformation(pick.GifLocalPath, pick.Name, pick.Title, pick.ButtonText, pick.URL);
    return view;
}

void QelMoreGame::Hide() {
    // Destroying the object runs the view's OnDestroy, which clears LastMoreGameView and lets
    // CanShow answer true again.
    if (QelMoreGameView* view = QelMoreGameView::LastMoreGameView.get()) Destroy(&view->gameObject());
}
