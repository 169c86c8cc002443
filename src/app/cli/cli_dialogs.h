#pragma once
#include <ostream>
#include <string>

#include <optional>
#include <vector>

#include "shell/club_record.h"
#include "shell/user_dialogs.h"

namespace cli {

// The dialogs of the command line: messages go to standard error, a file name is the one proposed,
// questions are answered no, progress is not shown.
class CliDialogs : public shell::UserDialogs {
public:
    explicit CliDialogs(std::ostream& err) : err_(err) {}
    void message(const std::string& text, shell::MessageStyle) override { err_ << text << "\n"; }
    bool question(const std::string& text) override {
        err_ << text << " -> no\n";
        return false;
    }
    std::optional<std::string> fileName(const std::string&, const std::string&, const std::string& proposed, bool) override {
        return proposed;
    }
    void beginWork(const std::string&) override {}
    void progress(int, int) override {}
    void endWork() override {}

private:
    std::ostream& err_;
};

struct Context;

// The club record of the data root, with the program's language set from it. Prints why and gives
// nullopt when it is missing or has no club number (the results files need one).
std::optional<shell::ClubRecord> clubRecordForFiles(Context& ctx);
// "--name NAME" among args[from...]: a plain file name (no folder); anything else is a usage error.
std::optional<std::string> nameOption(const std::vector<std::string>& args, size_t from);

}  // namespace cli
