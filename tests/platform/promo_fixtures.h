// Test helpers of the cross-promotion service: GIF bytes made with giflib's encoder, over a
// four-colour palette (0 red, 1 green, 2 blue, 3 white).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <gif_lib.h>

namespace promo_test {

struct TestFrame {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> indices;  // width * height, top row first
    int delay = 10;                // hundredths of a second
    int transparent = NO_TRANSPARENT_COLOR;
    int disposal = DISPOSAL_UNSPECIFIED;
    bool interlaced = false;  // rows go out in the four passes of an interlaced image
};

inline std::string MakeGif(int width, int height, const std::vector<TestFrame>& frames) {
    std::string out;
    auto write = [](GifFileType* gif, const GifByteType* data, int n) {
        static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<size_t>(n));
        return n;
    };
    int err = 0;
    GifFileType* gif = EGifOpen(&out, write, &err);
    if (!gif) return {};
    const GifColorType palette[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    ColorMapObject* map = GifMakeMapObject(4, palette);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, width, height, 2, 0, map);
    for (const auto& f : frames) {
        GraphicsControlBlock gcb{f.disposal, false, f.delay, f.transparent};
        GifByteType ext[4];
        size_t n = EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext);
        EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, nullptr);
        std::vector<int> rows;
        const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < (f.interlaced ? 4 : 1); ++pass)
            for (int y = f.interlaced ? start[pass] : 0; y < f.height; y += f.interlaced ? step[pass] : 1) rows.push_back(y);
        for (int y : rows) {
            std::vector<GifPixelType> line(f.indices.begin() + y * f.width, f.indices.begin() + (y + 1) * f.width);
            EGifPutLine(gif, line.data(), f.width);
        }
    }
    EGifCloseFile(gif, &err);
    GifFreeMapObject(map);
    return out;
}

// Two frames of 2 x 2: red over blue, then a green top-left pixel over the first (the rest
// transparent).
inline std::string TwoFrameGif() {
    return MakeGif(2, 2, {{0, 0, 2, 2, {0, 0, 2, 2}, 20},
                          {0, 0, 2, 2, {1, 3, 3, 3}, 0, 3}});
}

}  // namespace promo_test
