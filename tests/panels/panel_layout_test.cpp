// Every panel template under UI/Prefabs, laid out as the game lays it out (under a canvas that
// scales a 1080 x 1920 reference with the screen, matching width and height halfway) on three
// screens: the 540 x 960 window, a tall 1080 x 2340 phone and a 1536 x 2048 (4:3) tablet, in all
// three languages.
//
// The rule, for each state a template can show: its shipped state, and each hidden object shown
// (with the hidden objects above it, and in place of a shown sibling of its kind with exactly
// its rectangle: the two are alternatives). Canvas groups count as faded fully in; objects the
// code shows only off screen or never (kNeverOnScreen), and their parts, are left hidden.
//   - No visible text overflows its rectangle: no line runs past its sides and no line is cut off.
//   - No visible text overlaps another visible text, nor a visible icon.
//   - Every visible button shows a label or an icon (on itself or below it; an empty text the
//     code fills in counts); a button drawn clear is a touch area over something that already
//     says what it does; a button under an opaque plate drawn later (a dialog's card) is not seen.
// A text is any Text with something to say, and the label of a flat sprite. An icon is an image
// with drawn art (a sprite of an atlas picture) or a flat sprite with a label, and any raw image;
// plain colour plates, flat sprites without a label and sliced images are backgrounds, which
// texts may sit on; what an opaque background drawn later covers entirely is not visible.
// Texts the code fills in are given their widest value first (kWidest); other empty texts are
// not looked at. A text may stand on an icon where a template means it to: kOnPurpose lists them.
// With GAME_LOOK_DIR set, each template as shipped is also saved there, in English, per screen.
// An icon that covers half the screen or more is a backdrop; a text wholly on an icon touches
// only that icon (and those above it), not what the icon hides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <array>
#include <utility>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Screen.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/CanvasDraw.h"
#include "engine/services/SystemLanguage.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/QelUtils.h"
#include "framework/ZebTools.h"
#include "framework/tables/AchievementTemplate.h"
#include "framework/tables/ConfigManager.h"
#include "framework/tables/DialTemplate.h"
#include "framework/tables/StringTemplate.h"
#include "platform/GameApplication.h"
#include "support/EngineTest.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

struct ScreenShape {
    const char* name;
    int width, height;
};
const ScreenShape kScreens[] = {{"540x960", 540, 960}, {"tall 1080x2340", 1080, 2340}, {"tablet 1536x2048", 1536, 2048}};
const char* const kLanguages[] = {"English", "ChineseSimplified", "ChineseTraditional"};

// The longest text of the string table: what a toast or a banner may be asked to show.
std::string Longest() {
    std::string longest;
    for (StringTemplate* row : StringTemplate::Lis())
        if (row->text.size() > longest.size() && row->text.find("{0}") == std::string::npos) longest = row->text;
    return longest;
}

// The widest text the code puts into a label of this name, given the string table's words.
std::string Widest(const std::string& templ, const std::string& name) {
    if ((templ == "UI/Prefabs/PopupTipsPanel" || templ == "UI/Prefabs/PopupTopPanel") && name == "Text") return Longest();
    auto word = [](const char* key) {
        StringTemplate* row = StringTemplate::Tem(key);
        return row ? row->text : std::string();
    };
    if (name == "tx_level") return word("@1008") + " 9999";  // the campaign level
    if (name == "tx_count") return "x99";                    // bullets left
    if (name == "tx_jd") return "100%";                      // the god gauge
    if (name == "lb_goldcount") return "999.99M";            // gold, in the large-number form
    if (name == "lb_gemcount") return "99999";
    if (name == "tx_free") return ZebTools::Format(word("@1186"), "3");  // Bounty entries left
    // The economy's pop-ups: the lucky wheel, the achievement lists, the income dialogs, the chest.
    auto longestOf = [&](const std::vector<std::string>& keys) {
        std::string longest;
        for (const std::string& key : keys)
            if (StringTemplate* row = StringTemplate::Tem(key); row && row->text.size() > longest.size()) longest = row->text;
        return longest;
    };
    auto achievementTexts = [&](std::string AchievementTemplate::*column) {
        std::vector<std::string> keys;
        for (AchievementTemplate* row : AchievementTemplate::Lis()) keys.push_back(row->*column);
        return longestOf(keys);
    };
    const bool achievements = templ == "UI/Prefabs/AchievementPanel" || templ == "UI/Prefabs/ParkingController";
    if (achievements && name == "tx_name") return achievementTexts(&AchievementTemplate::AchievementName);
    if (achievements && name == "tx_data") return achievementTexts(&AchievementTemplate::AchievementInfo);
    if (achievements && name == "tx_jd") return "5000/5000";
    if (name == "tx_get" || name == "tx_getb") return "x5000";
    if (name == "tx_giftexplain" || name == "tx_explain") {
        std::vector<std::string> keys;
        for (DialTemplate* row : DialTemplate::Lis()) keys.push_back(row->Description);
        return longestOf(keys);
    }
    if (name == "tx_times") return ZebTools::Format(word("@1177"), "5");
    if (name == "tx_giftsilvert" || name.starts_with("tx_earnings_")) return "999.99M";
    if (name.starts_with("tx_price_")) return "43000";
    if (templ == "UI/Prefabs/SignInPanel" && name == "tx_time") return longestOf({"@1106", "@1120"});
    if (name == "tx_time" || name == "CountDown") return "26:00:00";  // the chest's wait, and the boost's
    return "";
}

// (template, text, icon): a text on an icon by design.
struct OnPurpose {
    const char* templ;
    const char* text;
    const char* icon;
};
const OnPurpose kOnPurpose[] = {
    {"UI/Prefabs/ParkingController", "tx_level", "sp_level"},     // a gun's level on its badge
    {"UI/Prefabs/ParkingController", "levelTxt", "sp_lvbadge"},   // the lobby level on its badge
    {"UI/Prefabs/ParkingController", "tx_x5", "btn_addspeed"},    // the boost's factor on its button
    {"UI/Prefabs/ParkingController", "tx_newLevel", "sp_level"},  // a new lobby level on its badge
};

// Shown and hidden again within one call, never drawn on screen.
struct OffScreen {
    const char* templ;
    const char* object;
};
const OffScreen kNeverOnScreen[] = {
    {"UI/Prefabs/SharePanel", "screenshot"},  // the card drawn into the picture to share
    // The templates of the lobby's list rows and carousel items: only their copies show.
    {"UI/Prefabs/ParkingController", "FirearmsItem"},
    {"UI/Prefabs/ParkingController", "PrivilegeItem"},
    {"UI/Prefabs/ParkingController", "GardeModel"},
};

// Faults of templates made by others, known when this list was written (a fault here is the
// start of the faults it stands for): each fails the test again once it is gone, so that it
// leaves the list with its mending.
struct Known {
    const char* templ;
    const char* fault;
};
const std::vector<Known> kKnownFaults = {};  // none at present

struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Overlaps(const Box& o, float slack = 1.0f) const {
        return std::min(x1, o.x1) - std::max(x0, o.x0) > slack && std::min(y1, o.y1) - std::max(y0, o.y0) > slack;
    }
};

Box WorldBox(Transform& t, float x0, float y0, float x1, float y1) {
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (Vector2 p : {Vector2{x0, y0}, Vector2{x1, y0}, Vector2{x0, y1}, Vector2{x1, y1}}) {
        Vector3 w = t.TransformPoint({p.x, p.y, 0});
        b.x0 = std::min(b.x0, w.x), b.y0 = std::min(b.y0, w.y), b.x1 = std::max(b.x1, w.x), b.y1 = std::max(b.y1, w.y);
    }
    return b;
}

struct Seen {
    std::string name;
    SceneObject* object;
    Box box;
    size_t order;  // draw order: later ones cover earlier ones
};

bool Covers(const Box& outer, const Box& inner) {
    return outer.x0 <= inner.x0 + 0.5f && outer.y0 <= inner.y0 + 0.5f && outer.x1 >= inner.x1 - 0.5f &&
           outer.y1 >= inner.y1 - 0.5f;
}

// The ink of a laid-out text, and whether it overflows its rect.
Box Ink(Font& font, const Text::TextLayout& layout, Transform& t) {
    Box ink{1e9f, 1e9f, -1e9f, -1e9f};
    const float px = static_cast<float>(layout.fontSize);
    for (const auto& line : layout.lines) {
        Box b = WorldBox(t, line.x, line.baseline + font.Descent(px), line.x + line.width, line.baseline + font.Ascent(px));
        ink.x0 = std::min(ink.x0, b.x0), ink.y0 = std::min(ink.y0, b.y0);
        ink.x1 = std::max(ink.x1, b.x1), ink.y1 = std::max(ink.y1, b.y1);
    }
    return ink;
}

std::string Overflow(Text& text, const Text::TextLayout& layout) {
    Rect r = text.rectTransform()->rect();
    for (const auto& line : layout.lines)
        if (line.x < r.xMin() - 1 || line.x + line.width > r.xMax() + 1) return "\"" + line.text + "\" runs past its sides";
    const float block = layout.lines.size() * layout.lineHeight;
    if (text.verticalOverflow == VerticalWrapMode::Overflow) {
        if (block > r.height + 1) return "its lines stand taller than its rectangle";
        return "";
    }
    text.verticalOverflow = VerticalWrapMode::Overflow;
    const size_t all = text.Layout().lines.size();
    text.verticalOverflow = VerticalWrapMode::Truncate;
    if (all > layout.lines.size()) return std::to_string(all - layout.lines.size()) + " line(s) cut off";
    return "";
}

bool IsIcon(const Graphic& g) {
    if (dynamic_cast<const RawImage*>(&g)) return true;
    auto* img = dynamic_cast<const Image*>(&g);
    return img && img->sprite && img->type != ImageType::Sliced && (!img->sprite->flat() || !img->sprite->label.empty());
}

std::string PathOf(SceneObject* o, SceneObject* root) {
    std::string p = o->name;
    for (Transform* t = o->transform().parent(); t && &t->gameObject() != root; t = t->parent())
        p = t->gameObject().name + "/" + p;
    return p;
}

class PanelLayoutTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        GameApplication::StartupScene = "";
    }
    void TearDown() override {
        SystemLanguage::ClearOverride();
        ConfigManager::Reset();
        EngineTest::TearDown();
        GameApplication::StartupScene = "GameScene";
    }

    // With GAME_LOOK_DIR set, the frame as it stands is saved there (scripts/screens does).
    void Save(const std::string& templ, const ScreenShape& screen) {
        const char* dir = std::getenv("GAME_LOOK_DIR");
        if (!dir || !Graphics::EnsureContext()) return;
        std::string name = templ.substr(std::string("UI/Prefabs/").size());
        std::replace(name.begin(), name.end(), '/', '_');
        fs::create_directories(dir);
        Canvas::UpdateAll();
        RenderSystem::Instance().RenderFrame();
        if (auto shot = ScreenCapture::CaptureScreenshotAsTexture())
            shot->SavePNG(fs::path(dir) / (name + " " + screen.name + ".png"));
    }

    SceneObject* MakeCanvas() {
        SceneObject* obj = SceneObject::Create("Canvas");
        auto* c = obj->AddComponent<Canvas>();
        c->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
        c->referenceResolution = {1080, 1920};
        c->matchWidthOrHeight = 0.5f;
        return obj;
    }

    // What is wrong with the panel as it stands now.
    std::vector<std::string> Check(const std::string& templ, SceneObject* root) {
        std::vector<std::string> faults;
        Canvas::UpdateAll();
        Font* font = Font::Default();
        std::vector<Seen> texts, icons, plates;
        const float screenArea = static_cast<float>(Screen::width()) * Screen::height();
        const std::vector<Graphic*> graphics = root->GetComponentsInChildren<Graphic>();
        for (size_t order = 0; order < graphics.size(); ++order) {
            Graphic* g = graphics[order];
            SceneObject* o = &g->gameObject();
            if (!o->activeInHierarchy() || !g->enabled() || g->color.a <= 0.01f) continue;
            Transform& t = o->transform();
            Rect r = g->rectTransform()->rect();
            if (g->color.a >= 0.95f && dynamic_cast<Image*>(g) && !IsIcon(*g))
                plates.push_back({PathOf(o, root), o, WorldBox(t, r.xMin(), r.yMin(), r.xMax(), r.yMax()), order});
            if (auto* text = dynamic_cast<Text*>(g)) {
                if (text->text().empty() || !text->font()) continue;
                Text::TextLayout layout = text->Layout();
                if (std::string why = Overflow(*text, layout); !why.empty())
                    faults.push_back(PathOf(o, root) + " \"" + text->text() + "\": " + why);
                texts.push_back({PathOf(o, root), o, Ink(*text->font(), layout, t), order});
                continue;
            }
            if (!IsIcon(*g)) continue;
            Box box = WorldBox(t, r.xMin(), r.yMin(), r.xMax(), r.yMax());
            if ((box.x1 - box.x0) * (box.y1 - box.y0) >= 0.5f * screenArea) continue;  // a backdrop
            icons.push_back({PathOf(o, root), o, box, order});
            auto* img = dynamic_cast<Image*>(g);
            if (img && img->sprite && img->sprite->flat() && font) {
                Text::TextLayout label;
                FlatLabelLayout(*font, img->sprite->label, r, label);
                if (label.lines[0].width > r.width + 1)
                    faults.push_back(PathOf(o, root) + " label \"" + img->sprite->label + "\" runs past its sides");
            }
        }
        // What an opaque plate drawn later hides entirely is not seen.
        auto hidden = [&](const Seen& s) {
            for (const Seen& p : plates)
                if (p.order > s.order && Covers(p.box, s.box)) return true;
            return false;
        };
        std::erase_if(texts, hidden);
        std::erase_if(icons, hidden);
        for (Button* b : root->GetComponentsInChildren<Button>()) {
            SceneObject* o = &b->gameObject();
            auto* g = o->GetComponent<Graphic>();
            if (!o->activeInHierarchy() || !g || g->color.a <= 0.01f) continue;
            // A button that an opaque plate drawn later covers entirely (a dialog's card) is not seen.
            const size_t at = static_cast<size_t>(std::find(graphics.begin(), graphics.end(), g) - graphics.begin());
            const Rect br = g->rectTransform()->rect();
            if (hidden({PathOf(o, root), o, WorldBox(o->transform(), br.xMin(), br.yMin(), br.xMax(), br.yMax()), at}))
                continue;
            auto below = [&](const Seen& s) {
                for (Transform* t = &s.object->transform(); t; t = t->parent())
                    if (&t->gameObject() == o) return true;
                return false;
            };
            // A text the code fills in counts as the button's label.
            bool labelled = std::any_of(texts.begin(), texts.end(), below) || std::any_of(icons.begin(), icons.end(), below);
            for (Text* t : o->GetComponentsInChildren<Text>())
                labelled = labelled || (t->text().empty() && t->gameObject().activeInHierarchy());
            if (!labelled) faults.push_back("button " + PathOf(o, root) + " shows neither a label nor an icon");
        }
        auto onPurpose = [&](const Seen& text, const Seen& icon) {
            for (const OnPurpose& p : kOnPurpose)
                if (templ == p.templ && text.object->name == p.text && icon.object->name == p.icon) return true;
            return false;
        };
        for (size_t i = 0; i < texts.size(); ++i) {
            for (size_t j = i + 1; j < texts.size(); ++j)
                if (texts[i].box.Overlaps(texts[j].box))
                    faults.push_back("text " + texts[i].name + " overlaps text " + texts[j].name);
            // A text wholly on an icon touches that one only: what lies under the icon is hidden.
            size_t host = 0;
            for (const Seen& icon : icons)
                if (Covers(icon.box, texts[i].box)) host = std::max(host, icon.order + 1);
            for (const Seen& icon : icons)
                if (icon.order + 1 >= host && texts[i].box.Overlaps(icon.box) && !onPurpose(texts[i], icon))
                    faults.push_back("text " + texts[i].name + " overlaps icon " + icon.name);
        }
        return faults;
    }
};

// Every object below root that starts hidden.
std::vector<SceneObject*> Hidden(SceneObject* root) {
    std::vector<SceneObject*> out;
    std::vector<SceneObject*> open{root};
    while (!open.empty()) {
        SceneObject* o = open.back();
        open.pop_back();
        if (o != root && !o->activeSelf()) out.push_back(o);
        for (int i = 0; i < o->transform().childCount(); ++i) open.push_back(&o->transform().GetChild(i)->gameObject());
    }
    return out;
}

// Two objects are alternatives when they have exactly one rectangle and draw the same kind of
// thing (a text, an image), like a title and the other title shown in its place.
bool Alternatives(SceneObject* a, SceneObject* b) {
    RectTransform* ra = RectTransform::Of(a);
    RectTransform* rb = RectTransform::Of(b);
    auto kind = [](SceneObject* o) { return o->GetComponent<Text>() ? 1 : o->GetComponent<Image>() ? 2 : 0; };
    return kind(a) == kind(b) && ra->anchorMin() == rb->anchorMin() && ra->anchorMax() == rb->anchorMax() &&
           ra->anchoredPosition() == rb->anchoredPosition() && ra->sizeDelta() == rb->sizeDelta();
}

TEST_F(PanelLayoutTest, NoTextOverflowsOrCollidesOnAnyScreen) {
    std::vector<std::string> templates;
    const fs::path dir = testing_support::AssetsDir() / "UI" / "Prefabs";
    for (const auto& f : fs::recursive_directory_iterator(dir)) {
        const std::string rel = fs::relative(f.path(), dir).generic_string();
        if (f.is_regular_file() && rel.ends_with(".prefab.json"))
            templates.push_back("UI/Prefabs/" + rel.substr(0, rel.size() - std::string(".prefab.json").size()));
    }
    std::sort(templates.begin(), templates.end());
    ASSERT_FALSE(templates.empty());
    // By template and fault: the first state that shows it, and the screens and languages.
    struct Where {
        std::string state;
        std::set<std::string> screens;
    };
    std::map<std::string, std::map<std::string, Where>> faults;
    auto note = [&](const std::string& templ, const std::string& fault, const std::string& state, const std::string& screen) {
        Where& w = faults[templ][fault];
        if (w.screens.empty()) w.state = state;
        w.screens.insert(screen);
    };
    for (const char* language : kLanguages) {
        SystemLanguage::SetOverride(language);
        ConfigManager::Reset();
        for (const ScreenShape& screen : kScreens) {
            Screen::SetSize(screen.width, screen.height);
            for (const std::string& templ : templates) {
                SceneObject* canvas = MakeCanvas();
                SceneObject* root = QelUtils::InstantiateDump(templ, canvas);
                if (!root) {
                    note(templ, "does not load", "", "");
                    DestroyImmediate(canvas);
                    continue;
                }
                for (Text* t : root->GetComponentsInChildren<Text>(true))
                    if (t->text().empty()) t->SetText(Widest(templ, t->gameObject().name));
                for (CanvasGroup* g : root->GetComponentsInChildren<CanvasGroup>(true)) g->alpha = 1;
                const std::string where = std::string(screen.name) + " " + language;
                for (const std::string& f : Check(templ, root)) note(templ, f, "as shipped", where);
                if (std::string(language) == "English") Save(templ, screen);
                for (SceneObject* shown : Hidden(root)) {
                    // Nothing of an object that never shows on screen shows, its parts neither.
                    bool offScreen = false;
                    for (SceneObject* o = shown; o != root && !offScreen; o = &o->transform().parent()->gameObject())
                        offScreen = std::any_of(std::begin(kNeverOnScreen), std::end(kNeverOnScreen),
                                                [&](const OffScreen& n) { return templ == n.templ && o->name == n.object; });
                    if (offScreen) continue;
                    std::vector<SceneObject*> opened, replaced;
                    for (SceneObject* o = shown; o != root; o = &o->transform().parent()->gameObject())
                        if (!o->activeSelf()) {
                            o->SetActive(true);
                            opened.push_back(o);
                            Transform* parent = o->transform().parent();
                            for (int i = 0; i < parent->childCount(); ++i) {
                                SceneObject* sibling = &parent->GetChild(i)->gameObject();
                                if (sibling != o && sibling->activeSelf() && Alternatives(sibling, o)) {
                                    sibling->SetActive(false);
                                    replaced.push_back(sibling);
                                }
                            }
                        }
                    for (const std::string& f : Check(templ, root))
                        note(templ, f, "with " + PathOf(shown, root) + " shown", where);
                    for (SceneObject* o : opened) o->SetActive(false);
                    for (SceneObject* o : replaced) o->SetActive(true);
                }
                DestroyImmediate(canvas);
            }
        }
    }
    for (const Known& k : kKnownFaults) {
        auto t = faults.find(k.templ);
        const size_t known = t == faults.end() ? 0 : std::erase_if(t->second, [&](const auto& f) {
            return f.first.rfind(k.fault, 0) == 0;
        });
        if (!known) ADD_FAILURE() << k.templ << ": \"" << k.fault << "\" is mended: take it off kKnownFaults";
        if (t != faults.end() && t->second.empty()) faults.erase(t);
    }
    const size_t everywhere = std::size(kScreens) * std::size(kLanguages);
    for (const auto& [templ, list] : faults) {
        std::string all;
        for (const auto& [fault, where] : list) {
            all += "\n  " + fault + " (" + where.state + "; ";
            if (where.screens.size() == everywhere) {
                all += "every screen and language)";
                continue;
            }
            std::string sep;
            for (const std::string& screen : where.screens) all += sep + screen, sep = ", ";
            all += ")";
        }
        ADD_FAILURE() << templ << ":" << all;
    }
}

// When a map ends the level display fades out as the home menu comes in: their strips of level
// marks and their level numbers must lie on each other, or two strips show at once.
TEST_F(PanelLayoutTest, HomeMenuAndLevelDisplayShowTheStripAndTheLevelInOnePlace) {
    for (const ScreenShape& screen : kScreens) {
        Screen::SetSize(screen.width, screen.height);
        SceneObject* canvas = MakeCanvas();
        SceneObject* home = QelUtils::InstantiateDump("UI/Prefabs/HomePanel", canvas);
        SceneObject* level = QelUtils::InstantiateDump("UI/Prefabs/GamePanel", canvas);
        ASSERT_TRUE(home && level);
        Canvas::UpdateAll();
        for (auto [inHome, inLevel] : {std::pair{"plan", "strip"}, std::pair{"tx_level", "tx_level"}}) {
            auto corners = [](SceneObject* root, const char* name) {
                SceneObject* o = QelUtils::FindGameObjectByNameInAllChildren(root, name);
                return o ? RectTransform::Of(o)->GetWorldCorners() : std::array<Vector3, 4>{};
            };
            auto a = corners(home, inHome), b = corners(level, inLevel);
            for (int i = 0; i < 4; ++i)
                EXPECT_LT((a[i] - b[i]).magnitude(), 0.5f) << screen.name << ": " << inHome << " and " << inLevel;
        }
        DestroyImmediate(canvas);
    }
}

}  // namespace
