#include "shell/engine_messages.h"

#include "dbase/error.h"
#include "shell/texts.h"

namespace shell {

std::string userMessage(const std::exception& e) {
    const auto* error = dynamic_cast<const dbase::Error*>(&e);
    if (!error) return e.what();
    switch (error->kind()) {
        case dbase::ErrorKind::InUse:
            return error->file() +
                   tx(": cette table est utilisée par une autre fenêtre ou par un autre programme.\n"
                      "Fermez d'abord cette fenêtre (ou ce programme), puis recommencez.",
                      ": deze tabel wordt gebruikt door een ander venster of door een ander programma.\n"
                      "Sluit eerst dat venster (of dat programma) en probeer dan opnieuw.");
        case dbase::ErrorKind::General: break;
    }
    return e.what();
}

}  // namespace shell
