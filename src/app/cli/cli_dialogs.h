#pragma once
#include <ostream>
#include <string>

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

}  // namespace cli
