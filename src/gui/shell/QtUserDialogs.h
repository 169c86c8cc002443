#pragma once
#include <QPointer>
#include <QProgressDialog>
#include <QWidget>

#include "shell/user_dialogs.h"

namespace gui {

// The user dialogs of the program: message boxes, Yes/No and OK/Cancel questions, file dialogs,
// and the busy cursor with a progress dialog for long work.
class QtUserDialogs : public shell::UserDialogs {
public:
    explicit QtUserDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    void message(const std::string& text, shell::MessageStyle style = shell::MessageStyle::Information) override;
    bool question(const std::string& text) override;
    bool confirm(const std::string& text) override;
    std::optional<std::string> fileName(const std::string& title, const std::string& filter,
                                        const std::string& folder, bool save) override;
    void beginWork(const std::string& status) override;
    void progress(int done, int total) override;
    void endWork() override;

private:
    QPointer<QWidget> parent_;
    QPointer<QProgressDialog> progress_;
    int depth_ = 0;
};

}  // namespace gui
