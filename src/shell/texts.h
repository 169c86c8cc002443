#pragma once
#include <string>

namespace shell {

// The user-interface language: 0 French, 1 Dutch (line 7 of the club record). Any other value
// keeps the French texts.
enum Language : int { French = 0, Dutch = 1 };

// Picks the text of the current language. The language is the club record's flag, held by the
// program-wide context (AppContext::language()).
class Texts {
public:
    static int language();
    static void setLanguage(int language);
    static bool dutch() { return language() == Dutch; }
};

// tx("Tournois", "Toernooien"): the French text, or the Dutch one when the language flag is 1.
inline const char* tx(const char* fr, const char* nl) { return Texts::dutch() ? nl : fr; }
inline std::string tx(const std::string& fr, const std::string& nl) { return Texts::dutch() ? nl : fr; }

}  // namespace shell
