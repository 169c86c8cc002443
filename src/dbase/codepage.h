#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace dbase {

// Code page 850 (DOS Latin-1, the tables' code page) and Windows-1252 (the text files'),
// both ways. A character that the code page cannot hold becomes '?' and sets *lossy.
std::string cp850ToUtf8(std::string_view bytes);
std::string utf8ToCp850(std::string_view utf8, bool* lossy = nullptr);
std::string cp1252ToUtf8(std::string_view bytes);
std::string utf8ToCp1252(std::string_view utf8, bool* lossy = nullptr);

// True when the bytes are valid UTF-8 (an outside file that proves to be UTF-8 is read as such).
bool isValidUtf8(std::string_view bytes);

// Unicode code point of a code page 850 byte, and back (-1 when not representable).
char32_t cp850ToUnicode(uint8_t byte);
int unicodeToCp850(char32_t cp);

// The language driver id byte of DB850FR0 (dBase French, code page 850).
inline constexpr uint8_t kLanguageIdDb850Fr = 0x0E;

}  // namespace dbase
