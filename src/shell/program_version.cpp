/*
 * Handles the four-part program version and its copy in dBase table headers. parseProgramVersion
 * checks and splits "a.b.c.d", and GetProgramVersion checks the build's version once.
 * CheckVersionStamp reads the four bytes at offset 16 of a table file and tells the user when the
 * program's version text is greater. WriteVersionStamp writes the program version into those same
 * bytes.
 */
#include "shell/program_version.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "shell/club_record.h"
#include "shell/texts.h"
#include "version.h"

namespace shell {

namespace {

[[noreturn]] void fileError(const std::filesystem::path& file, const char* what) {
    throw std::runtime_error("\"" + file.string() + "\" : " + what);
}

}  // namespace

std::array<int, 4> parseProgramVersion(const std::string& version) {
    std::array<int, 4> parts{};
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        size_t dot = version.find('.', start);
        if ((i < 3) != (dot != std::string::npos)) throw std::runtime_error("Les informations de version de sont pas inclues");
        std::string piece = version.substr(start, i < 3 ? dot - start : std::string::npos);
        auto n = parseInteger(piece);
        // A part must be digits only and lie in 0..65535; signs and spaces are refused even if
        // parseInteger accepts them.
        if (!n || *n < 0 || *n > 65535 || piece.find_first_not_of("0123456789") != std::string::npos)
            throw std::runtime_error("Les informations de version de sont pas inclues");
        parts[i] = *n;
        start = dot + 1;
    }
    return parts;
}

std::string GetProgramVersion() {
    // Checked once in a static initializer; if the check throws, the next call tries again.
    static const std::string v = [] {
        std::string text = GAMBETTO_VERSION;
        parseProgramVersion(text);
        return text;
    }();
    return v;
}

std::string CheckVersionStamp(const std::filesystem::path& file, UserDialogs& dialogs,
                              const std::string& programVersion) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fileError(file, std::strerror(errno));
    unsigned char b[4];
    // Reads at offset 16 without moving a file position. The descriptor is closed before n is
    // checked, so neither path leaves it open.
    ssize_t n = ::pread(fd, b, 4, 16);
    ::close(fd);
    if (n != 4) fileError(file, "en-tête dBase incomplet");
    std::string stamp = std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
                        std::to_string(b[3]);
    const std::string p = file.string();
    // These three tables, matched anywhere in the path and with case counting, return their stamp
    // without any message.
    if (p.find("GridsInt.DBF") != std::string::npos || p.find("IntNatAp.DBF") != std::string::npos ||
        p.find("LstForce.DBF") != std::string::npos)
        return stamp;
    // The message appears when the program's version text sorts after the stamp; the stamp is
    // returned either way.
    if (programVersion > stamp) {
        dialogs.message(tx("Ce fichier a été généré avec Gambetto version " + stamp + "\n" +
                               "La version actuelle est la " + programVersion,
                           "Dit bestand werd gemaakt door versie " + stamp + " van Gambetto." + "\n" +
                               "De huidige versie is " + programVersion));
    }
    return stamp;
}

std::string WriteVersionStamp(const std::filesystem::path& file, const std::string& programVersion) {
    auto parts = parseProgramVersion(programVersion);
    unsigned char b[4];
    for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(parts[i] & 0xFF);
    int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) fileError(file, std::strerror(errno));
    off_t size = ::lseek(fd, 0, SEEK_END);
    // Files shorter than 32 bytes are refused before anything is written, so the write lands
    // inside an existing header rather than extending the file.
    if (size < 32) {
        ::close(fd);
        fileError(file, "en-tête dBase incomplet");
    }
    ssize_t n = ::pwrite(fd, b, 4, 16);
    // errno is saved before close, which may change it. The message reports the write's error when
    // the write was short, and close's error otherwise.
    int e = errno;
    if (::close(fd) != 0 || n != 4) fileError(file, std::strerror(n != 4 ? e : errno));
    return programVersion;
}

}  // namespace shell
