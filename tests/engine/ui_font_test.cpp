// Fonts: a character the default face lacks is measured and drawn from the face fontconfig falls
// back to, so every language of the tables draws.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/ui/Font.h"
#include "engine/ui/Utf8.h"
#include "support/EngineTest.h"

using namespace engine;

TEST(Font, ChineseTextComesFromTheFallbackFaceAndLatinFromItsOwn) {
    Font* font = Font::Default();
    Font* chinese = Font::Find("WenQuanYi Micro Hei");
    if (!font->loaded() || !chinese->loaded() || chinese->file() == font->file())
        GTEST_SKIP() << "no Chinese font installed";
    const uint32_t guan = 0x5173;  // the first character of the level label's text
    EXPECT_FLOAT_EQ(font->Advance(guan, 40), chinese->Advance(guan, 40));
    const Glyph mine = font->GetGlyph(guan, 40), theirs = chinese->GetGlyph(guan, 40);
    ASSERT_TRUE(mine.hasBitmap);
    EXPECT_EQ(mine.width, theirs.width);
    EXPECT_EQ(mine.height, theirs.height);
    EXPECT_EQ(mine.top, theirs.top);
    // Latin letters stay in the default face.
    EXPECT_NE(font->Advance('W', 40), chinese->Advance('W', 40));
}

// Every character of the game's tables, in English, Chinese and Traditional Chinese, has a face
// that draws it: none shows as the missing-glyph box.
TEST(Font, EveryCharacterOfTheTablesHasAGlyph) {
    Font* font = Font::Default();
    if (!font->loaded()) GTEST_SKIP() << "no font installed";
    int tables = 0, characters = 0;
    for (const auto& entry : std::filesystem::directory_iterator(testing_support::AssetsDir() / "Config")) {
        if (entry.path().extension() != ".txt") continue;
        ++tables;
        const std::string text = testing_support::ReadFile(entry.path());
        std::set<uint32_t> missing;
        for (size_t i = 0; i < text.size();) {
            const uint32_t cp = utf8::Next(text, i);
            if (cp < 0x20 || cp == 0xFEFF) continue;  // line ends and the byte-order mark
            ++characters;
            if (!font->HasGlyph(cp)) missing.insert(cp);
        }
        EXPECT_TRUE(missing.empty()) << entry.path().filename() << ": " << missing.size() << " characters, the first U+"
                                     << std::hex << (missing.empty() ? 0 : *missing.begin());
    }
    EXPECT_GE(tables, 3);
    EXPECT_GT(characters, 1000);
}
