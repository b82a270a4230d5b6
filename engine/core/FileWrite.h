// Files that must survive a crash or a power cut: written whole to a temporary file beside the
// target, flushed to disk, renamed over the target, and the folder flushed after the rename, so
// the target is always the old file or the new one, never empty or half written.
//   std::string why;
//   if (!FileWrite::Replace(folder / "Map_01.json", text, why)) Log::Error(why);
//   FileWrite::CreateFolders(out / "MapConfig", why);   // each new folder's parent flushed too
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine::FileWrite {

// Added to a file's name for the temporary file Replace writes first.
inline constexpr const char* kTempSuffix = ".tmp";

// Replaces `file` with `bytes` through "<file>.tmp"; false with the reason in `error`, the old
// file (if any) left as it was.
bool Replace(const std::filesystem::path& file, std::string_view bytes, std::string& error);

// Makes `folder` and any missing parents; each folder made gets its parent flushed, so the new
// name lasts. True when the folder exists at the end.
bool CreateFolders(const std::filesystem::path& folder, std::string& error);

// Flushes a folder's names (made, renamed, removed) to disk.
bool SyncFolder(const std::filesystem::path& folder, std::string& error);

// Tests watch the flushes in order: called with each path as it is flushed to disk.
void SetSyncObserver(std::function<void(const std::filesystem::path&)> observer);

}  // namespace engine::FileWrite
