// The built-in cipher keys. Each is a setting: the environment variable GOLDSHOT_DES_KEY /
// GOLDSHOT_AES_KEY (or SetDESKey/SetAESKey) replaces the default, which the shipped map files
// are encrypted with. Key values are never written to the log.
#pragma once
#include <string>

namespace CipherKeys {
// 8 bytes.
std::string DESKey();
// 16, 24 or 32 bytes.
std::string AESKey();
// An empty value, or one of a length the cipher does not take, restores the default.
void SetDESKey(const std::string& key);
void SetAESKey(const std::string& key);
}  // namespace CipherKeys
