// Loaded assets by file, so each file is read (and a missing one logged) once per run.
// The key is the file found for a resource path, or the place it was looked for, so a
// change of the assets root never hands out another root's asset.
#pragma once
#include <filesystem>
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
    std::shared_ptr<T> Get(const std::string& path, const std::vector<std::string>& endings, Load&& load) {
        std::filesystem::path file = Resources::Locate(path, endings);
        std::string key = file.empty() ? "missing:" + (Resources::Root() / path).string() : file.string();
        {
            std::lock_guard lock(mMutex);
            if (auto it = mAssets.find(key); it != mAssets.end()) return it->second;
        }
        std::shared_ptr<T> asset = load(file);  // unlocked: a load may take a while
        std::lock_guard lock(mMutex);
        return mAssets.emplace(key, std::move(asset)).first->second;
    }
    void Clear() {
        std::lock_guard lock(mMutex);
        mAssets.clear();
    }

private:
    std::mutex mMutex;
    std::map<std::string, std::shared_ptr<T>> mAssets;
};

}  // namespace engine
