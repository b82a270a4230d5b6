// Loaded assets by file, so each file is read (and a missing one logged) once per run.
// The key is the file found for a resource path, or the place it was looked for, so a
// change of the assets root never hands out another root's asset. A path asked for again is
// answered from memory, without looking on disk, until the root changes.
#pragma once
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Resources.h"

namespace engine {

template <typename T>
class AssetCache {
public:
    // The asset for `path` with one of `endings`, else load(file) kept for next time
    // (file is empty when none was found).
    template <typename Load>
    std::shared_ptr<T> Get(const std::string& path, std::initializer_list<const char*> endings, Load&& load) {
        {
            std::lock_guard lock(mMutex);
            if (mRoot.native() != Resources::Root().native()) {
                mByPath.clear();
                mRoot = Resources::Root();
            }
            if (auto it = mByPath.find(path); it != mByPath.end()) return it->second;
        }
        std::filesystem::path file = Resources::Locate(path, std::vector<std::string>(endings.begin(), endings.end()));
        std::string key = file.empty() ? "missing:" + (Resources::Root() / path).string() : file.string();
        {
            std::lock_guard lock(mMutex);
            if (auto it = mAssets.find(key); it != mAssets.end()) return Remember(path, file, it->second);
        }
        std::shared_ptr<T> asset = load(file);  // unlocked: a load may take a while
        std::lock_guard lock(mMutex);
        return Remember(path, file, mAssets.emplace(key, std::move(asset)).first->second);
    }
    void Clear() {
        std::lock_guard lock(mMutex);
        mAssets.clear();
        mByPath.clear();
    }

private:
    // Found files are answered from memory next time; a missing one is looked for again.
    const std::shared_ptr<T>& Remember(const std::string& path, const std::filesystem::path& file,
                                       const std::shared_ptr<T>& asset) {
        if (!file.empty()) mByPath.emplace(path, asset);
        return asset;
    }

    std::mutex mMutex;
    std::map<std::string, std::shared_ptr<T>> mAssets;
    std::map<std::string, std::shared_ptr<T>, std::less<>> mByPath;
    std::filesystem::path mRoot;
};

}  // namespace engine
