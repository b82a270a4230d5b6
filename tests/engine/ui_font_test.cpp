// Fonts: a character the default face lacks is measured and drawn from the fallback face.
#include <gtest/gtest.h>

#include "engine/ui/Font.h"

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
