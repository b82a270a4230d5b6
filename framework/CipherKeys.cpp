/*
 * Holds one DES and one AES key, each settled on first use and guarded by a shared mutex. Get
 * reads the environment variable once and remembers the result, while Set replaces it at any time.
 * Both pass the candidate through Checked, so a remembered key always has an accepted length.
 */
#include "framework/CipherKeys.h"

#include <cstdlib>
#include <mutex>
#include <optional>

#include "engine/core/Log.h"

namespace {

struct KeySetting {
    const char* name;
    const char* envVar;
    const char* defaultValue;
    bool (*validLength)(size_t);
    // Empty until the first Get or Set. A Set that comes first means the environment is not
    // consulted.
    std::optional<std::string> value;
};

bool DesLength(size_t n) { return n == 8; }
bool AesLength(size_t n) { return n == 16 || n == 24 || n == 32; }

KeySetting gDes{"DES", "GOLDSHOT_DES_KEY", "Kp3$vRq8", DesLength, {}};
KeySetting gAes{"AES", "GOLDSHOT_AES_KEY", "Qw7!pLm2#Zr9xTb4", AesLength, {}};
std::mutex gMutex;

std::string Checked(const KeySetting& k, const std::string& candidate, const char* from) {
    // An empty candidate, such as an unset variable, takes the default without a warning.
    if (candidate.empty()) return k.defaultValue;
    if (!k.validLength(candidate.size())) {
        engine::Log::Warning(engine::Str("CipherKeys: the ", k.name, " key from ", from, " has ", candidate.size(),
                                         " bytes, which the cipher does not take; using the built-in key"));
        return k.defaultValue;
    }
    return candidate;
}

std::string Get(KeySetting& k) {
    std::lock_guard lock(gMutex);
    if (!k.value) {
        const char* env = std::getenv(k.envVar);
        k.value = Checked(k, env ? env : "", k.envVar);
    }
    return *k.value;
}

void Set(KeySetting& k, const std::string& key) {
    std::lock_guard lock(gMutex);
    k.value = Checked(k, key, "the caller");
}

}  // namespace

namespace CipherKeys {
std::string DESKey() { return Get(gDes); }
std::string AESKey() { return Get(gAes); }
void SetDESKey(const std::string& key) { Set(gDes, key); }
void SetAESKey(const std::string& key) { Set(gAes, key); }
}  // namespace CipherKeys
