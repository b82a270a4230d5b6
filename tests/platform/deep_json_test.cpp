// Every reader of JSON from outside (remote settings, templates, the in-memory store's text, the promotion manifest, the bridge's ad config, map files) refuses a document
// nested past its depth with a log line and its fallback, and takes a huge flat one in its
// stride. (The lobby's board has its own cases with the lobby's tests.)
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/Engine.h"
#include "engine/core/JsonParse.h"
#include "engine/services/RemoteSettings.h"
#include "framework/QelPlayerPrefs.h"
#include "gameplay/MapConfigFile.h"
#include "platform/QelApplicationAndroidImp.h"
#include "platform/QelMoreGame.h"
#include "tests/platform/PlatformTest.h"

using namespace engine;

namespace {

// Repeats `open` and `close` `depth` times around `inner`. A depth of 2 with "{\"a\":", "1" and
// "}" gives {"a":{"a":1}}.
std::string Nested(int depth, const std::string& open, const std::string& inner, const std::string& close) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += inner;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

struct Document {
    const char* name;
    std::string text;
    // Decides whether the depth message is expected, for each reader alike.
    bool deep;  // nested past the limit
};

std::vector<Document> Documents() {
    std::string flat = "{\"listPlanes\":[";
    for (int i = 0; i < 20000; ++i) flat += (i ? "," : "") + std::string("{\"level\":1,\"parkingIndex\":0}");
    flat += "]}";
    // In "one level past the limit" the outer object adds a level to the kJsonMaxDepth arrays,
    // which makes 257 against a limit of 256. The last document holds 100,000 brackets inside a
    // string, where they must not count as nesting.
    return {
        {"arrays 50,000 deep", Nested(50000, "[", "", "]"), true},
        {"objects 50,000 deep", "{\"root\":" + Nested(50000, "{\"a\":", "1", "}") + "}", true},
        {"one level past the limit", "{\"listPlanes\":" + Nested(kJsonMaxDepth, "[", "", "]") + "}", true},
        {"a member holding a deep value", "{\"EnableBanner\":false,\"x\":" + Nested(60000, "[", "", "]") + "}", true},
        {"20,000 records, flat", flat, false},
        {"brackets inside a string", "{\"root\":[],\"s\":\"" + std::string(100000, '[') + "\"}", false},
    };
}

class DeepJson : public plat_test::PlatformTest {
protected:
    void TearDown() override {
        // The root goes back before the reload, so that the settings are read from the regular
        // assets again and later tests do not see the temporary ones.
        Resources::SetRoot(testing_support::AssetsDir());
        RemoteSettings::Reload();
        PlatformTest::TearDown();
    }
    // Game data with one file of this text at `path` (under a folder of its own).
    void AssetsWith(const std::string& path, const std::string& text) {
        const auto root = tempDir() / "assets";
        // The path may contain folders, as "Config/RemoteSettings.json" does, and opening a stream
        // for writing does not create them.
        std::filesystem::create_directories((root / path).parent_path());
        // The unnamed stream is destroyed at the end of this statement, so the file is written out
        // and closed before anything reads it.
        std::ofstream(root / path, std::ios::binary) << text;
        Resources::SetRoot(root);
        RemoteSettings::Reload();
    }
};

TEST(JsonParse, RefusesNestingPastTheLimitOnly) {
    std::string why;
    EXPECT_TRUE(ParseJson(Nested(kJsonMaxDepth, "[", "", "]"), why)) << why;
    EXPECT_FALSE(ParseJson(Nested(kJsonMaxDepth + 1, "[", "", "]"), why));
    EXPECT_EQ(why, "nested deeper than 256 levels");
    // The string also contains an escaped quote, which must not be taken for its end; otherwise
    // the brackets after it would count as nesting.
    EXPECT_TRUE(ParseJson(Nested(3, "[", "\"]]]]\\\"[[[[\"", "]"), why)) << "brackets in strings are text";
    EXPECT_FALSE(ParseJson("{\"a\":", why));
    EXPECT_NE(why.find("not JSON"), std::string::npos);
    // The third argument replaces the default limit: four levels are refused when three are
    // allowed.
    EXPECT_FALSE(ParseOrderedJson(Nested(4, "[", "", "]"), why, 3));
}

TEST_F(DeepJson, EveryReaderRefusesADeepDocumentAndReadsAHugeFlatOne) {
    std::string reason;
    auto* android = SceneObject::Create("app")->AddComponent<QelApplicationAndroidImp>();
    // Deep ad config text must produce the depth message, so the config has to be fetched under
    // this spelling of the channel as well, with its capital letters.
    bridge->stringAnswers["GetChannel"] = "Android_Brisvel";
    // Each reader: true when it took the document.
    const std::pair<const char*, std::function<bool(const std::string&)>> readers[] = {
        {"remote settings",
         [this](const std::string& t) {
             AssetsWith("Config/RemoteSettings.json", t);
             // The fallback is true, so false can come only from the document. One deep document
             // does contain "EnableBanner":false, which would show here if it were taken in part.
             return !RemoteSettings::GetBool("EnableBanner", true);
         }},
        {"template",
         [this](const std::string& t) {
             AssetsWith("Deep.prefab.json", t);
             return Resources::LoadTemplate("Deep") != nullptr;
         }},
        {"in-memory store",
         [](const std::string& t) {
             QelPlayerPrefs::Clear();
             // A marker that a successful load replaces. If it is still there afterwards, the
             // document was refused and the old content was kept.
             QelPlayerPrefs::SetInt("kept", 1);
             QelPlayerPrefs::Serialize(t);
             return !QelPlayerPrefs::HasKey("kept");
         }},
        {"promotion manifest",
         [&reason](const std::string& t) {
             std::string error;
             const bool took = QelMoreGame::Instance()->ReadManifest(t, error);
             // This reader hands its reason back as text, so it is saved for the check that
             // otherwise looks in the log.
             reason = error;  // the download's log line carries it
             return took;
         }},
        {"ad config",
         [&](const std::string& t) {
             bridge->stringAnswers["GetBrisvelAdConfigWithPlacementID"] = t;
             return !android->GetBrisvelAdConfigWithPlacementID("p").empty();
         }},
        {"map file", [](const std::string& t) { return MapConfigFile::ParseRoot(t, "deep").has_value(); }},
    };
    for (const Document& doc : Documents()) {
        for (const auto& [reader, read] : readers) {
            SCOPED_TRACE(std::string(reader) + ", " + doc.name);
            // Both places are emptied for each pair, or a message from the previous reader would
            // count for this one.
            log.Clear();
            reason.clear();
            const bool took = read(doc.text);
            const bool said = log.Contains("nested deeper than") || reason.find("nested deeper than") != std::string::npos;
            // For the flat documents just the absence of the depth message is required. Whether a
            // reader accepts them is not checked, as their content does not suit each reader.
            EXPECT_EQ(said, doc.deep) << ::testing::PrintToString(log.lines());
            if (doc.deep) {
                EXPECT_FALSE(took);
            }
        }
    }
}

}  // namespace
