// Every object template, effect, sound and sprite that the game's code or tables name is in
// assets/: names written in the code are read from its sources, names in the tables from the
// tables in each language, and names the code builds (a digit, a level) are listed below.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/services/SystemLanguage.h"
#include "framework/UGUIAtlas.h"
#include "framework/tables/AchievementTemplate.h"
#include "framework/tables/ConfigManager.h"
#include "framework/tables/DialTemplate.h"
#include "framework/tables/PrivilegeTemplate.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/tables/SoundTemplate.h"
#include "framework/tables/StringTemplate.h"
#include "support/EngineTest.h"

using namespace engine;
using testing_support::ReadFile;
using testing_support::SourceDir;

namespace {

// The kind decides where Exists looks a name up. The two sprite kinds are separate because a
// sprite in one atlas says nothing about the other.
enum class Kind { Template, Sound, GameSprite, ParkingSprite };

// One use of an asset name. For a template the name is its path below the asset root without the
// file ending; for a sound it is a key of the sound table, not a file.
struct Name {
    Kind kind;
    std::string name;
    std::string where;  // the file or table that names it
};

const char* KindText(Kind kind) {
    switch (kind) {
        case Kind::Template: return "object template";
        case Kind::Sound: return "sound";
        case Kind::GameSprite: return "Game atlas sprite";
        case Kind::ParkingSprite: return "Parking atlas sprite";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn about a new kind left out.
    return "";
}

// Calls of the game's loaders with a name written out in the code (not the start of a name the
// code goes on to build).
struct Pattern {
    // The first capture group must be the name, since NamesInCode reads that group alone.
    const char* regex;
    Kind kind;
    // Put before the captured name to make the path that is looked up; empty where the code
    // already writes the whole path or key.
    const char* prefix;
};
// The (?!\s*\+) after a closing quote turns down a literal that is joined to something else, such
// as "score_" + digit; NamesBuilt lists those. PlayEffect has two rows: with more arguments after
// the name it means a template under Effect/, and with the bracket closing right after the name it
// means a sound.
const Pattern kPatterns[] = {
    {R"re(CreatePool\("([^"]+)"(?!\s*\+),\s*PoolType::Effect)re", Kind::Template, "Effect/"},
    {R"re(CreatePool\("([^"]+)"(?!\s*\+),\s*PoolType::Object)re", Kind::Template, "Entities/Prefabs/"},
    {R"re(CreatePool\("([^"]+)"(?!\s*\+),\s*PoolType::Bullet)re", Kind::Template, "Entities/Prefabs/Bullets/"},
    {R"re(CreatePool\("([^"]+)"(?!\s*\+),\s*PoolType::Weapon)re", Kind::Template, "Entities/Prefabs/Weapon/"},
    {R"re(PlayEffect\("([^"]+)"(?!\s*\+),\s*\w+,)re", Kind::Template, "Effect/"},  // the pool's effect at a point
    {R"re(Play(?:Shop|Gift)Effect\("([^"]+)"(?!\s*\+))re", Kind::Template, "Effect/"},
    {R"re("((?:UI/Prefabs|Entities/Prefabs|Prefabs)/[^"\\]*[^/"\\])"(?!\s*\+))re", Kind::Template, ""},
    {R"re(PlayEffect\("([^"]+)"(?!\s*\+)\))re", Kind::Sound, ""},
    {R"re(PlayBackground\("([^"]+)"(?!\s*\+))re", Kind::Sound, ""},
    {R"re(AtlasType::Game,\s*"([^"]+)"(?!\s*\+))re", Kind::GameSprite, ""},
    {R"re(SetGameSprite\([^;]*,\s*"([^"]+)"\)\s*;)re", Kind::GameSprite, ""},
    {R"re(AtlasType::Parking,\s*"([^"]+)"(?!\s*\+))re", Kind::ParkingSprite, ""},
};

// The code without its comments (an example in a comment names nothing).
std::string WithoutComments(const std::string& text) {
    // A single pass that copies strings and character literals whole, so that a // inside quotes
    // does not start a comment and the patterns still find their quoted names.
    std::string code;
    code.reserve(text.size());
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            code += c;
            // Takes the escaped character along with its backslash, so \" does not end the string.
            if (c == '\\' && i + 1 < text.size()) code += text[++i];
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
            code += c;
        } else if (c == '\'' && i + 2 < text.size()) {  // a character: '"' opens no string
            // The search starts past the character itself: 2 on for 'x', 3 on for an escape, so
            // that in '\'' the middle quote is not taken for the closing one.
            const size_t end = text.find('\'', i + (text[i + 1] == '\\' ? 3 : 2));
            code.append(text, i, (end == std::string::npos ? text.size() : end + 1) - i);
            // Stops on the closing quote, and the loop's own step moves past it. With no closing
            // quote the rest of the text is copied and the loop ends.
            i = end == std::string::npos ? text.size() : end;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
            // The scan stopped on the line break, which the loop's step will skip, so it is
            // written here to keep the two lines apart.
            code += '\n';
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 1;
        } else {
            code += c;
        }
    }
    return code;
}

// Searched with their subfolders, below SourceDir(). A new code folder must be added here or its
// names go unchecked; a folder that does not exist makes the directory iterator throw, which fails
// the test.
const char* const kCodeFolders[] = {"archive", "framework", "gameplay", "lobby", "panels", "platform", "editor"};

// Runs every pattern over each .cpp and .h file and adds an entry for each match. Repeats are kept
// here and dropped by the test that looks the names up.
std::vector<Name> NamesInCode() {
    std::vector<Name> names;
    for (const char* folder : kCodeFolders) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(SourceDir() / folder)) {
            if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
            const std::string text = WithoutComments(ReadFile(entry.path()));
            const std::string where = std::filesystem::relative(entry.path(), SourceDir()).string();
            for (const Pattern& p : kPatterns) {
                // A named object, because the match iterator keeps a pointer to the regex, and
                // iterators into the text, for as long as the loop runs.
                const std::regex re(p.regex);
                for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
                    names.push_back({p.kind, p.prefix + (*it)[1].str(), where});
            }
        }
    }
    return names;
}

// Names the code builds: from a digit, a level, a random pick or a text of the string table.
std::vector<Name> NamesBuilt() {
    // Kept by hand, with the source file given only for the failure message. When the code builds
    // a new name or a longer range, the list must grow with it.
    std::vector<Name> names;
    for (int i = 1; i <= 6; ++i) names.push_back({Kind::Sound, "bossEnd" + std::to_string(i), "GameScene_Round.cpp"});
    for (const char* key : {"bossStart", "luckyStart"}) names.push_back({Kind::Sound, key, "GameScene_Round.cpp"});
    for (const char* star : {"sp_star_on", "sp_star_off"}) names.push_back({Kind::GameSprite, star, "LevelStrip.cpp"});
    // The std::string is needed: adding a char to a plain literal would move the pointer instead
    // of joining the text.
    for (char c = '0'; c <= '9'; ++c) names.push_back({Kind::GameSprite, std::string("score_") + c, "GameScene_Bounty.cpp"});
    names.push_back({Kind::GameSprite, "box_1", "ParkingController_Board.cpp"});
    return names;
}

// Reads whichever tables are current. The language argument only labels the entries, so the caller
// must switch the language and reset the tables first.
std::vector<Name> NamesInTables(const std::string& language) {
    std::vector<Name> names;
    const std::string in = " (" + language + ")";
    for (const SkinTemplate* gun : SkinTemplate::Lis()) {
        const std::string where = "SkinTemplate " + gun->key + in;
        // Each gun needs two sprites, the icon and the same name with "_locked" added.
        for (const std::string& icon : {gun->SkinIcon, gun->SkinIcon + "_locked"}) names.push_back({Kind::GameSprite, icon, where});
        names.push_back({Kind::Template, "Entities/Prefabs/Weapon/" + gun->WeaponModel, where});
        names.push_back({Kind::Template, "Entities/Prefabs/Bullets/" + gun->BulletModel, where});
        // Either sound may be left empty in the table; an empty one names nothing and is passed
        // over.
        for (const std::string& sound : {gun->Sound, gun->TargetSound})
            if (!sound.empty()) names.push_back({Kind::Sound, sound, where});
    }
    for (const DialTemplate* row : DialTemplate::Lis())
        for (const std::string& icon : {row->Icon, row->GiftIcon}) names.push_back({Kind::ParkingSprite, icon, "DialTemplate " + row->key});
    for (const AchievementTemplate* row : AchievementTemplate::Lis())
        names.push_back({Kind::GameSprite, row->IconName, "AchievementTemplate " + row->key});
    // The sprite name comes from a number in the row: a GainType of 3 asks for "gain_3".
    for (const PrivilegeTemplate* row : PrivilegeTemplate::Lis())
        names.push_back({Kind::GameSprite, "gain_" + std::to_string(row->GainType), "PrivilegeTemplate " + row->key});
    // Texts that name a picture or an effect in the player's language.
    for (const char* key : {"@1005", "@1006", "@1115"})
        names.push_back({Kind::GameSprite, StringTemplate::TextOf(key), std::string("StringTemplate ") + key + in});
    // The text is the last part of the path, so changing a translation also changes which template
    // has to exist.
    for (const char* key : {"@1016", "@1017", "@1018"})
        names.push_back({Kind::Template, "Effect/tips/" + StringTemplate::TextOf(key), std::string("StringTemplate ") + key + in});
    return names;
}

bool Exists(const Name& n) {
    switch (n.kind) {
        case Kind::Template: return Resources::TemplateExists(n.name);
        case Kind::Sound: {
            // A sound needs two things: a row under this key, and a .wav file at the path that row
            // gives. The row is tested first because an unknown key gives null.
            const SoundTemplate* row = SoundTemplate::Tem(n.name);
            return row && !Resources::Locate(row->ClipPath, {".wav"}).empty();
        }
        case Kind::GameSprite: return UGUIAtlas::GetSprite(UGUIAtlas::AtlasType::Game, n.name) != nullptr;
        case Kind::ParkingSprite: return UGUIAtlas::GetSprite(UGUIAtlas::AtlasType::Parking, n.name) != nullptr;
    }
    return false;
}

// The curves of every animator in a template whose path names no child below that animator's
// object (the animator warns and leaves it still), one line each.
void MissingAnimatedChildren(const SceneObject& o, const std::string& origin, std::vector<std::string>& out) {
    for (const Animator* a : o.GetComponents<Animator>()) {
        // An animator with no controller path, or whose controller does not load, has no curves to
        // compare and is passed over.
        const auto controller = a->controllerPath().empty() ? nullptr : AnimatorController::Load(a->controllerPath());
        if (!controller) continue;
        // Kept per animator, so a child moved by several curves or states gives one line, naming
        // the clip where it was met first. An empty path means the animator's own object and is
        // not looked up.
        std::set<std::string> seen;
        for (const AnimatorState& st : controller->states)
            if (st.clip)
                for (const AnimationCurve& curve : st.clip->curves)
                    if (!curve.path.empty() && seen.insert(curve.path).second && !o.FindChild(curve.path))
                        out.push_back(origin + ": '" + o.Path() + "' animates '" + curve.path + "' (" + st.clipPath +
                                      "), which it lacks");
    }
    // Goes down the whole tree with the same origin, so a line names the template even when the
    // animator sits deep inside it.
    for (const auto& child : o.children()) MissingAnimatedChildren(*child, origin, out);
}

// Builds each template found below the folder and gathers the lines of them all. Templates are
// loaded by name through Resources, so the folder must be the current resource root.
std::vector<std::string> MissingAnimatedChildren(const std::filesystem::path& root) {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string file = entry.path().generic_string();
        const std::string ending = ".prefab.json";
        // The length is compared first because the subtraction is unsigned and would wrap round
        // for a path shorter than the ending.
        if (file.size() <= ending.size() || file.compare(file.size() - ending.size(), ending.size(), ending) != 0) continue;
        const std::string relative = std::filesystem::relative(entry.path(), root).generic_string();
        // The path below the root without its ending: Effect/Good.prefab.json becomes
        // "Effect/Good".
        const std::string name = relative.substr(0, relative.size() - ending.size());
        auto doc = Resources::LoadTemplate(name);
        if (!doc) continue;
        // The check needs just the object tree and its animators, so the filter accepts no other
        // component type.
        const auto onlyAnimators = [](std::string_view type) { return type == "Animator"; };
        if (auto built = BuildFromNode(*doc, name, doc, nullptr, onlyAnimators)) MissingAnimatedChildren(*built, name, out);
    }
    return out;
}

class FwAssetNames : public testing_support::EngineTest {
protected:
    // Undoes the language override and drops the tables and atlases loaded under it before the
    // base tears down, so the next test does not start with them.
    void TearDown() override {
        SystemLanguage::ClearOverride();
        ConfigManager::Reset();
        UGUIAtlas::Clear();
        EngineTest::TearDown();
    }
};

TEST_F(FwAssetNames, EveryNameOfTheCodeAndTablesIsInTheAssets) {
    std::vector<Name> names = NamesInCode();
    // Guards against an empty pass: if the folders or patterns gave next to nothing, the checks
    // below would succeed without checking much.
    ASSERT_GT(names.size(), 50u) << "the sources were read";
    for (const Name& n : NamesBuilt()) names.push_back(n);
    for (const char* language : {"English", "ChineseSimplified", "ChineseTraditional"}) {
        SystemLanguage::SetOverride(language);
        // Must follow the override: tables already loaded for the previous language would
        // otherwise be read again.
        ConfigManager::Reset();
        for (const Name& n : NamesInTables(language)) names.push_back(n);
    }
    // Keyed by kind and name together, since one text can be both a sound and a sprite. The first
    // place that used a name is the one reported.
    std::set<std::pair<int, std::string>> checked;
    for (const Name& n : names) {
        if (!checked.insert({static_cast<int>(n.kind), n.name}).second) continue;
        ASSERT_TRUE(Exists(n)) << "no " << KindText(n.kind) << " \"" << n.name << "\", named by " << n.where;
    }
}

// The walk itself finds a name that is not there, whatever its kind.
TEST_F(FwAssetNames, AMissingNameOfEachKindIsFound) {
    for (const Name& n : {Name{Kind::Template, "Effect/Shop/nothing", ""}, Name{Kind::Sound, "no such key", ""},
                          Name{Kind::GameSprite, "no_such_sprite", ""}, Name{Kind::ParkingSprite, "no_such_sprite", ""}})
        EXPECT_FALSE(Exists(n)) << KindText(n.kind);
    // Names that do exist, so that a lookup which always failed could not pass this test.
    EXPECT_TRUE(Exists({Kind::Template, "Effect/Shop/gold", ""}));
    EXPECT_TRUE(Exists({Kind::Sound, "click", ""}));
}

// Every animator of a template finds each child its clips move: a renamed child would sit still.
TEST_F(FwAssetNames, EveryAnimatedChildIsInTheTemplatesThatAnimateIt) {
    const std::vector<std::string> missing = MissingAnimatedChildren(Resources::Root());
    // A failure that does not stop the test, so one run lists every missing child.
    for (const std::string& line : missing) ADD_FAILURE() << line;
}

TEST_F(FwAssetNames, AnAnimatedChildATemplateLacksIsFound) {
    // Templates and controllers are now loaded from the temporary folder, the same one that is
    // walked below.
    Resources::SetRoot(tempDir());
    WriteFile("Anim/Burst.json", R"({"defaultState": "burst", "states": [{"name": "burst", "clip": "Anim/Burst_Go"}]})");
    // Three cases in one clip: a direct child, a child of a child, and the empty path for the
    // object itself.
    WriteFile("Anim/Burst_Go.json", R"({"length": 1, "curves": [
        {"path": "coin_0", "property": "alpha", "keys": [[0, 1], [1, 0]]},
        {"path": "box/coin_1", "property": "alpha", "keys": [[0, 1], [1, 0]]},
        {"path": "", "property": "alpha", "keys": [[0, 1], [1, 0]]}]})");
    WriteFile("Effect/Good.prefab.json", R"({"name": "Good", "components": [{"type": "Animator", "controller": "Anim/Burst"}],
        "children": [{"name": "coin_0"}, {"name": "box", "children": [{"name": "coin_1"}]}]})");
    // The animator sits on the child "fx", which has piece_0 where the clip wants coin_0. Finding
    // it takes the walk into children and a lookup that starts at fx, not at the root.
    WriteFile("Effect/Renamed.prefab.json", R"({"name": "Renamed", "children": [{"name": "fx",
        "components": [{"type": "Animator", "controller": "Anim/Burst"}],
        "children": [{"name": "piece_0"}, {"name": "box", "children": [{"name": "coin_1"}]}]}]})");
    const std::vector<std::string> missing = MissingAnimatedChildren(tempDir());
    // Exactly one line: Good has both children, and in Renamed box/coin_1 is found and the empty
    // path is ignored.
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_NE(missing[0].find("Effect/Renamed"), std::string::npos) << missing[0];
    EXPECT_NE(missing[0].find("'coin_0'"), std::string::npos) << missing[0];
}

}  // namespace
