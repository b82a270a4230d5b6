// Canvases drawn over the frame: images, fills, raw images, masks, group alpha and text.
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "engine/core/Resources.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "ui_support.h"

using namespace engine;
using namespace ui_test;

namespace {

// Each test gets its own canvas to fill with images or text and then compares single pixels of the
// drawn frame. Pixel coordinates start at the bottom left, so a larger y is higher on the screen.
class RenderUITest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        std::string why;
        // GTEST_SKIP returns from SetUp and gtest then leaves the test body out, so no test runs
        // with canvas still null.
        if (!Graphics::EnsureContext(&why)) GTEST_SKIP() << "no OpenGL context can be made: " << why;
        canvas = MakeCanvas();
    }
    // The sprite is flat white, so the tint c alone decides the colour on screen. Without a parent
    // the box goes straight onto the canvas.
    Image* Box(Vector2 centre, Vector2 size, Color c, SceneObject* parent = nullptr) {
        Image* img = MakeImage(parent ? parent : &canvas->gameObject(), "Box", centre, size);
        img->sprite = Sprite::Flat("box", Color::white(), size);
        img->color = c;
        return img;
    }
    // The canvases are updated first, then the frame is drawn, then the screen is read back. In
    // another order the picture would miss what the test changed just before the call.
    std::shared_ptr<Texture2D> Frame() {
        Canvas::UpdateAll();
        RenderSystem::Instance().RenderFrame();
        return ScreenCapture::CaptureScreenshotAsTexture();
    }
    // Alpha is not compared. The tolerance of 0.02 is about 5 steps of an 8-bit channel, which
    // leaves room for rounding in the frame buffer.
    static void ExpectColor(const Texture2D& t, int x, int y, Color want, const char* what) {
        Color got = t.GetPixel(x, y);
        EXPECT_NEAR(got.r, want.r, 0.02f) << what << " at " << x << "," << y;
        EXPECT_NEAR(got.g, want.g, 0.02f) << what << " at " << x << "," << y;
        EXPECT_NEAR(got.b, want.b, 0.02f) << what << " at " << x << "," << y;
    }
    Canvas* canvas = nullptr;
};

// Four 100 x 100 pictures stand in a row at y 100, each reaching 50 pixels to either side of its
// centre. The samples keep well away from the edges.
TEST_F(RenderUITest, ImagesFillsAndRawImages) {
    Box({100, 100}, {100, 100}, Color::red());
    Image* half = Box({300, 100}, {100, 100}, Color::green());
    half->type = ImageType::Filled;
    half->fillMethod = FillMethod::Horizontal;
    // The box spans x 250 to 350 and the fill covers 250 to 300, so 270 is green and 330 stays
    // black.
    half->SetFillAmount(0.5f);
    Image* quarter = Box({500, 100}, {100, 100}, Color::blue());
    quarter->type = ImageType::Filled;
    quarter->fillMethod = FillMethod::Radial360;
    quarter->fillOrigin = 0;  // from the bottom, clockwise: the bottom-left quarter
    // The box spans x 450 to 550 and y 50 to 150. A quarter turn clockwise from the bottom covers
    // x below 500 and y below 100, which holds (475, 75) but neither (525, 75) nor (475, 125).
    quarter->SetFillAmount(0.25f);
    auto* raw = MakeRect(&canvas->gameObject(), "Raw", {700, 100}, {100, 100})->gameObject().AddComponent<RawImage>();
    auto tex = std::make_shared<Texture2D>(2, 1);
    tex->SetPixel(0, 0, Color::red());
    tex->SetPixel(1, 0, Color::green());
    // Point sampling gives each texel a hard-edged half of the rect: 650 to 700 red, 700 to 750
    // green.
    tex->filterMode = FilterMode::Point;
    raw->texture = tex;

    auto f = Frame();
    ASSERT_TRUE(f);
    ExpectColor(*f, 100, 100, Color::red(), "image");
    ExpectColor(*f, 160, 100, Color::black(), "beside the image");
    ExpectColor(*f, 270, 100, Color::green(), "filled half");
    ExpectColor(*f, 330, 100, Color::black(), "unfilled half");
    ExpectColor(*f, 475, 75, Color::blue(), "filled quarter");
    ExpectColor(*f, 525, 75, Color::black(), "past the quarter, bottom right");
    ExpectColor(*f, 475, 125, Color::black(), "past the quarter, top left");
    ExpectColor(*f, 670, 100, Color::red(), "raw image left texel");
    ExpectColor(*f, 730, 100, Color::green(), "raw image right texel");
}

// A picture of four bands, bottom to top red, green, blue, white, saved as a sprite's image.
std::shared_ptr<Sprite> BandsSprite(const std::filesystem::path& root, Vector4 border) {
    const int n = 40;
    Texture2D pic(n, n);
    const Color bands[] = {Color::red(), Color::green(), Color::blue(), Color::white()};
    // Integer division turns a row into its band: rows 0 to 9 give 0, and row 39 gives 156 / 40 =
    // 3.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) pic.SetPixel(x, y, bands[y * 4 / n]);
    // The sprite names its texture instead of holding it, so the file has to lie under the folder
    // that the test makes the Resources root.
    pic.SavePNG(root / "Bands.png");
    auto s = std::make_shared<Sprite>();
    s->texture = "Bands";
    s->textureSize = {n, n};
    s->rect = {0, 0, n, n};
    s->border = border;
    return s;
}

// Sliced pieces and a picture fitted with its aspect kept show their part of the picture whole.
TEST_F(RenderUITest, SlicedAndFittedPicturesShowAllOfTheirArt) {
    Resources::SetRoot(tempDir());
    // The rect spans x 100 to 300 and y 100 to 500. Its corners keep their 15 pixels, so y 112
    // shows picture row 12 and y 497 shows row 37. The rows 15 to 24 between them stretch over 370
    // pixels, and y 200 falls near row 17, still green.
    Image* sliced = MakeImage(&canvas->gameObject(), "Sliced", {200, 300}, {200, 400});
    sliced->sprite = BandsSprite(tempDir(), {15, 15, 15, 15});
    sliced->type = ImageType::Sliced;
    Image* fitted = MakeImage(&canvas->gameObject(), "Fitted", {600, 300}, {400, 200});
    fitted->sprite = sliced->sprite;
    fitted->preserveAspect = true;  // a square picture in a wide rect: 200 x 200 in its middle
    auto f = Frame();
    ASSERT_TRUE(f);
    // The bottom corner piece holds the picture's first 15 rows: red, then green from row 10 on.
    ExpectColor(*f, 103, 102, Color::red(), "bottom-left corner, outer rows");
    ExpectColor(*f, 103, 112, Color::green(), "bottom-left corner, inner rows");
    ExpectColor(*f, 200, 200, Color::green(), "the stretched middle");
    ExpectColor(*f, 103, 497, Color::white(), "top-left corner");
    // The fitted picture starts at y 200 and each band is 50 pixels high, so 260 lies in the
    // second and 340 in the third.
    for (auto [y, band, what] : {std::tuple{210, Color::red(), "fitted, bottom band"}, std::tuple{260, Color::green(), "second band"},
                                 std::tuple{340, Color::blue(), "third band"}, std::tuple{390, Color::white(), "top band"}})
        ExpectColor(*f, 600, y, band, what);
    // This point is inside the wide rect, which starts at x 400, but left of the fitted picture,
    // which starts at 500.
    ExpectColor(*f, 450, 300, Color::black(), "beside the fitted picture");
}

TEST_F(RenderUITest, MasksClipAndGroupsFade) {
    Image* window = Box({200, 300}, {100, 100}, Color::white());
    window->gameObject().AddComponent<Mask>()->showMaskGraphic = false;
    Box({0, 0}, {400, 400}, Color::blue(), &window->gameObject());  // far larger than its mask
    Image* faded = Box({600, 300}, {100, 100}, Color::white());
    faded->gameObject().AddComponent<CanvasGroup>()->alpha = 0.5f;
    auto f = Frame();
    ExpectColor(*f, 200, 300, Color::blue(), "inside the mask");
    // The mask ends at y 350 while its child reaches past 400, so black here shows that the child
    // was clipped.
    ExpectColor(*f, 200, 400, Color::black(), "outside the mask");
    ExpectColor(*f, 600, 300, {0.5f, 0.5f, 0.5f, 1}, "half alpha group");
}

TEST_F(RenderUITest, TextDrawsGlyphsInsideItsRect) {
    Font* font = Font::Default();
    if (!font || !font->loaded()) GTEST_SKIP() << "no font installed";
    auto* text = MakeRect(&canvas->gameObject(), "Label", {400, 300}, {300, 100})->gameObject().AddComponent<Text>();
    text->fontSize = 80;
    text->alignment = TextAnchor::MiddleCenter;
    text->color = Color::yellow();
    text->SetText("WWW");
    auto f = Frame();
    int inside = 0, outside = 0;
    for (int y = 0; y < f->height(); ++y)
        for (int x = 0; x < f->width(); ++x) {
            Color c = f->GetPixel(x, y);
            // Yellow has full red and the backdrop none, so this counts the pixels that a glyph
            // covers by about half or more and ignores faint edges.
            if (c.r < 0.5f) continue;
            (x >= 250 && x < 550 && y >= 250 && y < 350 ? inside : outside)++;
        }
    EXPECT_GT(inside, 2000);  // three big glyphs' worth of ink
    EXPECT_EQ(outside, 0);
}

}  // namespace
