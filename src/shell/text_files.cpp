#include "shell/text_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "dbase/codepage.h"
#include "dbase/error.h"
#include "dbase/file_set.h"

namespace shell {

namespace {

bool hasBom(const std::string& bytes) {
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF && static_cast<unsigned char>(bytes[1]) == 0xBB &&
           static_cast<unsigned char>(bytes[2]) == 0xBF;
}

// The file's text as UTF-8, without a leading byte order mark. The bytes after the mark are taken as
// UTF-8 when they are valid UTF-8, else as Windows-1252 (a damaged file that starts with the mark
// included), so that every line handed on is valid UTF-8.
std::string decodeText(const std::string& bytes) {
    const bool bom = hasBom(bytes);
    const std::string_view body = bom ? std::string_view(bytes).substr(3) : std::string_view(bytes);
    bool nonAscii = false;
    for (unsigned char c : body)
        if (c >= 0x80) { nonAscii = true; break; }
    if (!nonAscii) return std::string(body);
    if (dbase::isValidUtf8(body)) return std::string(body);
    return dbase::cp1252ToUtf8(body);
}

}  // namespace

std::optional<std::vector<std::string>> readTextLines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    const std::string text = decodeText(bytes);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

void writeFileAtomically(const std::filesystem::path& file, const std::string& bytes) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    try {
        dbase::writeWholeFile(file, bytes);
    } catch (const dbase::Error& e) {
        throw std::runtime_error("Impossible d'écrire le fichier \"" + file.string() + "\" : " + e.what());
    }
}

}  // namespace shell
