#pragma once
// Engine failures told to the user in their language, with what to do.
#include <exception>
#include <string>

namespace shell {

// The text to show for a failure: an engine error of a known kind in the user's language (naming
// its file and saying what to do), any other failure as its own text.
std::string userMessage(const std::exception& e);

}  // namespace shell
