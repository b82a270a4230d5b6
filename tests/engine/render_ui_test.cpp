// Canvases drawn over the frame: images, fills, raw images, masks, group alpha and text.
#include <gtest/gtest.h>

#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "ui_support.h"

using namespace engine;
using namespace ui_test;

namespace {

class RenderUITest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        std::string why;
        if (!Graphics::EnsureContext(&why)) GTEST_SKIP() << "no OpenGL context can be made: " << why;
        canvas = MakeCanvas();
    }
    Image* Box(Vector2 centre, Vector2 size, Color c, SceneObject* parent = nullptr) {
        Image* img = MakeImage(parent ? parent : &canvas->gameObject(), "Box", centre, size);
        img->sprite = Sprite::Flat("box", Color::white(), size);
        img->color = c;
        return img;
    }
    std::shared_ptr<Texture2D> Frame() {
        Canvas::UpdateAll();
        RenderSystem::Instance().RenderFrame();
        return ScreenCapture::CaptureScreenshotAsTexture();
    }
    static void ExpectColor(const Texture2D& t, int x, int y, Color want, const char* what) {
        Color got = t.GetPixel(x, y);
        EXPECT_NEAR(got.r, want.r, 0.02f) << what << " at " << x << "," << y;
        EXPECT_NEAR(got.g, want.g, 0.02f) << what << " at " << x << "," << y;
        EXPECT_NEAR(got.b, want.b, 0.02f) << what << " at " << x << "," << y;
    }
    Canvas* canvas = nullptr;
};

TEST_F(RenderUITest, ImagesFillsAndRawImages) {
    Box({100, 100}, {100, 100}, Color::red());
    Image* half = Box({300, 100}, {100, 100}, Color::green());
    half->type = ImageType::Filled;
    half->fillMethod = FillMethod::Horizontal;
    half->SetFillAmount(0.5f);
    Image* quarter = Box({500, 100}, {100, 100}, Color::blue());
    quarter->type = ImageType::Filled;
    quarter->fillMethod = FillMethod::Radial360;
    quarter->fillOrigin = 0;  // from the bottom, clockwise: the bottom-left quarter
    quarter->SetFillAmount(0.25f);
    auto* raw = MakeRect(&canvas->gameObject(), "Raw", {700, 100}, {100, 100})->gameObject().AddComponent<RawImage>();
    auto tex = std::make_shared<Texture2D>(2, 1);
    tex->SetPixel(0, 0, Color::red());
    tex->SetPixel(1, 0, Color::green());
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

TEST_F(RenderUITest, MasksClipAndGroupsFade) {
    Image* window = Box({200, 300}, {100, 100}, Color::white());
    window->gameObject().AddComponent<Mask>()->showMaskGraphic = false;
    Box({0, 0}, {400, 400}, Color::blue(), &window->gameObject());  // far larger than its mask
    Image* faded = Box({600, 300}, {100, 100}, Color::white());
    faded->gameObject().AddComponent<CanvasGroup>()->alpha = 0.5f;
    auto f = Frame();
    ExpectColor(*f, 200, 300, Color::blue(), "inside the mask");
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
            if (c.r < 0.5f) continue;
            (x >= 250 && x < 550 && y >= 250 && y < 350 ? inside : outside)++;
        }
    EXPECT_GT(inside, 2000);  // three big glyphs' worth of ink
    EXPECT_EQ(outside, 0);
}

}  // namespace
