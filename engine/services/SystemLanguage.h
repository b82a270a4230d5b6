// The system language as a name ("English", "ChineseSimplified", "ChineseTraditional", ...),
// read from the environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG). Tests and tools can override it.
#pragma once
#include <string>

namespace engine {

namespace SystemLanguage {
// The override when one is set, else the language of the environment.
std::string Name();
// The language a locale text names: "zh_TW.UTF-8" -> "ChineseTraditional", "en_US" -> "English".
// "C", "POSIX" and "" read as "English"; an unknown code as "Unknown".
std::string FromLocale(const std::string& locale);
void SetOverride(const std::string& name);
void ClearOverride();
}  // namespace SystemLanguage

}  // namespace engine
