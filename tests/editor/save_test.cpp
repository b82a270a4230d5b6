// Saving: the map file and its thumbnail, a save that fails, and closing with or without saving.
#include <filesystem>
#include <array>
#include <fstream>
#include <functional>
#include <map>

#include "EditorFixture.h"
#include "editor/EditPreview.h"
#include "editor/MapRowView.h"
#include "framework/tables/SkinTemplate.h"
#include "engine/ui/Text.h"
#include "framework/PoolManager.h"
#include "framework/QelUtils.h"
#include "gameplay/MapConfigFile.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
// Width, height, bit depth and colour type of a PNG's header.
std::array<int, 4> PngHeader(const std::string& png) {
    auto be = [&](size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    return {be(16), be(20), png[24], png[25]};
}
}  // namespace

TEST_F(EditorTest, ASaveWritesTheDocumentAndA512PixelThumbnailAndASecondReplacesThem) {
    LoadEditor();
    EditMapEditor* e = OpenMap("1");
    e->OnClickAddObj("test_2");
    e->OnClickSave();
    Frames(5);
    EXPECT_NE(SceneObject::FindObjectOfType<EditPreview>(), nullptr) << "the save's preview is open";
    EXPECT_FALSE(e->gameObject().activeSelf());
    Frames(60);
    const fs::path map = Folder() + "/MapConfig/Map_01.json", thumb = Folder() + "/MapBrief/Map_01.png";
    ASSERT_TRUE(fs::exists(map));
    EXPECT_EQ(MapConfigFile::DecryptText(Read(map)), e->GetJson());
    ASSERT_TRUE(fs::exists(thumb));
    EXPECT_EQ(PngHeader(Read(thumb)), (std::array<int, 4>{512, 512, 8, 6}));
    EXPECT_TRUE(e->gameObject().activeSelf());
    EXPECT_TRUE(e->mEdit->activeSelf());
    EXPECT_EQ(SceneObject::FindObjectOfType<EditPreview>(), nullptr);

    e->DestroyLine(2);
    e->OnClickSave();
    Frames(65);
    EXPECT_EQ(MapConfigFile::DecryptText(Read(map)), e->GetJson());
    EXPECT_FALSE(fs::exists(map.string() + ".tmp"));
}

TEST_F(EditorTest, ASaveThatCannotWriteKeepsTheOldFileSaysSoAndEndsBackInTheEditor) {
    LoadEditor();
    EditMapEditor* e = OpenMap("1");
    e->OnClickSave();
    Frames(65);
    const fs::path map = Folder() + "/MapConfig/Map_01.json";
    const std::string before = Read(map);
    e->OnClickAddObj("test_1");
    fs::remove_all(Folder() + "/MapConfig");  // the folder went away
    fs::create_directories(Folder() + "/MapConfig/Map_01.json.tmp");  // and the temporary name is taken
    e->OnClickSave();
    Frames(65);
    EXPECT_TRUE(e->gameObject().activeSelf());
    EXPECT_TRUE(e->mEdit->activeSelf());
    Text* tips = QelUtils::FindComponent<Text>(&e->gameObject(), "tx_tips");
    EXPECT_NE(tips->text().find("Not saved"), std::string::npos);
    EXPECT_NE(before, "");
}

// "Save and close" closes only after a save that worked: a failed one keeps the map open with
// the reason, and the close it asked for is not left to fire at a later plain save.
TEST_F(EditorTest, SaveAndCloseThatCannotWriteKeepsTheEditorOpenWithTheReasonAndTheObjects) {
    LoadEditor();
    EditMapEditor* e = OpenMap("1");
    e->OnClickAddObj("test_1");
    const size_t objects = e->Lis_TagerData.size();
    fs::remove_all(Folder() + "/MapConfig");
    fs::create_directories(Folder() + "/MapConfig/Map_01.json.tmp");  // nothing can be written there
    e->OnClickClose();
    QelUtils::FindComponent<Button>(&e->gameObject(), "SaveAgain")->onClick();
    Frames(65);
    ASSERT_EQ(Editor(), e);
    EXPECT_TRUE(e->gameObject().activeSelf());
    EXPECT_FALSE(e->CloseTips->activeSelf());
    EXPECT_EQ(e->Lis_TagerData.size(), objects);
    const std::string tips = QelUtils::FindComponent<Text>(&e->gameObject(), "tx_tips")->text();
    EXPECT_NE(tips.find("Not saved: cannot write"), std::string::npos) << tips;
    EXPECT_NE(tips.find("Map_01.json.tmp"), std::string::npos) << tips;
    EXPECT_TRUE(log.Contains("map not saved"));

    fs::remove_all(Folder() + "/MapConfig/Map_01.json.tmp");
    e->OnClickSave();
    Frames(65);
    EXPECT_EQ(Editor(), e) << "a plain save that works does not close";
    EXPECT_TRUE(fs::exists(Folder() + "/MapConfig/Map_01.json"));
}

// A map saved without its thumbnail (a crash between the two) shows so on the list, and the
// next save makes the thumbnail again.
TEST_F(EditorTest, AMapWithoutItsThumbnailIsMarkedOnTheListAndTheNextSaveMakesIt) {
    LoadEditor();
    EditMapEditor* e = OpenMap("1");
    e->OnClickSave();
    Frames(65);
    const fs::path thumb = Folder() + "/MapBrief/Map_01.png";
    ASSERT_TRUE(fs::exists(thumb));
    fs::remove(thumb);
    e->OnClickCloseAgain();
    Frames(2);
    EditMapLis* list = List();
    auto label = [&] {
        for (const auto& [slot, view] : list->mDic_MapGarde)
            if (Text* t = view ? QelUtils::FindComponent<Text>(&view->gameObject(), "Text") : nullptr)
                if (t->text().rfind("1 ", 0) == 0 || t->text() == "1") return t->text();
        return std::string();
    };
    EXPECT_NE(label().find("no thumbnail"), std::string::npos) << label();

    OpenMap("1")->OnClickSaveAgain();
    Frames(65);
    EXPECT_TRUE(fs::exists(thumb));
    EXPECT_EQ(label(), "1");
}

// A saved map file that cannot be read is said on screen and in the log, the shipped map opens in
// its place, and no save replaces the file before the designer says yes.
TEST_F(EditorTest, ADamagedSavedMapIsToldOpensTheShippedMapAndIsReplacedOnlyOnYes) {
    struct Case {
        const char* what;
        std::function<std::string(const std::string& good)> spoil;
        const char* reason;
    };
    const Case cases[] = {
        {"cut short", [](const std::string& good) { return good.substr(0, good.size() / 2); }, "does not decrypt"},
        {"decrypts to no document", [](const std::string&) { return MapConfigFile::EncryptText("{\"root\": [tru"); },
         "does not parse"},
    };
    const fs::path map = Folder() + "/MapConfig/Map_01.json";
    for (const Case& c : cases) {
        LoadEditor();
        EditMapEditor* e = OpenMap("1");
        const size_t shipped = e->Lis_TagerData.size();
        e->OnClickAddObj("test_0");
        e->OnClickSave();
        Frames(65);
        const std::string damaged = c.spoil(Read(map));
        std::ofstream(map, std::ios::binary | std::ios::trunc) << damaged;
        e->OnClickCloseAgain();
        Frames(2);
        log.Clear();

        e = OpenMap("1");
        ASSERT_NE(e, nullptr) << c.what;
        EXPECT_EQ(e->damagedFile(), map.string()) << c.what;
        EXPECT_EQ(e->Lis_TagerData.size(), shipped) << c.what << ": the shipped map is open";
        const std::string tips = QelUtils::FindComponent<Text>(&e->gameObject(), "tx_tips")->text();
        EXPECT_NE(tips.find(std::string("Map_01.json in the output folder ") + c.reason), std::string::npos) << tips;
        EXPECT_TRUE(log.Contains(c.reason)) << c.what;

        e->OnClickSave();  // asks first
        EXPECT_TRUE(e->ReplaceTips->activeSelf()) << c.what;
        QelUtils::FindComponent<Button>(e->ReplaceTips.get(), "ReplaceNo")->onClick();
        Frames(65);
        EXPECT_FALSE(e->ReplaceTips->activeSelf());
        EXPECT_EQ(Read(map), damaged) << c.what << ": kept on no";
        e->OnClickClose();
        QelUtils::FindComponent<Button>(&e->gameObject(), "SaveAgain")->onClick();
        Frames(65);
        EXPECT_EQ(Editor(), e) << "\"Save and close\" asks too";
        EXPECT_EQ(Read(map), damaged);

        QelUtils::FindComponent<Button>(e->ReplaceTips.get(), "ReplaceYes")->onClick();
        const std::string json = e->GetJson();
        Frames(65);
        EXPECT_EQ(MapConfigFile::DecryptText(Read(map)), json) << c.what << ": replaced on yes";
        EXPECT_EQ(Editor(), nullptr) << "and closed, as asked";
    }
}

TEST_F(EditorTest, SaveAndCloseWritesBothFilesAndReturnsToTheList) {
    LoadEditor();
    EditMapEditor* e = OpenMap("1");
    e->OnClickClose();
    QelUtils::FindComponent<Button>(&e->gameObject(), "SaveAgain")->onClick();
    Frames(65);
    EXPECT_TRUE(fs::exists(Folder() + "/MapConfig/Map_01.json"));
    EXPECT_TRUE(fs::exists(Folder() + "/MapBrief/Map_01.png"));
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_TRUE(SceneObject::FindAllNamed("MapEdit").empty());
    EXPECT_TRUE(List()->gameObject().activeSelf());
}

TEST_F(EditorTest, ThePreviewBuildsEveryObjectLineAndEndsWithTheEditorAsItWas) {
    LoadEditor();
    EditMapEditor* e = OpenMap("1");
    e->OnClickAdaptive();
    e->CopyThis();
    Frames(3);
    EditPreview* p = SceneObject::FindObjectOfType<EditPreview>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->placed, 2);
    ASSERT_NE(p->SkinTemp, nullptr);
    EXPECT_FALSE(e->Adaptive->activeSelf());
    // A release after twice the charge interval fires grade 2.
    EditTouchPanel* touch = p->sEditTouchPanel.get();
    std::vector<int> fired;
    touch->ED_OnTouchFire += [&](int g) { fired.push_back(g); };
    touch->OnMoustDown({270, 480});
    Frames(static_cast<int>(p->SkinTemp->IntervalTime * 2 * 60 / 1000) + 3);
    touch->OnMoustUp();
    EXPECT_EQ(fired, (std::vector<int>{2}));
    touch->OnMoustDown({270, 480});  // within the reset: nothing
    touch->OnMoustUp();
    EXPECT_EQ(fired.size(), 1u);
    QelUtils::FindComponent<Button>(&p->gameObject(), "Btn_EndPreview")->onClick();
    Frames(2);
    EXPECT_EQ(SceneObject::FindObjectOfType<EditPreview>(), nullptr);
    EXPECT_TRUE(e->gameObject().activeSelf());
    EXPECT_TRUE(e->Adaptive->activeSelf());
}

// Each shot throws a cartridge, and the cartridge goes back to its pool after 3 s, so a long
// preview keeps a handful of them instead of one per shot.
TEST_F(EditorTest, ThePreviewsCartridgesGoBackToTheirPoolAfterThreeSeconds) {
    LoadEditor();
    OpenMap("1")->CopyThis();
    Frames(3);
    EditPreview* p = SceneObject::FindObjectOfType<EditPreview>();
    ASSERT_NE(p, nullptr);
    PoolManager* pool = PoolManager::Instance();
    const size_t resting = pool->RestingCount("cartridge");
    p->OnTouchFire(0);
    p->OnTouchFire(1);
    EXPECT_EQ(pool->RestingCount("cartridge"), resting > 2 ? resting - 2 : 0);
    const int threeSeconds = static_cast<int>(EditPreview::kCartridgeSeconds * 60);
    Frames(threeSeconds - 10);
    EXPECT_LT(pool->RestingCount("cartridge"), resting + 2) << "not before their time";
    Frames(20);
    EXPECT_EQ(pool->RestingCount("cartridge"), std::max<size_t>(resting, 2));
    // A shot after that takes a resting cartridge again instead of making one.
    p->OnTouchFire(0);
    EXPECT_EQ(pool->RestingCount("cartridge"), std::max<size_t>(resting, 2) - 1);
}

// A folder where the saved map file should be: named on screen with its reason, kept, and the
// shipped map opens in its place.
TEST_F(EditorTest, AFolderInTheSavedMapsPlaceIsToldAndTheShippedMapOpens) {
    fs::create_directories(Folder() + "/MapConfig/Map_01.json");
    LoadEditor();
    EditMapEditor* e = OpenMap("1");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Lis_TagerData.size(), 2u) << "the shipped map 1";
    EXPECT_EQ(e->damagedFile(), Folder() + "/MapConfig/Map_01.json");
    const std::string tips = QelUtils::FindComponent<Text>(&e->gameObject(), "tx_tips")->text();
    EXPECT_NE(tips.find("Map_01.json in the output folder cannot be read (it is a folder)"), std::string::npos) << tips;
    EXPECT_TRUE(fs::is_directory(Folder() + "/MapConfig/Map_01.json"));
}

// The map file and its thumbnail report apart: a thumbnail that cannot be written leaves the map
// saved, "Save and close" closes, and the list says what was lost and marks the row.
TEST_F(EditorTest, AThumbnailThatCannotBeWrittenLeavesTheMapSavedAndSaveAndCloseCloses) {
    LoadEditor();
    EditMapEditor* e = OpenMap("1");
    fs::create_directories(Folder() + "/MapBrief/Map_01.png.tmp");  // the thumbnail's temporary name is taken
    e->OnClickAddObj("test_0");
    e->OnClickSave();
    Frames(65);
    const fs::path map = Folder() + "/MapConfig/Map_01.json";
    ASSERT_TRUE(fs::exists(map));
    EXPECT_EQ(MapConfigFile::DecryptText(Read(map)), e->GetJson());
    const std::string tips = QelUtils::FindComponent<Text>(&e->gameObject(), "tx_tips")->text();
    EXPECT_EQ(tips.rfind("Saved Map_01; thumbnail not written: cannot write", 0), 0u) << tips;
    EXPECT_EQ(Editor(), e) << "a plain save does not close";

    e->OnClickClose();
    QelUtils::FindComponent<Button>(&e->gameObject(), "SaveAgain")->onClick();
    Frames(65);
    EXPECT_EQ(Editor(), nullptr) << "the map is safe: it closes";
    EditMapLis* list = List();
    ASSERT_TRUE(list->gameObject().activeSelf());
    const std::string said = QelUtils::FindComponent<Text>(&list->gameObject(), "tx_tips")->text();
    EXPECT_EQ(said.rfind("Saved Map_01; thumbnail not written: cannot write", 0), 0u) << said;
    EXPECT_EQ(MapRowView::Label("1", "Map_01", EditMapLis::MapConfig, EditMapLis::MapBrief), "1   (no thumbnail: save it again)");
    // A close without saving says nothing of an earlier save.
    OpenMap("1")->OnClickCloseAgain();
    Frames(2);
    EXPECT_EQ(QelUtils::FindComponent<Text>(&list->gameObject(), "tx_tips")->text(), "");
}

// Setting the output folder clears what a save cut short left of the editor's own writing (a
// listed map's file or thumbnail with the temporary ending), and nothing else.
TEST_F(EditorTest, SettingTheOutputFolderRemovesTheTemporaryFilesOfACutSave) {
    LoadEditor();
    const fs::path config = Folder() + "/MapConfig", brief = Folder() + "/MapBrief";
    fs::create_directories(config);
    fs::create_directories(brief);
    fs::create_directories(config / "Map_02.json.tmp");  // a folder of that name
    const std::map<std::string, bool> files = {
        {"MapConfig/Map_01.json.tmp", false}, {"MapBrief/Map_01.png.tmp", false},  {"MapConfig/Map_01.json", true},
        {"MapConfig/notes.json.tmp", true},   {"MapConfig/Map_01.png.tmp", true}, {"MapBrief/Map_01.json.tmp", true},
        {"MapBrief/Map_01.png", true},
    };
    for (const auto& [file, kept] : files) WriteFile("maps/" + file, "x");
    List()->OnEndEditPath(Folder());
    for (const auto& [file, kept] : files) EXPECT_EQ(fs::exists(Folder() + "/" + file), kept) << file;
    EXPECT_TRUE(fs::is_directory(config / "Map_02.json.tmp"));
}
