#pragma once
#include <QString>
#include <QWidget>

#include "shell/app_context.h"
#include "shell/user_dialogs.h"

class QLabel;
class QListWidget;
class QToolButton;

namespace gui {

// The verifier of ELO results files: a tool bar, the on-screen report and the name of the file
// checked last. Each run checks one chosen file and adds its findings to the list and to
// TestEMail.txt in the data root; the file is deleted when the window is created. The tool bar
// also holds the conversion buttons of the other pairing programs' files.
class TFrmVerifEMail : public QWidget {
    Q_OBJECT
public:
    TFrmVerifEMail(shell::AppContext& ctx, shell::UserDialogs& dialogs, QWidget* parent = nullptr);

    // The folder the file dialog starts in: the folder of the file chosen last.
    const QString& openDialogFolder() const { return openFolder_; }

public slots:
    void SpeedButtonOuvrirFichierClick();
    void SpeedButtonSortirClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QToolButton* addButton(const char* name, const QString& text, const QString& hint);

    shell::AppContext& ctx_;
    shell::UserDialogs& dialogs_;
    QListWidget* listBox1_;
    QLabel* panel1_;
    QWidget* panel2_;
    QString openFolder_;
    bool maximiseHooked_ = false;
};

}  // namespace gui
