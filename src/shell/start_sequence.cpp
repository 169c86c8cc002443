/*
 * Carries out the start panel's confirmation. It records today's date and looks for the reference
 * files. Any DBF whose production index is missing gets a new one: the header is patched with raw
 * positioned I/O and closed, then the tags are added through the dbase engine. The result tells
 * the caller which menus to enable, and the rating tables are filled last. An exception from any
 * rebuild leaves the later files unchecked and the tables unfilled.
 */
#include "shell/start_sequence.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "dbase/table.h"
#include "shell/addresses.h"
#include "shell/texts.h"

namespace shell {

namespace {

// Ends the busy state however the rebuild ends.
struct WorkGuard {
    UserDialogs& d;
    // beginWork runs in the constructor and endWork in the destructor, so every begin is paired
    // with an end even when a rebuild returns early or throws.
    WorkGuard(UserDialogs& dialogs, const std::string& status) : d(dialogs) { d.beginWork(status); }
    ~WorkGuard() { d.endWork(); }
};

// Owns one descriptor; -1 means none was opened, and the destructor closes only a valid one.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

[[noreturn]] void fileError(const std::filesystem::path& f, const std::string& what) {
    throw std::runtime_error("\"" + f.string() + "\" : " + what);
}

// pread reads at a fixed offset without moving the file position, and any short read, including
// end of file, is reported as a damaged header.
void readExactly(int fd, void* buf, size_t n, off_t at, const std::filesystem::path& f) {
    ssize_t r = ::pread(fd, buf, n, at);
    if (r != static_cast<ssize_t>(n)) fileError(f, "en-tête dBase incomplet ou illisible");
}

void writeExactly(int fd, const void* buf, size_t n, off_t at, const std::filesystem::path& f) {
    ssize_t w = ::pwrite(fd, buf, n, at);
    if (w != static_cast<ssize_t>(n)) fileError(f, std::strerror(errno));
}

}  // namespace

std::vector<dbase::TagDef> playerFileTags() {
    return {{"CLUB", "CLUB", false, false},
            {"MATRICULE", "MATRICULE", false, false},
            {"NOM_PRENOM", "NOM_PRENOM", false, false},
            {"ELO_CALCUL", "ELO_CALCUL", true, false}};
}

std::vector<dbase::TagDef> checklistTags() { return {{"JOUEUR", "JOUEUR", false, false}}; }

std::vector<dbase::TagDef> fideFileTags() {
    return {{"NAME", "NAME", false, false}, {"CODE", "ID_NUMBER", false, false}};
}

std::vector<RawFieldDescriptor> readFieldDescriptors(const std::filesystem::path& dbf) {
    Fd f;
    f.fd = ::open(dbf.c_str(), O_RDONLY | O_CLOEXEC);
    if (f.fd < 0) fileError(dbf, std::strerror(errno));
    unsigned char head[32];
    readExactly(f.fd, head, 32, 0, dbf);
    // Header length is little-endian in bytes 8-9: bytes 0x61 0x00 give 97.
    int headerLength = head[8] | (head[9] << 8);
    // Anything below 33 leaves no room for the 32-byte main header plus the terminator byte.
    if (headerLength < 33) fileError(dbf, "en-tête dBase endommagé");
    std::vector<RawFieldDescriptor> out;
    // Descriptors are 32 bytes each from offset 32, and one is read only when it fits wholly
    // inside the header length.
    for (long off = 32; off + 32 <= headerLength; off += 32) {
        unsigned char d[32];
        // Reading one byte first accepts a terminator even when the file ends right after it,
        // where a 32-byte read would fail.
        readExactly(f.fd, d, 1, off, dbf);
        if (d[0] == 0x0D) return out;
        readExactly(f.fd, d, 32, off, dbf);
        RawFieldDescriptor fd;
        // A name has at most 11 bytes and ends at the first zero byte.
        for (int i = 0; i < 11 && d[i]; ++i) fd.name += static_cast<char>(d[i]);
        fd.type = static_cast<char>(d[11]);
        fd.offset = off;
        out.push_back(fd);
    }
    // Header length reached without the terminator: accept what fits; a field list that runs
    // past the header is damage.
    unsigned char term = 0;
    // With header length 97, descriptors sit at 32 and 64, the loop stops at 96, and byte 96 must
    // be the terminator.
    readExactly(f.fd, &term, 1, headerLength - 1, dbf);
    if (term != 0x0D) fileError(dbf, "en-tête dBase endommagé (fin de la liste des champs absente)");
    return out;
}

bool rebuildMissingIndex(const std::filesystem::path& dbf, const std::vector<dbase::TagDef>& tags,
                         const std::string& status, UserDialogs& dialogs, bool renameFifthFieldElo) {
    WorkGuard busy(dialogs, status);
    if (renameFifthFieldElo) {
        auto fields = readFieldDescriptors(dbf);
        // The fifth field must be numeric (N or F) before anything is written, so a file with
        // another layout is left untouched.
        if (fields.size() < 5 || (fields[4].type != 'N' && fields[4].type != 'F')) {
            dialogs.message(
                tx("Le fichier \"" + dbf.filename().string() +
                       "\" n'a pas la structure attendue : son cinquième champ doit être le classement "
                       "(numérique). Le fichier n'a pas été modifié ni indexé.",
                   "Het bestand \"" + dbf.filename().string() +
                       "\" heeft niet de verwachte structuur: het vijfde veld moet het klassement zijn "
                       "(numeriek). Het bestand werd niet gewijzigd noch geïndexeerd."),
                MessageStyle::Error);
            // Returns before the file is opened for writing; the guard still ends the busy state.
            return false;
        }
    }
    {
        // Scoped so the descriptor is closed before the engine opens the table exclusively.
        Fd f;
        f.fd = ::open(dbf.c_str(), O_RDWR | O_CLOEXEC);
        if (f.fd < 0) fileError(dbf, std::strerror(errno));
        unsigned char flag = 0;
        readExactly(f.fd, &flag, 1, 28, dbf);
        // The byte is written only when it reads 1; any other value is left as found.
        if (flag == 1) {
            unsigned char zero = 0;
            writeExactly(f.fd, &zero, 1, 28, dbf);
        }
        if (renameFifthFieldElo) {
            // The name area of the fifth field descriptor: "ELO" and seven zero bytes.
            const unsigned char name[10] = {'E', 'L', 'O', 0, 0, 0, 0, 0, 0, 0};
            // Offset 32 + 4 * 32 = 160 is the start of the fifth descriptor; only its first 10
            // name bytes are overwritten.
            writeExactly(f.fd, name, sizeof name, 32 + 4 * 32, dbf);
        }
        // The header changes go to disk before the engine reopens the file.
        if (::fsync(f.fd) != 0) fileError(dbf, std::strerror(errno));
    }
    auto table = dbase::Table::open(dbf, {dbase::OpenMode::Exclusive, false});
    int done = 0;
    // With the four player tags this reports 0/4, then 1/4 through 4/4 as each tag is added.
    dialogs.progress(0, static_cast<int>(tags.size()));
    for (const auto& tag : tags) {
        table->addTag(tag);
        dialogs.progress(++done, static_cast<int>(tags.size()));
    }
    table->flush();
    return true;
}

ReferenceFiles runOkSequence(AppContext& ctx, UserDialogs& dialogs, const dbase::Date& today) {
    // Both are set before any file work, so they hold even when a rebuild throws.
    ctx.today = today;
    ctx.clubCheckPending = true;
    ReferenceFiles files;

    if (auto player = ctx.find("VERU\\PLAYER.DBF")) {
        files.player = true;
        // The rebuild's result is ignored here; without the rename it returns true or throws.
        if (!ctx.exists("VERU\\PLAYER.MDX"))
            rebuildMissingIndex(*player, playerFileTags(),
                                tx("Indexation du fichier \"PLAYER\" en cours ...",
                                   "Indexeren van bestand \"PLAYER\" in wording ...."),
                                dialogs);
    } else {
        dialogs.message(tx("Le fichier \"PLAYER.DBF\" doit être présent dans le répertoire VERU.",
                           "Het bestand \"PLAYER.DBF\" moet aanwezig zijn in de directory VERU."));
    }

    // The checklist files are optional: when they are absent nothing is shown and no flag is set.
    if (auto f = ctx.find("VERU\\ChckListNew.DBF"); f && !ctx.exists("VERU\\ChckListNew.MDX"))
        rebuildMissingIndex(*f, checklistTags(),
                            tx("Indexation du fichier \"ChckListNew\" en cours ...",
                               "Indexeren van bestand \"ChckListNew\" in wording ...."),
                            dialogs);
    if (auto f = ctx.find("VERU\\ChckListOld.DBF"); f && !ctx.exists("VERU\\ChckListOld.MDX"))
        rebuildMissingIndex(*f, checklistTags(),
                            tx("Indexation du fichier \"ChckListOld\" en cours ...",
                               "Indexeren van bestand \"ChckListOld\" in wording ...."),
                            dialogs);

    auto fide = ctx.find("FIDE\\FIDE.DBF");
    // Only the FIDE rebuild renames the fifth field. files.fide below follows the file's presence,
    // even when this rebuild refuses and returns false.
    if (fide && !ctx.exists("FIDE\\FIDE.MDX"))
        rebuildMissingIndex(*fide, fideFileTags(),
                            tx("Indexation du fichier classement FIDE en cours ...",
                               "Indexeren van bestand klassement FIDE in wording ...."),
                            dialogs, true);

    if (ctx.exists("FFE\\Data.mdb")) {
        files.ffe = true;
    } else {
        const std::string address = kFfeDataAddress;
        dialogs.message(tx("Le fichier \"Data.mdb\" téléchargeable à partir du site de la FFE ( " + address +
                               " ) doit être présent dans le répertoire FFE.",
                           "Het bestand \"Data.mdb\" moet aanwezig zijn in de directory FFE ( " + address + " )"));
    }
    // ZAZO needs both its table and its index; when either is missing, no message is shown.
    files.zazo = ctx.exists("VERU\\ZAZO\\ZAZO.DBF") && ctx.exists("VERU\\ZAZO\\ZAZO.MDX");
    files.fide = fide.has_value();
    // Reached only when no rebuild threw.
    ctx.ratings.fill();
    return files;
}

bool clubCheckNeeded(const AppContext& ctx) {
    // Any one of the four conditions is enough: an empty DT name, no club file, club number 0 or
    // an empty designation.
    return ctx.club.dtName.empty() || !ctx.clubFilePresent || ctx.club.number == 0 || ctx.club.designation.empty();
}

std::string clubIncompleteMessage() {
    return tx("La fiche \"Informations Club\" doit être complètée avant toute utilisation. Les champs numéro de "
              "club, sa désignation et DT sont obligatoires!. Ces informations apparaitront sur les formulaires "
              "envoyés à la fédération.",
              "De steekkaart \"Informatie Club\" moet worden ingevuld vooraleer het programma te gebruiken. Het "
              "veld TD is nl. verplicht! Deze gegevens zullen verschijnen op alle stukken die naar de federatie "
              "gestuurd worden.");
}

}  // namespace shell
