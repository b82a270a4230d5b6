/*
 * Decodes GIFs that the fixtures build in memory and checks the composed pictures, their delays,
 * what happens to damaged or overlong input, and playback on a scene object. The decoding tests go
 * through DecodeText and read pixels back with TopDown, so their expectations are written in
 * picture order. The player tests set fileName, call Init by hand and then step engine frames,
 * which is what moves the animation on.
 */
#include "engine/Engine.h"
#include "engine/ui/Graphic.h"
#include "platform/GifFrames.h"
#include "support/EngineTest.h"
#include "tests/platform/promo_fixtures.h"

using namespace engine;
using promo_test::MakeGif;
using promo_test::TwoFrameGif;

namespace {
class PromoGif : public testing_support::EngineTest {};

std::optional<GifAnimation> DecodeText(const std::string& bytes, std::string* error = nullptr) {
    return GifFrames::Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error);
}

// Pixel (x, y) counted from the top row, as the picture shows it.
Color TopDown(const GifAnimation& a, int frame, int x, int y) {
    // Texture rows count from the bottom, so the row is mirrored: in a picture 2 high, picture row
    // 0 is texture row 1.
    return a.frames[frame].texture->GetPixel(x, a.height - 1 - y);
}
}  // namespace

TEST_F(PromoGif, FramesKeepDelaysTransparencyAndRowOrder) {
    auto anim = DecodeText(TwoFrameGif());
    ASSERT_TRUE(anim);
    EXPECT_EQ(anim->width, 2);
    EXPECT_EQ(anim->height, 2);
    ASSERT_EQ(anim->frames.size(), 2u);
    EXPECT_FLOAT_EQ(anim->frames[0].delay, 0.2f);
    EXPECT_FLOAT_EQ(anim->frames[1].delay, 0.1f);  // no delay shows at 0.1 s

    EXPECT_EQ(TopDown(*anim, 0, 0, 0), Color(1, 0, 0, 1));
    EXPECT_EQ(TopDown(*anim, 0, 1, 1), Color(0, 0, 1, 1));
    EXPECT_EQ(TopDown(*anim, 1, 0, 0), Color(0, 1, 0, 1));
    EXPECT_EQ(TopDown(*anim, 1, 1, 0), Color(1, 0, 0, 1));  // transparent: the first frame shows through
    EXPECT_EQ(TopDown(*anim, 1, 1, 1), Color(0, 0, 1, 1));
}

TEST_F(PromoGif, DisposalToBackgroundClearsTheFrameRect) {
    // Two frames of one pixel stand side by side. The first asks to be cleared to the background,
    // so its red must be gone from the left pixel once the second is drawn.
    std::string bytes = MakeGif(2, 1, {{0, 0, 1, 1, {0}, 10, NO_TRANSPARENT_COLOR, DISPOSE_BACKGROUND},
                                       {1, 0, 1, 1, {1}, 10}});
    auto anim = DecodeText(bytes);
    ASSERT_TRUE(anim);
    ASSERT_EQ(anim->frames.size(), 2u);
    // Checks alpha alone, which leaves the colour of a cleared pixel open.
    EXPECT_EQ(TopDown(*anim, 1, 0, 0).a, 0.0f);
    EXPECT_EQ(TopDown(*anim, 1, 1, 0), Color(0, 1, 0, 1));
}

TEST_F(PromoGif, InterlacedRowsComeOutInPictureOrder) {
    // The ten rows are sent in the order 0, 8, 4, 2, 6, 1, 3, 5, 7, 9. Neighbouring rows differ in
    // colour, so a decoder that kept the sending order would show row 8's red in row 1, where
    // green belongs.
    std::vector<uint8_t> column = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1};
    auto anim = DecodeText(MakeGif(1, 10, {{0, 0, 1, 10, column, 10, NO_TRANSPARENT_COLOR, DISPOSAL_UNSPECIFIED, true}}));
    ASSERT_TRUE(anim);
    const Color palette[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
    for (int y = 0; y < 10; ++y) EXPECT_EQ(TopDown(*anim, 0, 0, y), palette[column[y]]) << "row " << y;
}

TEST_F(PromoGif, BadBytesAreRefusedWithAReason) {
    // The first 13 bytes are the signature (6) and the screen descriptor (7), so "header only"
    // ends before the palette and has no picture to show.
    std::string whole = TwoFrameGif();
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not a gif", "PNG and more text"},
        {"header only", whole.substr(0, 13)},
    };
    for (auto& c : cases) {
        std::string error;
        EXPECT_FALSE(DecodeText(c.bytes, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // Cut inside the second frame: the first one is still shown.
    auto cut = DecodeText(whole.substr(0, whole.size() - 6));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->frames.size(), 1u);
    // Cut anywhere: decoded or refused, never more than it holds.
    for (size_t n = 0; n < whole.size(); ++n) {
        auto part = DecodeText(whole.substr(0, n));
        if (part) {
            EXPECT_LE(part->frames.size(), 2u) << n;
        }
    }
}

TEST_F(PromoGif, PlayerShowsTheFramesInTurnOnItsRawImage) {
    auto path = WriteFile("banner.gif", TwoFrameGif());
    auto* obj = SceneObject::Create("GifPlay");
    auto* image = obj->AddComponent<RawImage>();
    auto* player = obj->AddComponent<GifPlayer>();
    player->fileName = "banner.gif";
    player->pathBase = path.parent_path();
    ASSERT_TRUE(player->Init());
    ASSERT_EQ(player->animation().frames.size(), 2u);
    EXPECT_EQ(image->texture, player->animation().frames[0].texture);
    EXPECT_TRUE(player->isPlaying());

    Frames(10);  // 0.17 s of the first frame's 0.2 s
    EXPECT_EQ(player->frameIndex(), 0);
    // 13 frames are about 0.217 s, past the first delay of 0.2 s; six more make about 0.317 s,
    // past the full turn of 0.3 s.
    Frames(3);
    EXPECT_EQ(player->frameIndex(), 1);
    EXPECT_EQ(image->texture, player->animation().frames[1].texture);
    Frames(6);  // 0.1 s later it starts over
    EXPECT_EQ(player->frameIndex(), 0);
}

TEST_F(PromoGif, PlayerWithAMissingFileKeepsItsImage) {
    auto* obj = SceneObject::Create("GifPlay");
    auto* image = obj->AddComponent<RawImage>();
    auto* player = obj->AddComponent<GifPlayer>();
    player->fileName = (tempDir() / "absent.gif").string();
    EXPECT_FALSE(player->Init());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(image->texture, nullptr);
    EXPECT_TRUE(log.Contains("absent.gif"));
    // A player that holds no animation must also get through its frame updates.
    Frames(2);
}

TEST_F(PromoGif, FramesPastTheLimitAreDropped) {
    // One frame more than the limit: the surplus is cut off and logged, and the decode still
    // succeeds.
    std::vector<promo_test::TestFrame> frames(GifFrames::kMaxFrames + 1, {0, 0, 1, 1, {2}, 10});
    auto anim = DecodeText(MakeGif(1, 1, frames));
    ASSERT_TRUE(anim);
    EXPECT_EQ(anim->frames.size(), GifFrames::kMaxFrames);
    EXPECT_TRUE(log.Contains("too many frames"));
}
