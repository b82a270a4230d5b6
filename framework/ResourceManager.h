// ResourceManager: the level editor's JSON and picture files on disk.
//   ResourceManager::CreateFile(dir, "Map_1001", json);   // dir//Map_1001.json, UTF-8 with BOM
//   std::optional<std::string> text = ResourceManager::LoadFile(dir, "Map_1001", &why);
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace ResourceManager {
// Makes the folder (and its parents) when it does not exist.
void CreateFile(const std::string& path);
// Writes info to path//name.json, replacing any file there only once the new one is whole on
// disk; false (logged, the reason in `error`) on a file error, the old file kept.
bool CreateFile(const std::string& path, const std::string& name, const std::string& info, std::string* error = nullptr);
// The text of path//name.json without its byte-order mark; none when it cannot be read. No
// error throws: `error` gets why a file (or folder) there cannot be read, and stays empty when
// nothing is there.
std::optional<std::string> LoadFile(const std::string& path, const std::string& name, std::string* error = nullptr);
// The bytes of imagePath/name.png; none when it cannot be read, `error` as for LoadFile.
std::optional<std::vector<unsigned char>> LoadImageByte(const std::string& imagePath, const std::string& name,
                                                        std::string* error = nullptr);
// Deletes path//name.json; false (logged) on a file error.
bool DeleteFile(const std::string& path, const std::string& name);
}  // namespace ResourceManager
