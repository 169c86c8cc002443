#pragma once
// Texts of the results file writers that the user can meet, in the user's language.
#include <string>

#include "shell/texts.h"

namespace games {

// A file of the results set could not be written.
inline std::string cannotWriteText(const std::string& file) {
    return file + shell::tx(std::string(": impossible d'écrire le fichier. Vérifiez qu'il reste de la place sur le disque et que "
                                        "le dossier n'est pas protégé en écriture, puis recommencez."),
                            std::string(": het bestand kan niet geschreven worden. Controleer of er nog plaats is op de schijf "
                                        "en of de map niet tegen schrijven beveiligd is, en probeer dan opnieuw."));
}

// The name chosen in the save dialog is not a file name.
inline std::string notAFileNameText(const std::string& name) {
    return "\"" + name +
           shell::tx(std::string("\" n'est pas un nom de fichier correct. Choisissez un nom sans \"/\" ni \"\\\"."),
                     std::string("\" is geen geldige bestandsnaam. Kies een naam zonder \"/\" of \"\\\"."));
}

// A value is wider than its columns in the results file.
inline std::string doesNotFitText(const std::string& what, const std::string& value, size_t width) {
    return what + " '" + value + "'" +
           shell::tx(std::string(" ne tient pas dans ses ") + std::to_string(width) +
                         " colonnes du fichier ELO. Corrigez la valeur, puis recommencez.",
                     std::string(" past niet in zijn ") + std::to_string(width) +
                         " kolommen van het ELO-bestand. Verbeter de waarde en probeer dan opnieuw.");
}

}  // namespace games
