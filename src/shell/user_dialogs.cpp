/*
 * Implements the scripted dialogs used without a screen. Messages, questions, file-name titles,
 * work statuses and progress steps are appended to public records in call order. Question answers
 * and file names are taken from the front of their queues. confirm() goes through question(), so
 * it uses up the same answers.
 */
#include "shell/user_dialogs.h"

#include <stdexcept>

namespace shell {

void ScriptedDialogs::message(const std::string& text, MessageStyle style) {
    messages.push_back({text, style});
}

bool ScriptedDialogs::question(const std::string& text) {
    questions.push_back(text);
    // The question is recorded before the check, so the failing text is still in the record.
    if (answers.empty()) throw std::logic_error("unexpected question: " + text);
    bool a = answers.front();
    answers.pop_front();
    return a;
}

std::optional<std::string> ScriptedDialogs::fileName(const std::string& title, const std::string&,
                                                     const std::string&, bool) {
    // File requests are recorded alongside the questions.
    questions.push_back(title);
    if (files.empty()) throw std::logic_error("unexpected file request: " + title);
    auto f = files.front();
    files.pop_front();
    return f;
}

void ScriptedDialogs::beginWork(const std::string& status) {
    workStatuses.push_back(status);
    ++openWork;
}

void ScriptedDialogs::progress(int done, int total) { progressSteps.emplace_back(done, total); }

// openWork returns to 0 once every beginWork has been ended.
void ScriptedDialogs::endWork() { --openWork; }

std::vector<std::string> ScriptedDialogs::messageTexts() const {
    std::vector<std::string> out;
    for (const auto& m : messages) out.push_back(m.text);
    return out;
}

}  // namespace shell
