/*
 * Implements the shell's dialog interface with Qt message boxes, file dialogs and a busy cursor
 * with a progress dialog. All windows are parented to parent_, which is a QPointer and so reads
 * null once that widget is gone. beginWork and endWork nest through depth_. Only the outermost
 * pair sets and restores the cursor and ends the progress dialog, and progress() updates whichever
 * dialog exists between them.
 */
#include "gui/shell/QtUserDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace gui {

namespace {

// "DBase|*.dbf" (the system's filter form) -> "DBase (*.dbf)".
QString qtFilter(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList out;
    // Pairs are read as name|pattern, and an odd trailing part is dropped. Semicolons in a pattern
    // become spaces. For example "DBase|*.dbf|Text|*.txt;*.csv" gives "DBase (*.dbf);;Text (*.txt
    // *.csv)".
    for (int i = 0; i + 1 < parts.size(); i += 2) out << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    return out.join(";;");
}

}  // namespace

void QtUserDialogs::message(const std::string& text, shell::MessageStyle style) {
    const QString t = QString::fromStdString(text);
    // Uses the application's display name when one is set.
    const QString title = QApplication::applicationDisplayName().isEmpty() ? QStringLiteral("Gambetto")
                                                                          : QApplication::applicationDisplayName();
    switch (style) {
        case shell::MessageStyle::Error: QMessageBox::critical(parent_, title, t); break;
        case shell::MessageStyle::Warning: QMessageBox::warning(parent_, title, t); break;
        // Any style other than Error or Warning shows as information.
        default: QMessageBox::information(parent_, title, t); break;
    }
}

bool QtUserDialogs::question(const std::string& text) {
    // True only for Yes. Closing the box counts as No.
    return QMessageBox::question(parent_, QStringLiteral("Gambetto"), QString::fromStdString(text),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool QtUserDialogs::confirm(const std::string& text) {
    // True only for OK. Closing the box counts as Cancel.
    return QMessageBox::question(parent_, QStringLiteral("Gambetto"), QString::fromStdString(text),
                                 QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

std::optional<std::string> QtUserDialogs::fileName(const std::string& title, const std::string& filter,
                                                   const std::string& folder, bool save) {
    // The writers ask their own question about an existing file ("Le fichier existe déjà!"): Qt's
    // own would come first and could not keep the file.
    const QString f = save ? QFileDialog::getSaveFileName(parent_, QString::fromStdString(title),
                                                          QString::fromStdString(folder), qtFilter(filter), nullptr,
                                                          QFileDialog::DontConfirmOverwrite)
                           : QFileDialog::getOpenFileName(parent_, QString::fromStdString(title),
                                                          QString::fromStdString(folder), qtFilter(filter));
    // An empty name from Qt means the user cancelled.
    if (f.isEmpty()) return std::nullopt;
    return f.toStdString();
}

void QtUserDialogs::beginWork(const std::string& status) {
    // Only the outermost beginWork sets the wait cursor, so nested work does not stack cursors.
    if (depth_++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!progress_) {
        // Made once and reused by nested calls. It has no cancel button and only appears when the
        // work lasts more than 400 ms. A range of 0 to 0 shows a busy bar until progress() gives
        // real numbers.
        progress_ = new QProgressDialog(parent_);
        progress_->setCancelButton(nullptr);
        progress_->setMinimumDuration(400);
        progress_->setWindowTitle(QStringLiteral("Gambetto"));
        progress_->setRange(0, 0);
    }
    progress_->setLabelText(QString::fromStdString(status));
    // Excluding user input lets the dialog and cursor repaint without letting clicks reach other
    // windows during the work.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtUserDialogs::progress(int done, int total) {
    if (progress_) {
        // Each call resets the range, so total can change from one call to the next.
        progress_->setRange(0, total);
        progress_->setValue(done);
    }
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtUserDialogs::endWork() {
    // An extra endWork with depth_ already 0 is ignored. The cursor is restored and the dialog
    // dropped only when the last nested level ends. deleteLater nulls progress_ once the dialog is
    // gone, so the next beginWork builds a fresh one.
    if (depth_ > 0 && --depth_ == 0) {
        QApplication::restoreOverrideCursor();
        if (progress_) progress_->deleteLater();
    }
}

}  // namespace gui
