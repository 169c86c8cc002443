#pragma once
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace shell {

enum class MessageStyle { Information, Warning, Error };

// What a rule needs from the user in the middle of its work: a message, a question, a file name,
// and progress on long work. The program implements it with dialog boxes; the tests and the
// command-line tool with scripted answers.
class UserDialogs {
public:
    virtual ~UserDialogs() = default;

    // A message with an OK button.
    virtual void message(const std::string& text, MessageStyle style = MessageStyle::Information) = 0;
    // A Yes/No question; true for Yes.
    virtual bool question(const std::string& text) = 0;
    // An OK/Cancel question; true for OK.
    virtual bool confirm(const std::string& text) { return question(text); }
    // A file name to open (save = false) or to write (save = true); nullopt when cancelled.
    // `filter` is like "DBase|*.dbf".
    virtual std::optional<std::string> fileName(const std::string& title, const std::string& filter,
                                                const std::string& folder, bool save) = 0;

    // Long work: a status text and the busy cursor, progress steps, then the end of the work.
    virtual void beginWork(const std::string& status) = 0;
    virtual void progress(int done, int total) = 0;
    virtual void endWork() = 0;
};

// Answers given in advance, and a record of everything that was shown. A question with no
// scripted answer left counts as a fault of the test: it throws.
class ScriptedDialogs : public UserDialogs {
public:
    struct Shown {
        std::string text;
        MessageStyle style;
    };

    std::vector<Shown> messages;             // messages in the order shown
    std::vector<std::string> questions;      // questions in the order asked
    std::vector<std::string> workStatuses;   // texts given to beginWork
    std::vector<std::pair<int, int>> progressSteps;
    std::deque<bool> answers;                // answers to question/confirm
    std::deque<std::optional<std::string>> files;  // answers to fileName
    int openWork = 0;                        // beginWork calls not yet ended

    void message(const std::string& text, MessageStyle style = MessageStyle::Information) override;
    bool question(const std::string& text) override;
    std::optional<std::string> fileName(const std::string& title, const std::string& filter,
                                        const std::string& folder, bool save) override;
    void beginWork(const std::string& status) override;
    void progress(int done, int total) override;
    void endWork() override;

    std::vector<std::string> messageTexts() const;
};

}  // namespace shell
