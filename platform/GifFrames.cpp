/*
 * Turns the bytes of a GIF into whole-picture textures and plays them. Load reads a file and hands
 * it to Decode, which walks giflib's records in file order: a graphics control extension sets
 * delay, transparency and disposal for the next image, and each image is painted onto one shared
 * canvas that is then copied into a texture. GifPlayer::Init has to succeed before there is
 * anything to play; after that Update measures unscaled time and moves on through ShowFrame.
 */
#include "platform/GifFrames.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include <gif_lib.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/JsonFields.h"

using namespace engine;

REGISTER_COMPONENT(GifPlayer);

namespace {

// A read position over bytes owned by the caller of Decode. `at` stays at or below `size`, so the
// subtraction in ReadBytes cannot wrap.
struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

// giflib pulls its input through this. A count below `want` tells it that the data has ended: with
// 10 bytes and `at` at 8, a request for 5 yields 2, and the next one 0.
int ReadBytes(GifFileType* gif, GifByteType* out, int want) {
    auto* in = static_cast<Input*>(gif->UserData);
    size_t n = std::min(static_cast<size_t>(want < 0 ? 0 : want), in->size - in->at);
    std::memcpy(out, in->data + in->at, n);
    in->at += n;
    return static_cast<int>(n);
}

void Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
}

// The canvas is kept top row first, as the file has it; textures want the bottom row first.
std::shared_ptr<Texture2D> ToTexture(const std::vector<uint8_t>& canvas, int w, int h) {
    std::vector<uint8_t> flipped(canvas.size());
    size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        std::memcpy(&flipped[static_cast<size_t>(h - 1 - y) * row], &canvas[static_cast<size_t>(y) * row], row);
    auto tex = std::make_shared<Texture2D>();
    tex->SetRawData(w, h, std::move(flipped));
    return tex;
}

// Row order of an interlaced image: every 8th from 0, every 8th from 4, every 4th from 2,
// every 2nd from 1.
std::vector<int> RowOrder(int height, bool interlaced) {
    // Entry n is the picture row that the nth decoded line belongs to. Height 10 interlaced gives
    // 0 8, 4, 2 6, 1 3 5 7 9.
    std::vector<int> rows;
    rows.reserve(height);
    if (!interlaced) {
        for (int y = 0; y < height; ++y) rows.push_back(y);
        return rows;
    }
    const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < height; y += step[pass]) rows.push_back(y);
    return rows;
}

// Lets the unique_ptr in Decode close the giflib handle on each way out, early returns included.
struct Closer {
    void operator()(GifFileType* gif) const {
        int err = 0;
        DGifCloseFile(gif, &err);
    }
};

}  // namespace

namespace GifFrames {

std::optional<GifAnimation> Decode(const uint8_t* data, size_t size, std::string* error) {
    Input in{data, size};
    int err = 0;
    std::unique_ptr<GifFileType, Closer> gif(DGifOpen(&in, ReadBytes, &err));
    if (!gif) {
        const char* why = GifErrorString(err);
        Fail(error, Str("not a GIF (", why ? why : "unknown error", ")"));
        return std::nullopt;
    }
    const int W = gif->SWidth, H = gif->SHeight;
    // Checked before the canvas is allocated, since the size comes from the file. At the largest
    // side the canvas takes 4096 x 4096 x 4 bytes, which is 64 MiB.
    if (W <= 0 || H <= 0 || W > kMaxSide || H > kMaxSide) {
        Fail(error, Str("picture size ", W, "x", H, " out of range"));
        return std::nullopt;
    }

    GifAnimation anim;
    anim.width = W;
    anim.height = H;
    // The canvas is the full picture and lives across frames, because an image may cover just a
    // part and rely on what earlier ones left. It starts fully transparent.
    std::vector<uint8_t> canvas(static_cast<size_t>(W) * H * 4, 0), saved;
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    size_t pixels = 0;
    std::string stopped;  // why decoding ended before the trailer

    // A `break` inside the switch leaves the switch alone, so those cases end the loop by clearing
    // `more`.
    for (bool more = true; more;) {
        GifRecordType record;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) {
            stopped = "truncated";
            break;
        }
        switch (record) {
        case IMAGE_DESC_RECORD_TYPE: {
            if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
                stopped = "bad image header";
                more = false;
                break;
            }
            const GifImageDesc& d = gif->Image;
            if (d.Width <= 0 || d.Height <= 0 || d.Width > kMaxSide || d.Height > kMaxSide) {
                stopped = Str("frame size ", d.Width, "x", d.Height, " out of range");
                more = false;
                break;
            }
            // Counts whole pictures, not the frame's own rectangle, since each frame costs a full
            // texture. A 512 x 512 picture reaches the limit of 16777216 pixels after 64 frames.
            if (pixels + static_cast<size_t>(W) * H > kMaxTotalPixels || anim.frames.size() >= kMaxFrames) {
                stopped = "too many frames";
                more = false;
                break;
            }
            // A frame's own colour table takes precedence over the one shared by the file.
            const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
            if (!map) {
                stopped = "no colour table";
                more = false;
                break;
            }
            // Has to be taken before painting, as this disposal mode puts back the canvas from
            // before the frame.
            if (gcb.DisposalMode == DISPOSE_PREVIOUS) saved = canvas;
            std::vector<GifPixelType> line(static_cast<size_t>(d.Width));
            bool ok = true;
            // Lines arrive in file order and RowOrder says where each one goes. A row off the
            // canvas is still read before it is skipped, otherwise the following lines would
            // shift.
            for (int y : RowOrder(d.Height, d.Interlace)) {
                if (DGifGetLine(gif.get(), line.data(), d.Width) == GIF_ERROR) {
                    ok = false;
                    break;
                }
                int cy = d.Top + y;
                if (cy < 0 || cy >= H) continue;
                for (int x = 0; x < d.Width; ++x) {
                    int cx = d.Left + x, index = line[x];
                    // A skipped pixel keeps the colour already on the canvas. The ColorCount test
                    // stops an index beyond a short table from reading past its end.
                    if (cx < 0 || cx >= W || index == gcb.TransparentColor || index >= map->ColorCount) continue;
                    const GifColorType& c = map->Colors[index];
                    uint8_t* p = &canvas[(static_cast<size_t>(cy) * W + cx) * 4];
                    p[0] = c.Red, p[1] = c.Green, p[2] = c.Blue, p[3] = 255;
                }
            }
            if (!ok) {
                stopped = "truncated";
                more = false;
                break;
            }
            // A delay of 0 or 1 hundredths is shown at 0.1 s, as browsers do.
            float delay = gcb.DelayTime > 1 ? gcb.DelayTime / 100.0f : 0.1f;
            // The texture is made before the disposal below, which prepares the canvas for the
            // next frame and must not show in this one.
            anim.frames.push_back({ToTexture(canvas, W, H), delay});
            pixels += static_cast<size_t>(W) * H;
            if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
                // Clears the frame's rectangle, clipped to the canvas: with W 100, Left 90 and
                // Width 20, columns 90 to 99 are cleared.
                for (int y = std::max(0, d.Top); y < std::min(H, d.Top + d.Height); ++y)
                    for (int x = std::max(0, d.Left); x < std::min(W, d.Left + d.Width); ++x)
                        std::memset(&canvas[(static_cast<size_t>(y) * W + x) * 4], 0, 4);
            } else if (gcb.DisposalMode == DISPOSE_PREVIOUS && !saved.empty()) {
                canvas = saved;
            }
            // Control values hold for one image. Without the reset, a following image that has no
            // control block would inherit this delay and transparency.
            gcb = {DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
            break;
        }
        case EXTENSION_RECORD_TYPE: {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) {
                stopped = "bad extension";
                more = false;
                break;
            }
            // ext[0] is the length of the block and the data starts after it; a block shorter than
            // four bytes cannot hold the control values.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) DGifExtensionToGCB(ext[0], ext + 1, &gcb);
            // The remaining sub-blocks have to be consumed before the next record type can be
            // read; `ext` becomes null after the last.
            while (ext) {
                if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) {
                    stopped = "bad extension";
                    more = false;
                    break;
                }
            }
            break;
        }
        case TERMINATE_RECORD_TYPE:
            more = false;
            break;
        default:
            break;
        }
    }

    // Damage after at least one complete frame is only a warning, so a truncated file still shows
    // what was decoded. The frame being read when the data ran out is not included.
    if (anim.frames.empty()) {
        Fail(error, stopped.empty() ? "no frames" : stopped);
        return std::nullopt;
    }
    if (!stopped.empty())
        Log::Warning(Str("GifFrames: ", stopped, " after ", anim.frames.size(), " frames; showing those"));
    return anim;
}

std::optional<GifAnimation> Load(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Fail(error, "cannot read the file");
        return std::nullopt;
    }
    // An empty file passes the checks here and is refused by Decode as no GIF.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        Fail(error, "cannot read the file");
        return std::nullopt;
    }
    return Decode(bytes.data(), bytes.size(), error);
}

}  // namespace GifFrames

// A failed load returns before any member changes, so an earlier animation and its playing state
// remain. ShowFrame(0) needs no check because Decode does not succeed without a frame.
bool GifPlayer::Init() {
    std::filesystem::path file(fileName);
    if (file.is_relative()) file = (pathBase.empty() ? Resources::Root() : pathBase) / file;
    std::string error;
    auto anim = GifFrames::Load(file, &error);
    if (!anim) {
        Log::Warning(Str("GifPlayer: '", file.string(), "': ", error));
        return false;
    }
    mAnimation = std::move(*anim);
    ShowFrame(0);
    mPlaying = autoPlay;
    return true;
}

// The index must be valid for the loaded frames. Without a RawImage on the object the frame
// position still advances.
void GifPlayer::ShowFrame(int index) {
    mFrame = index;
    mShown = 0;
    if (auto* image = GetComponent<RawImage>()) image->texture = mAnimation.frames[index].texture;
}

void GifPlayer::Update() {
    if (!mPlaying || mAnimation.frames.size() < 2) return;
    mShown += Time::unscaledDeltaTime();
    // A long frame hitch skips frames rather than replaying them all at once.
    for (int guard = 0; mShown >= mAnimation.frames[mFrame].delay && guard < 64; ++guard) {
        // The time beyond the delay is carried over, and is stored after ShowFrame because that
        // zeroes mShown. With delays of 0.1 and 0.25 s elapsed, two frames pass and 0.05 s
        // remains. At most 64 steps run per update; what is left waits for the next one.
        double over = mShown - mAnimation.frames[mFrame].delay;
        int next = mFrame + 1;
        if (next >= static_cast<int>(mAnimation.frames.size())) {
            if (!loop) {
                // The last frame stays on the image.
                mPlaying = false;
                return;
            }
            next = 0;
        }
        ShowFrame(next);
        mShown = over;
    }
}

// Nothing is loaded here, and pathBase is not among the fields read.
void GifPlayer::Deserialize(const nlohmann::json& fields, TemplateContext&) {
    using namespace json_fields;
    Read(fields, "fileName", fileName);
    Read(fields, "autoPlay", autoPlay);
    Read(fields, "loop", loop);
}
