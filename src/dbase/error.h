#pragma once
#include <stdexcept>
#include <string>

namespace dbase {

// What kind of engine failure an Error is, for callers that explain it to the user in their own
// words (the text of the error itself is the engine's).
enum class ErrorKind {
    General,
    InUse,        // the table's lock is held by another opener (exclusive wanted, or exclusive elsewhere)
    Missing,      // the table, its memo file or its production index is not there
    Damaged,      // the file's structure is broken (header, field descriptors, index tree)
    WriteFailed,  // the file cannot be written (disk full, no right to write, a name taken)
    TooWide,      // a value does not fit its field
};

// An engine failure: a file that cannot be opened, a damaged file, a value that does not fit its
// field, a lock held by someone else. The text is meant for the user and names the file concerned.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // An error of a known kind about a file (`file` is its name as shown, e.g. "Part24L.DBF").
    Error(const std::string& what, ErrorKind kind, std::string file = {})
        : std::runtime_error(what), kind_(kind), file_(std::move(file)) {}
    ErrorKind kind() const { return kind_; }
    const std::string& file() const { return file_; }

private:
    ErrorKind kind_ = ErrorKind::General;
    std::string file_;
};

// Raised by a validation hooked on a dataset event (before post, before delete) to refuse the
// operation. The text is shown to the user as it stands; the row keeps the user's input.
class Refusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace dbase
