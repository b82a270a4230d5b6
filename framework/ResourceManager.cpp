/*
 * Reads, writes and deletes files named by a folder and a bare name, adding the extension here.
 * Failures come back as false or an empty optional rather than as exceptions from the filesystem
 * calls that take an error code. JSON files gain a byte-order mark on writing and lose it on
 * loading, so callers see just their own text.
 */
#include "framework/ResourceManager.h"

#include <filesystem>

#include "engine/core/FileWrite.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

using namespace engine;
namespace fs = std::filesystem;

namespace ResourceManager {
namespace {
// The doubled slash is harmless: the filesystem treats repeated separators as one.
fs::path JsonPath(const std::string& path, const std::string& name) { return fs::path(path + "//" + name + ".json"); }

std::optional<std::string> ReadAll(const fs::path& file, std::string* error) {
    std::string text, why;
    if (Resources::ReadFile(file, text, &why)) return text;
    if (error) *error = why;
    return std::nullopt;
}
}  // namespace

void CreateFile(const std::string& path) {
    std::error_code ec;
    // Anything already at the path counts, a plain file as well as a folder.
    if (fs::exists(path, ec)) {
        Log::Info("This file is already exists!");
        return;
    }
    std::string why;
    if (!FileWrite::CreateFolders(path, why)) Log::Error(Str("ResourceManager: ", why));
    else Log::Info(Str("Create File=", path));
}

bool CreateFile(const std::string& path, const std::string& name, const std::string& info, std::string* error) {
    std::string why;
    if (FileWrite::Replace(JsonPath(path, name), "\xEF\xBB\xBF" + info, why)) return true;
    Log::Error(Str("ResourceManager: ", why));
    if (error) *error = why;
    return false;
}

std::optional<std::string> LoadFile(const std::string& path, const std::string& name, std::string* error) {
    // Cleared first so a reason left from an earlier call cannot be mistaken for this one's.
    if (error) error->clear();
    auto text = ReadAll(JsonPath(path, name), error);
    // The mark is three bytes long; a file saved without it loads unchanged.
    if (text && text->starts_with("\xEF\xBB\xBF")) text->erase(0, 3);
    return text;
}

std::optional<std::vector<unsigned char>> LoadImageByte(const std::string& imagePath, const std::string& name,
                                                        std::string* error) {
    if (error) error->clear();
    auto bytes = ReadAll(fs::path(imagePath + "/" + name + ".png"), error);
    if (!bytes) return std::nullopt;
    return std::vector<unsigned char>(bytes->begin(), bytes->end());
}

bool DeleteFile(const std::string& path, const std::string& name) {
    std::error_code ec;
    const fs::path target = JsonPath(path, name);
    // Removing a file that is not there returns false with no error code, so that case is logged
    // and reported as a failure too, without a reason.
    if (!fs::remove(target, ec) || ec) {
        Log::Error(Str("ResourceManager: cannot delete '", target.string(), "'", ec ? ": " + ec.message() : ""));
        return false;
    }
    return true;
}
}  // namespace ResourceManager
