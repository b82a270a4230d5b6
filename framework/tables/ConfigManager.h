// ConfigManager: loads the texts of all thirteen tables once per run, at the first look-up of
// any table. The gun and string tables come in the system language's variant.
// Repository files hold one row a line ('#' lines and empty lines are skipped); GetConfigText
// joins them into the table text (rows by "%-%").
#pragma once
#include <functional>
#include <string>

namespace ConfigManager {
extern bool sInitialized;
// Maps the language name before the resource names are chosen; unset in the game.
extern std::function<std::string(const std::string&)> onLanguageConvert;

void Initialize();
// Clears the loaded flag and loads every text again; each table re-parses at its next look-up.
void Reset();
// The table text of resource Config/<name>; "" (logged) when it is missing.
std::string GetConfigText(const std::string& name);
// Turns the one-row-a-line file form into the table text.
std::string LinesToTableText(const std::string& file);
// The resource name of table `name` for a language ("SkinTemplate_Chinese" ...).
std::string ResourceName(const std::string& name, bool localized, const std::string& lang);
}  // namespace ConfigManager
