/*
 * Loads the config tables once, in the player's language. Initialize settles the language, and for
 * each table LoadTable resolves the resource name, reads the text, reduces it to data rows and
 * passes them to the table's SetSerializeCsv. onLanguageConvert has to be set before Initialize
 * runs to affect that load. The table_detail functions split text and report bad rows.
 */
#include "framework/tables/ConfigManager.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "framework/QelUtils.h"
#include "framework/tables/AchievementTemplate.h"
#include "framework/tables/DialTemplate.h"
#include "framework/tables/ExpTemplate.h"
#include "framework/tables/HellModeTemplate.h"
#include "framework/tables/MapTemplate.h"
#include "framework/tables/MessageTemplate.h"
#include "framework/tables/ModeTemplate.h"
#include "framework/tables/ParkingLevelTemplate.h"
#include "framework/tables/PrivilegeTemplate.h"
#include "framework/tables/SignInTemplate.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/tables/SoundTemplate.h"
#include "framework/tables/StringTemplate.h"

using namespace engine;

namespace table_detail {
// Empty fields are kept, and empty text gives one empty piece. The views point into text, which
// must outlive them. An empty separator would never advance the search.
std::vector<std::string_view> Split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

void LogBadRow(const char* table, size_t row, const std::string& key, size_t columns, int needed) {
    Log::Error(Str("Config ", table, ": row ", row, " (key '", key, "') has ", columns, " columns, needs ", needed,
                   "; skipped"));
}

void LogBadNumber(const char* table, std::string_view key, size_t column, std::string_view text) {
    Log::Warning(Str("Config ", table, ": key '", key, "' column ", column, ": '", text, "' is not a number; read as 0"));
}

void LogDuplicateKey(const char* table, size_t row, const std::string& key) {
    Log::Error(Str("Config ", table, ": row ", row, " repeats key '", key, "'; the first row is kept"));
}
}  // namespace table_detail

namespace ConfigManager {
bool sInitialized = false;
std::function<std::string(const std::string&)> onLanguageConvert;

namespace {
template <typename X>
void LoadTable(const std::string& lang) {
    X::SetSerializeCsv(GetConfigText(ResourceName(X::kName, X::kLocalized, lang)));
}
}  // namespace

// The language must match exactly, in lower case; other languages, and tables that are not
// localized, use the plain name.
std::string ResourceName(const std::string& name, bool localized, const std::string& lang) {
    if (localized && lang == "chinese") return name + "_Chinese";
    if (localized && lang == "chinesetraditional") return name + "_ChineseTraditional";
    return name;
}

// Joins the data lines with "%-%", dropping blank lines and those starting with '#':
// "#id\r\n1,a\r\n\r\n2,b" becomes "1,a%-%2,b".
std::string LinesToTableText(const std::string& file) {
    std::string out;
    size_t start = 0;
    bool first = true;
    while (start <= file.size()) {
        size_t end = file.find('\n', start);
        if (end == std::string::npos) end = file.size();
        std::string_view line(file.data() + start, end - start);
        // The carriage return goes first, so that a blank line from a Windows file counts as
        // empty.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty() && line.front() != '#') {
            if (!first) out += "%-%";
            out += line;
            first = false;
        }
        start = end + 1;
    }
    return out;
}

std::string GetConfigText(const std::string& name) {
    auto text = Resources::LoadText("Config/" + name);
    if (!text) {
        Log::Error(Str("Config: table resource 'Config/", name, "' is missing; the table stays empty"));
        return {};
    }
    std::string_view body(*text);
    // A UTF-8 byte order mark left in place would hide a leading '#' or become part of the first
    // key.
    if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
    return LinesToTableText(std::string(body));
}

void Initialize() {
    if (sInitialized) return;
    // Set before loading, so a call made while tables load returns at once, and a missing table is
    // not retried until Reset.
    sInitialized = true;
    std::string lang = QelUtils::GetLanguage();
    if (onLanguageConvert) lang = onLanguageConvert(lang);
    LoadTable<AchievementTemplate>(lang);
    LoadTable<DialTemplate>(lang);
    LoadTable<ExpTemplate>(lang);
    LoadTable<HellModeTemplate>(lang);
    LoadTable<MapTemplate>(lang);
    LoadTable<MessageTemplate>(lang);
    LoadTable<ModeTemplate>(lang);
    LoadTable<ParkingLevelTemplate>(lang);
    LoadTable<PrivilegeTemplate>(lang);
    LoadTable<SignInTemplate>(lang);
    LoadTable<SkinTemplate>(lang);
    LoadTable<SoundTemplate>(lang);
    LoadTable<StringTemplate>(lang);
}

// Asks for the language again, so localized tables can switch to another resource.
void Reset() {
    sInitialized = false;
    Initialize();
}
}  // namespace ConfigManager
