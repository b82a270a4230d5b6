// contactsheet: many screenshots on one page, each under its file name, to look at the whole
// game at once (scripts/screens makes one).
//   contactsheet OUT.png COLUMNS THUMB_WIDTH IMAGE.png...
// Pictures keep their aspect; a row is as tall as its tallest picture. An unreadable picture
// is named on stderr and left out.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "engine/ui/Utf8.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// kGap separates the pictures and borders the page; kCaption is the strip under each row for the
// names.
constexpr int kGap = 12, kCaption = 26;
const Color kPage{0.13f, 0.14f, 0.17f, 1}, kInk{0.92f, 0.93f, 0.95f, 1};

struct Picture {
    std::string caption;
    Texture2D image;
    int width = 0, height = 0;  // on the sheet
};

bool Read(const fs::path& file, Texture2D& out) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened yields no bytes, so it fails here just like an empty one.
    return !bytes.empty() && out.LoadImage(bytes.data(), bytes.size());
}

// Box-filtered copy of `src` into the sheet at (x, y), `w` x `h` pixels; rows run bottom-up in both.
void Blit(const Texture2D& src, Texture2D& sheet, int x, int y, int w, int h) {
    // Source pixels per sheet pixel: 1920 wide shown at 320 gives 6, so a sheet pixel averages 6
    // columns.
    const float sx = static_cast<float>(src.width()) / w, sy = static_cast<float>(src.height()) / h;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            float r = 0, g = 0, b = 0;
            int n = 0;
            // The + 1 keeps at least one source pixel in the box when the picture is enlarged. At
            // a scale of 0.5, pixel 0 would span 0 to 0 and n would stay zero in the division
            // below.
            for (int v = static_cast<int>(j * sy); v < std::max(static_cast<int>((j + 1) * sy), static_cast<int>(j * sy) + 1); ++v)
                for (int u = static_cast<int>(i * sx); u < std::max(static_cast<int>((i + 1) * sx), static_cast<int>(i * sx) + 1); ++u) {
                    Color c = src.GetPixel(u, v);
                    r += c.r, g += c.g, b += c.b, ++n;
                }
            // Alpha is set to 1, so transparent parts of a screenshot show their stored colour and
            // not the page.
            sheet.SetPixel(x + i, y + j, {r / n, g / n, b / n, 1});
        }
}

void Caption(Font& font, const std::string& text, Texture2D& sheet, int x, int baseline, int maxWidth) {
    const int px = 16;
    float pen = static_cast<float>(x);
    // No step in the loop header: utf8::Next moves k past the character it reads.
    for (size_t k = 0; k < text.size();) {
        const Glyph& g = font.GetGlyph(utf8::Next(text, k), px);
        // A name too long for the thumbnail is cut at a whole glyph, so it does not run into the
        // next column.
        if (pen + g.advance > x + maxWidth) break;
        const int size = font.atlasSize();
        for (int v = 0; v < static_cast<int>(g.height); ++v)
            for (int u = 0; u < static_cast<int>(g.width); ++u) {
                // The uv corner times the atlas size gives the glyph's first pixel in the atlas.
                int ax = static_cast<int>(g.uv.x * size) + u, ay = static_cast<int>(g.uv.y * size) + v;
                float a = font.atlasPixels()[static_cast<size_t>(ay) * size + ax] / 255.0f;
                // Glyph rows run down from the top while sheet rows run up, so v is subtracted
                // from the glyph's top edge.
                int sx = static_cast<int>(pen + g.left) + u, sy = baseline + static_cast<int>(g.top) - v;
                if (a <= 0 || sx < 0 || sy < 0 || sx >= sheet.width() || sy >= sheet.height()) continue;
                // The atlas value is the ink's coverage, and mixing by it keeps the edges smooth
                // over the page colour.
                sheet.SetPixel(sx, sy, Color::Lerp(sheet.GetPixel(sx, sy), kInk, a));
            }
        pen += g.advance;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::cerr << "usage: contactsheet OUT.png COLUMNS THUMB_WIDTH IMAGE.png...\n";
        return 2;
    }
    // atoi gives 0 for text that is no number; the lower limits keep the loop over rows moving and
    // the thumbnails visible.
    const int columns = std::max(1, std::atoi(argv[2])), thumb = std::max(16, std::atoi(argv[3]));
    std::vector<Picture> pictures;
    for (int i = 4; i < argc; ++i) {
        Picture p;
        p.caption = fs::path(argv[i]).stem().string();
        if (!Read(argv[i], p.image)) {
            std::cerr << "contactsheet: cannot read " << argv[i] << "; left out\n";
            continue;
        }
        p.width = thumb;
        // Keeps the aspect in whole pixels: 1920 x 1080 at a width of 320 gives 1080 * 320 / 1920
        // = 180. A very flat picture still gets one row.
        p.height = std::max(1, p.image.height() * thumb / std::max(1, p.image.width()));
        pictures.push_back(std::move(p));
    }
    if (pictures.empty()) {
        std::cerr << "contactsheet: no pictures\n";
        return 1;
    }
    std::vector<int> rowHeights;
    // Each step is one row: 7 pictures in 3 columns start rows at 0, 3 and 6.
    for (size_t i = 0; i < pictures.size(); i += columns) {
        int h = 0;
        for (size_t k = i; k < std::min(pictures.size(), i + columns); ++k) h = std::max(h, pictures[k].height);
        rowHeights.push_back(h + kCaption);
    }
    // With fewer pictures than columns the page narrows to the pictures there are.
    const int cols = static_cast<int>(std::min<size_t>(columns, pictures.size()));
    // Three columns of 320 give 12 + 3 * 332 = 1008.
    const int width = kGap + cols * (thumb + kGap);
    int height = kGap;
    for (int h : rowHeights) height += h + kGap;
    Texture2D sheet(width, height, kPage);
    Font* font = Font::Default();
    int top = height - kGap;  // rows bottom-up: the first row is at the top of the picture
    for (size_t row = 0; row < rowHeights.size(); ++row) {
        for (int c = 0; c < cols; ++c) {
            size_t i = row * columns + c;
            if (i >= pictures.size()) break;
            const Picture& p = pictures[i];
            int x = kGap + c * (thumb + kGap);
            // Blit takes the bottom edge, so subtracting the picture's own height lines up the
            // tops of a row.
            Blit(p.image, sheet, x, top - p.height, p.width, p.height);
            // The baseline is measured from the row's height, not the picture's, so names in a row
            // share one line, 8 pixels above the row's lower edge. Without a loaded font the page
            // is made with no names.
            if (font && font->loaded()) Caption(*font, p.caption, sheet, x, top - rowHeights[row] + 8, thumb);
        }
        top -= rowHeights[row] + kGap;
    }
    if (!sheet.SavePNG(argv[1])) {
        std::cerr << "contactsheet: cannot write " << argv[1] << "\n";
        return 1;
    }
    std::cout << "contactsheet: " << pictures.size() << " pictures in " << argv[1] << "\n";
    return 0;
}
