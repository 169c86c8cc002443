#pragma once
#include <stdexcept>
#include <string>

namespace dbase {

// An engine failure: a file that cannot be opened, a damaged file, a value that does not fit its
// field, a lock held by someone else. The text is meant for the user and names the file concerned.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raised by a validation hooked on a dataset event (before post, before delete) to refuse the
// operation. The text is shown to the user as it stands; the row keeps the user's input.
class Refusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace dbase
