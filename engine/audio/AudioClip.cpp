/*
 * Turns sound data into clips of interleaved float stereo kept at their own sample rate, so that a
 * mixer needs one sample layout for them all. Loading by path goes through a cache kept for the
 * whole program: the cache hands the loader a file, the loader reads it whole, and the WAV decoder
 * has SDL parse and convert the bytes. A failure travels back as null with a reason, which the
 * loader logs.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SdlLibrary.h"
#include "engine/render/AssetCache.h"

namespace engine {

std::shared_ptr<AudioClip> AudioClip::FromMono(const std::string& name, const std::vector<float>& mono, int frequency) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    // A rate of at least 1 keeps length() from dividing by zero.
    clip->mFrequency = std::max(1, frequency);
    clip->data.reserve(mono.size() * 2);
    for (float s : mono) clip->data.insert(clip->data.end(), {s, s});
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromWav(const std::string& name, const void* bytes, size_t size, std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
        if (error) *error = why;
        return nullptr;
    };
    std::string why;
    const sdl::Library* sdl = sdl::Open(&why);
    if (!sdl) return fail(why);
    SDL_RWops* rw = sdl->RWFromConstMem(bytes, static_cast<int>(size));
    if (!rw) return fail(sdl->GetError());
    SDL_AudioSpec wavFormat{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // The 1 makes SDL close rw, on failure too, so no path here frees it.
    if (!sdl->LoadWAV_RW(rw, 1, &wavFormat, &buffer, &length)) return fail(sdl->GetError());
    // To float stereo at the file's own rate; the mixer steps through clips at their rate.
    SDL_AudioCVT cvt;
    if (sdl->BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_F32SYS, kChannels, wavFormat.freq) < 0) {
        sdl->FreeWAV(buffer);
        return fail(sdl->GetError());
    }
    // SDL converts in place, so the buffer must hold the largest intermediate size: 16-bit mono
    // grows from 2 to 8 bytes a frame, needing at least 4 times the length.
    std::vector<Uint8> work(static_cast<size_t>(length) * std::max(1, cvt.len_mult));
    std::memcpy(work.data(), buffer, length);
    sdl->FreeWAV(buffer);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && sdl->ConvertAudio(&cvt) < 0) return fail(sdl->GetError());
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->mFrequency = wavFormat.freq;
    int converted = cvt.needed ? cvt.len_cvt : static_cast<int>(length);
    clip->data.assign(reinterpret_cast<const float*>(work.data()), reinterpret_cast<const float*>(work.data()) + converted / sizeof(float));
    // Drops a trailing half frame: 7 floats become 6, so that each left sample has its right one.
    clip->data.resize(clip->data.size() / kChannels * kChannels);
    return clip;
}

namespace {
AssetCache<AudioClip>& Cache() {
    static AssetCache<AudioClip> c;
    return c;
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path) {
    return Cache().Get(path, {".wav", ""}, [&](const std::filesystem::path& file) -> std::shared_ptr<AudioClip> {
        if (file.empty()) {
            Log::Warning(Str("Sound not found: '", path, "' under ", Resources::Root().string()));
            return nullptr;
        }
        // Read whole: a byte at a time through the stream cost more than decoding the clip.
        std::ifstream in(file, std::ios::binary | std::ios::ate);
        std::vector<char> bytes(in ? static_cast<size_t>(std::max<std::streamoff>(0, in.tellg())) : 0);
        in.seekg(0);
        if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) bytes.clear();
        std::string why = "empty file";
        auto clip = bytes.empty() ? nullptr : FromWav(path, bytes.data(), bytes.size(), &why);
        if (!clip) Log::Warning(Str("Sound ", file.string(), " cannot be read: ", why));
        return clip;
    });
}

// Clips still held elsewhere live on through their own shared_ptr.
void AudioClip::ClearCache() { Cache().Clear(); }

}  // namespace engine
