// Text across the JNI boundary goes as UTF-16 (JNI's own "UTF" is a modified form that
// rejects four-byte sequences such as emoji). Bad bytes become U+FFFD instead of failing.
#pragma once
#include <string>

std::u16string Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const std::u16string& text);
