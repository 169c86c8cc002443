/*
 * Turns an exception into the text shown to the user. userMessage looks for a dbase::Error and, by
 * its kind, builds a message from French and Dutch wording through tx that names the file and says
 * what to do. For most kinds, detail adds the engine's own text after a blank line. Any other
 * exception, and an engine error of kind General, is shown as its own what() text.
 */
#include "shell/engine_messages.h"

#include "dbase/error.h"
#include "shell/texts.h"

namespace shell {

namespace {

// The engine's own words, for whoever has to look further (a helper, the federation's support).
std::string detail(const dbase::Error& e) { return std::string(tx("\n\nDétail technique : ", "\n\nTechnisch detail: ")) + e.what(); }

}  // namespace

std::string userMessage(const std::exception& e) {
    // dynamic_cast yields null for any exception not derived from dbase::Error, and such an
    // exception is shown as its own text.
    const auto* error = dynamic_cast<const dbase::Error*>(&e);
    if (!error) return e.what();
    switch (error->kind()) {
        case dbase::ErrorKind::InUse:
            // InUse adds no technical detail, unlike the other known kinds.
            return error->file() +
                   tx(": cette table est utilisée par une autre fenêtre ou par un autre programme.\n"
                      "Fermez d'abord cette fenêtre (ou ce programme), puis recommencez.",
                      ": deze tabel wordt gebruikt door een ander venster of door een ander programma.\n"
                      "Sluit eerst dat venster (of dat programma) en probeer dan opnieuw.");
        case dbase::ErrorKind::Missing:
            return error->file() +
                   tx(": un fichier de cette table est introuvable.\nVérifiez que le programme est démarré dans le bon dossier "
                      "de données et que le fichier n'a pas été déplacé ou effacé.",
                      ": een bestand van deze tabel is niet te vinden.\nControleer of het programma in de juiste gegevensmap "
                      "gestart is en of het bestand niet verplaatst of gewist werd.") +
                   detail(*error);
        case dbase::ErrorKind::Damaged:
            return error->file() +
                   tx(": ce fichier est endommagé et n'a pas été utilisé.\nSi c'est un index (.MDX), reconstruisez-le "
                      "(gambetto-cli reindex); sinon, reprenez une copie de sauvegarde du fichier.",
                      ": dit bestand is beschadigd en werd niet gebruikt.\nIs het een index (.MDX), bouw hem dan opnieuw op "
                      "(gambetto-cli reindex); anders, neem een reservekopie van het bestand terug.") +
                   detail(*error);
        case dbase::ErrorKind::WriteFailed:
            return error->file() +
                   tx(": impossible d'écrire le fichier; rien n'a été changé.\nVérifiez qu'il reste de la place sur le disque "
                      "et que le dossier peut être écrit, puis recommencez.",
                      ": het bestand kan niet geschreven worden; er werd niets gewijzigd.\nControleer of er nog plaats is op de "
                      "schijf en of de map beschreven kan worden, en probeer dan opnieuw.") +
                   detail(*error);
        case dbase::ErrorKind::TooWide:
            // For TooWide, file() is put where the field's name goes in the sentence.
            return tx("La valeur ne tient pas dans le champ ", "De waarde past niet in het veld ") + error->file() +
                   tx(".\nCorrigez la valeur, puis recommencez.", ".\nVerbeter de waarde en probeer dan opnieuw.") + detail(*error);
        // General falls through to the plain what() below.
        case dbase::ErrorKind::General: break;
    }
    return e.what();
}

}  // namespace shell
