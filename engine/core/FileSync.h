// Making file changes last through a power cut: a rename or a new file is only sure to be on
// the disk once its folder is flushed too, and a new folder once its parent is.
//   engine::MakeFolders(dir);          // create_directories, each new folder's parent flushed
//   ...write dir/x.tmp, FlushFile...   rename to dir/x;  engine::FlushFolder(dir);
#pragma once
#include <filesystem>

namespace engine {

// fsync of the file or folder at `path`; false when it cannot be opened or flushed.
bool FlushFile(const std::filesystem::path& path);
bool FlushFolder(const std::filesystem::path& folder);
// Makes `folder` and its missing parents, flushing the parent of each one made; false when
// the folder is not there afterwards.
bool MakeFolders(const std::filesystem::path& folder);

}  // namespace engine
