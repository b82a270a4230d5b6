/*
 * Checks how locale strings turn into language names, and which source decides the name when
 * several are set. The first test is a plain table, while the second changes the process
 * environment step by step and asks for the name after each change, so its steps depend on their
 * order.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/services/SystemLanguage.h"

using engine::SystemLanguage::FromLocale;

TEST(ServicesLanguage, NamesLocales) {
    struct Case {
        const char* locale;
        const char* name;
    } cases[] = {
        {"en_US.UTF-8", "English"},         {"zh_CN.UTF-8", "ChineseSimplified"},
        {"zh_SG", "ChineseSimplified"},     {"zh", "ChineseSimplified"},
        {"zh_TW.UTF-8", "ChineseTraditional"}, {"zh_HK", "ChineseTraditional"},
        {"zh-Hant", "ChineseTraditional"},  {"de_DE@euro", "German"},
        {"C", "English"},                   {"POSIX", "English"},
        {"", "English"},                    {"xx_YY", "Unknown"},
    };
    for (const auto& c : cases) EXPECT_EQ(FromLocale(c.locale), c.name) << c.locale;
}

TEST(ServicesLanguage, LanguageListWinsOverLangAndOverrideWinsOverAll) {
    // The values are copied into strings because a later setenv or unsetenv can invalidate the
    // pointer getenv returned.
    std::string oldLanguage = std::getenv("LANGUAGE") ? std::getenv("LANGUAGE") : "";
    std::string oldLang = std::getenv("LANG") ? std::getenv("LANG") : "";
    std::string oldAll = std::getenv("LC_ALL") ? std::getenv("LC_ALL") : "";
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "en_US.UTF-8", 1);
    // The first entry of the list decides, so the answer is Chinese although LANG says English.
    setenv("LANGUAGE", "zh_TW:en", 1);
    EXPECT_EQ(engine::SystemLanguage::Name(), "ChineseTraditional");
    unsetenv("LANGUAGE");
    EXPECT_EQ(engine::SystemLanguage::Name(), "English");
    engine::SystemLanguage::SetOverride("ChineseSimplified");
    EXPECT_EQ(engine::SystemLanguage::Name(), "ChineseSimplified");
    engine::SystemLanguage::ClearOverride();
    EXPECT_EQ(engine::SystemLanguage::Name(), "English");

    // An empty saved value stands for an unset variable, so it is removed rather than set to empty
    // text.
    auto restore = [](const char* var, const std::string& v) {
        if (v.empty()) unsetenv(var);
        else setenv(var, v.c_str(), 1);
    };
    restore("LANGUAGE", oldLanguage);
    restore("LANG", oldLang);
    restore("LC_ALL", oldAll);
}
