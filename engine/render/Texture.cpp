/*
 * Keeps RGBA8 images in main memory and moves them between files, pixels and the renderer. Load
 * looks a path up in the shared cache; on a miss the file's bytes go through LoadImage, which
 * decodes them and hands them to SetRawData. Saving runs the other way, from EncodeToPNG through
 * SavePNG to FileWrite. Rows are flipped on the way in and out, because memory holds the bottom
 * row first. Replacing the whole buffer raises the version by itself, while SetPixel leaves that
 * to the caller's Apply.
 */
#include "engine/render/Texture.h"

#include <fstream>

// Private copies of stb_image and stb_image_write: static, so no other user of stb clashes.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "engine/core/FileWrite.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/AssetCache.h"

namespace engine {

namespace {
// Adding 0.5 before the cut to an integer rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); }
}  // namespace

Texture2D::Texture2D(int width, int height, Color fill) {
    Resize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) SetPixel(x, y, fill);
}

// Old pixels are not carried over: the whole buffer becomes transparent black. Negative sizes
// count as 0.
void Texture2D::Resize(int width, int height) {
    mWidth = std::max(0, width);
    mHeight = std::max(0, height);
    mPixels.assign(static_cast<size_t>(mWidth) * mHeight * 4, 0);
    Apply();
}

Color Texture2D::GetPixel(int x, int y) const {
    // Must come before the clamps: with a width of 0 the upper bound would be -1, below the lower
    // one, which std::clamp does not allow.
    if (mWidth == 0 || mHeight == 0) return Color::clear();
    x = std::clamp(x, 0, mWidth - 1);
    y = std::clamp(y, 0, mHeight - 1);
    // Four bytes a pixel, row after row: in a texture 4 wide, pixel (1, 2) starts at byte (2 * 4 +
    // 1) * 4 = 36. Widening y first keeps the product out of int range limits.
    const uint8_t* p = &mPixels[(static_cast<size_t>(y) * mWidth + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture2D::SetPixel(int x, int y, Color c) {
    // Writes outside the image are dropped, unlike reads, which GetPixel clamps to the edge.
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
    uint8_t* p = &mPixels[(static_cast<size_t>(y) * mWidth + x) * 4];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

void Texture2D::SetRawData(int width, int height, std::vector<uint8_t> rgba) {
    // The signs are tested first because a negative int turns into a huge size_t. On a mismatch
    // the old pixels, size and version all stay.
    if (width < 0 || height < 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
        Log::Error(Str("Texture '", name, "': ", rgba.size(), " bytes do not make ", width, " x ", height, " RGBA pixels"));
        return;
    }
    mWidth = width;
    mHeight = height;
    mPixels = std::move(rgba);
    Apply();
}

bool Texture2D::LoadImage(const uint8_t* data, size_t size) {
    int w = 0, h = 0, n = 0;
    // Image files store the top row first; the flip makes stb return the bottom row first. The
    // setting belongs to the calling thread, so it is made before each decode.
    stbi_set_flip_vertically_on_load_thread(1);
    // The final 4 asks for RGBA whatever the file holds; n receives the file's own channel count
    // and is not used.
    uint8_t* px = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &n, 4);
    if (!px) return false;
    std::vector<uint8_t> rgba(px, px + static_cast<size_t>(w) * h * 4);
    // stb owns px, so it is released once the vector has its copy.
    stbi_image_free(px);
    SetRawData(w, h, std::move(rgba));
    return true;
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
    std::vector<uint8_t> out;
    if (mWidth == 0 || mHeight == 0) return out;
    // PNG rows run top-down; ours bottom-up.
    const uint8_t* last = mPixels.data() + static_cast<size_t>(mHeight - 1) * mWidth * 4;
    // Starting at the last row with a negative stride walks the buffer backwards: for 2 x 3 pixels
    // the rows start at bytes 16, 8 and 0. The callback appends, so the PNG may arrive in several
    // pieces.
    stbi_write_png_to_func([](void* ctx, void* data, int size) {
        auto* v = static_cast<std::vector<uint8_t>*>(ctx);
        v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    }, &out, mWidth, mHeight, 4, last, -mWidth * 4);
    return out;
}

bool Texture2D::SavePNG(const std::filesystem::path& file, std::string* error) const {
    std::vector<uint8_t> png = EncodeToPNG();
    // An empty `why` means no failure so far; each later step runs only while it stays empty, so
    // the first reason is the one reported.
    std::string why = png.empty() ? "the image is empty" : "";
    if (why.empty() && file.has_parent_path()) FileWrite::CreateFolders(file.parent_path(), why);
    const std::string_view bytes(reinterpret_cast<const char*>(png.data()), png.size());
    if (why.empty() && FileWrite::Replace(file, bytes, why)) return true;
    Log::Error(Str("Cannot save ", file.string(), ": ", why));
    if (error) *error = why;
    return false;
}

namespace {
AssetCache<Texture2D>& Cache() {
    static AssetCache<Texture2D> c;
    return c;
}
}  // namespace

std::shared_ptr<Texture2D> Texture2D::Placeholder(const std::string& forPath) {
    auto t = std::make_shared<Texture2D>(2, 2, Color::magenta());
    t->name = forPath;
    t->isPlaceholder = true;
    t->filterMode = FilterMode::Point;
    return t;
}

// One instance shared by all callers, so a change to its pixels or filter shows everywhere it is
// used. ClearCache does not touch it.
std::shared_ptr<Texture2D> Texture2D::White() {
    static std::shared_ptr<Texture2D> white = [] {
        auto t = std::make_shared<Texture2D>(1, 1, Color::white());
        t->name = "White";
        return t;
    }();
    return white;
}

std::shared_ptr<Texture2D> Texture2D::Load(const std::string& path) {
    return Cache().Get(path, {".png", ".jpg", ".jpeg", ".tga", ".bmp", ""}, [&](const std::filesystem::path& file) {
        // An empty path is how the cache says that no candidate file was found.
        if (file.empty()) {
            Log::Warning(Str("Texture not found: '", path, "' under ", Resources::Root().string(), "; drawing a placeholder"));
            return Placeholder(path);
        }
        std::ifstream in(file, std::ios::binary);
        // The extra parentheses round the first iterator keep this from being parsed as a function
        // declaration. A file that cannot be opened gives no bytes and ends in the empty-file
        // branch below.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto tex = std::make_shared<Texture2D>();
        tex->name = path;
        // The empty test comes first, so stb's failure reason is read only after stb has really
        // run.
        if (bytes.empty() || !tex->LoadImage(bytes.data(), bytes.size())) {
            Log::Warning(Str("Texture ", file.string(), " cannot be decoded (",
                             bytes.empty() ? "empty file" : stbi_failure_reason(), "); drawing a placeholder"));
            return Placeholder(path);
        }
        return tex;
    });
}

void Texture2D::ClearCache() { Cache().Clear(); }

}  // namespace engine
