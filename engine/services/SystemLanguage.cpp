/*
 * Works out the name of the user's language from the environment. Name takes an override first,
 * then the locale variables in order, and passes the first usable one to FromLocale. FromLocale
 * cuts the locale into language and remainder and looks the language up in kCodes, with Chinese
 * settled apart.
 */
#include "engine/services/SystemLanguage.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

namespace engine {

namespace {
// Whether it is set is what counts, so even an empty name overrides.
std::optional<std::string>& Override() {
    static std::optional<std::string> value;
    return value;
}

std::string Lower(std::string s) {
    // The unsigned char parameter matters: tolower is undefined for negative values other than
    // EOF, which a plain char may hold.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

struct Code {
    const char* code;
    const char* name;
};
// Codes must be lower case, as they are compared with lowered text. Several codes may share a
// name, as nb, nn and no do.
constexpr Code kCodes[] = {
    {"af", "Afrikaans"}, {"ar", "Arabic"},     {"eu", "Basque"},    {"be", "Belarusian"},
    {"bg", "Bulgarian"}, {"ca", "Catalan"},    {"cs", "Czech"},     {"da", "Danish"},
    {"nl", "Dutch"},     {"en", "English"},    {"et", "Estonian"},  {"fo", "Faroese"},
    {"fi", "Finnish"},   {"fr", "French"},     {"de", "German"},    {"el", "Greek"},
    {"he", "Hebrew"},    {"hu", "Hungarian"},  {"is", "Icelandic"}, {"id", "Indonesian"},
    {"it", "Italian"},   {"ja", "Japanese"},   {"ko", "Korean"},    {"lv", "Latvian"},
    {"lt", "Lithuanian"}, {"nb", "Norwegian"}, {"nn", "Norwegian"}, {"no", "Norwegian"},
    {"pl", "Polish"},    {"pt", "Portuguese"}, {"ro", "Romanian"},  {"ru", "Russian"},
    {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"}, {"sk", "Slovak"}, {"sl", "Slovenian"},
    {"es", "Spanish"},   {"sv", "Swedish"},    {"th", "Thai"},      {"tr", "Turkish"},
    {"uk", "Ukrainian"}, {"vi", "Vietnamese"},
};
}  // namespace

std::string SystemLanguage::FromLocale(const std::string& locale) {
    // "zh_TW.UTF-8@euro" -> language "zh", rest "tw"
    std::string l = Lower(locale.substr(0, locale.find_first_of(".@")));
    if (l.empty() || l == "c" || l == "posix") return "English";
    // For "pt_BR.UTF-8" the text is now "pt_br", giving lang "pt" and rest "br", so the answer is
    // Portuguese. Without a separator lang is the whole text and rest is empty.
    std::string lang = l.substr(0, l.find_first_of("_-"));
    std::string rest = lang.size() < l.size() ? l.substr(lang.size() + 1) : "";
    if (lang == "zh") {
        // Region or script decides: "zh_HK" and "zh-Hant" are traditional, while "zh_CN",
        // "zh_Hans_HK" and a bare "zh" are simplified.
        bool traditional = rest.starts_with("tw") || rest.starts_with("hk") || rest.starts_with("mo") ||
                           rest.starts_with("hant");
        return traditional ? "ChineseTraditional" : "ChineseSimplified";
    }
    for (const auto& c : kCodes)
        if (lang == c.code) return c.name;
    return "Unknown";
}

std::string SystemLanguage::Name() {
    if (Override()) return *Override();
    // LANGUAGE is a list ("zh_TW:en"); its first entry wins, as gettext does.
    if (const char* v = std::getenv("LANGUAGE"); v && *v) {
        std::string first(v);
        first = first.substr(0, first.find(':'));
        // A list such as ":en" has an empty first entry and falls through to the variables below.
        if (!first.empty()) return FromLocale(first);
    }
    // The order is the POSIX one, where LC_ALL outranks the category and LANG comes last. A
    // variable set to empty text counts as unset.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(var); v && *v) return FromLocale(v);
    return "English";
}

// The name is returned by Name as given, without FromLocale, so pass "French" and not "fr".
void SystemLanguage::SetOverride(const std::string& name) { Override() = name; }
void SystemLanguage::ClearOverride() { Override().reset(); }

}  // namespace engine
