/*
 * Builds the window that checks ELO results files, running one check per click of its ELO button.
 * The constructor lays out a tool bar (panel2_), the report list (listBox1_) and a sunken label
 * (panel1_) for the file checked last, then clears the report file through ResultsFileVerifier.
 * SpeedButtonOuvrirFichierClick asks for a file, starting in openFolder_. It checks that file with
 * today's date, the current time and the interface language, then appends the screen lines to the
 * list. showEvent keeps the window maximised inside an MDI area, and SpeedButtonSortirClick closes
 * the sub-window when there is one.
 */
#include "gui/verification/TFrmVerifEMail.h"
#include "gui/common/Widgets.h"

#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

#include "shell/texts.h"
#include "verification/results_file_verifier.h"

namespace gui {

namespace {


}  // namespace

// openFolder_ starts at the data root, so the first file dialog opens there; each accepted run
// then moves it to the chosen file's folder.
TFrmVerifEMail::TFrmVerifEMail(shell::AppContext& ctx, shell::UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent), ctx_(ctx), dialogs_(dialogs), openFolder_(QString::fromStdString(ctx.dataRoot.string())) {
    using shell::tx;
    setObjectName(QStringLiteral("TFrmVerifEMail"));
    setWindowTitle(q(tx("Vérification des fichiers ELO PT / GT / 24L", "Controle van toernooiresultaten ELO PT / GT / 24L")));

    panel2_ = new QWidget(this);
    panel2_->setObjectName(QStringLiteral("Panel2"));
    auto* tools = new QHBoxLayout(panel2_);
    tools->setContentsMargins(2, 2, 2, 2);

    // Buttons land in panel2_'s layout in call order, so the ELO button comes first, then the
    // disabled conversions, the stretch and the quit button.
    auto* open = addButton("SpeedButtonOuvrirFichier", QStringLiteral("ELO"),
                           q(tx("Vérif. fichier ELO PT / GT / 24L", "Openen steekkaart ELO PT / GT / 24L")));
    connect(open, &QToolButton::clicked, this, &TFrmVerifEMail::SpeedButtonOuvrirFichierClick);
    // The conversions of other pairing programs' files; they are not part of this window's
    // verifier and stay disabled until they are built.
    const std::pair<const char*, const char*> conversions[] = {
        {"SpeedButtonCSV", "CSV >>> 24L"},
        {"SpeedButtonSM_SV", "Swiss-Manager / Swiss-Chess >>> PT"},
        {"SpeedButtonSwissMaster", "Swiss-Master >>> PairTwo"},
        {"SpeedButtonPapi", "Papi >>> 24L"},
        {"SpeedButtonFIDE", tx("Aspirateur FIDE >>> 24L", "FIDE-ophaler >>> 24L")},
    };
    for (const auto& [name, hint] : conversions) {
        QString text = QString::fromUtf8(hint);
        // section(" >>> ", 0, 0) keeps the text before the first separator as the caption and the
        // full text as the tooltip: "Papi >>> 24L" shows "Papi" with tooltip "Papi >>> 24L".
        addButton(name, text.section(QStringLiteral(" >>> "), 0, 0), text)->setEnabled(false);
    }
    // The stretch pushes the quit button to the right end of the bar.
    tools->addStretch(1);
    auto* quit = addButton("SpeedButtonSortir", QStringLiteral("X"),
                           q(tx("Fermer la fiche (la fenêtre)", "De steekkaart sluiten (het venster)")));
    connect(quit, &QToolButton::clicked, this, &TFrmVerifEMail::SpeedButtonSortirClick);

    listBox1_ = new QListWidget(this);
    listBox1_->setObjectName(QStringLiteral("ListBox1"));
    QFont font = listBox1_->font();
    font.setPointSize(10);
    listBox1_->setFont(font);
    listBox1_->addItem(q(tx("Ce rapport sera copié dans un fichier nommé <TestEMail.txt> situé dans le répertoire  \\Gambetto",
                            "Dit rapport zal gekopieerd worden naar het bestand <TestEMail.txt> in de directory \\Gambetto.")));
    // The empty item leaves a blank line between the notice and the first run's lines.
    listBox1_->addItem(QString());

    panel1_ = new QLabel(this);
    panel1_->setObjectName(QStringLiteral("Panel1"));
    panel1_->setFrameShape(QFrame::Panel);
    panel1_->setFrameShadow(QFrame::Sunken);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel2_);
    // Stretch factor 1 gives the list all the height left free by the tool bar and the file label.
    layout->addWidget(listBox1_, 1);
    layout->addWidget(panel1_);

    // The report file holds the runs made since the window was opened.
    verification::ResultsFileVerifier(ctx_.dataRoot).clearReport();
}

// panel2_ and its layout must already exist, because the button is parented to panel2_ and
// appended to panel2_->layout(); the constructor creates the QHBoxLayout before its first call.
QToolButton* TFrmVerifEMail::addButton(const char* name, const QString& text, const QString& hint) {
    auto* b = new QToolButton(panel2_);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    panel2_->layout()->addWidget(b);
    return b;
}

void TFrmVerifEMail::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Maximised whenever it is activated inside the main window.
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    // showEvent runs on every show, so maximiseHooked_ limits the hookup to the first show;
    // without it each show would add another subWindowActivated handler. Outside an MDI sub-window
    // nothing is done.
    if (!sub || maximiseHooked_) return;
    maximiseHooked_ = true;
    if (QMdiArea* area = sub->mdiArea()) {
        // The handler reacts only when this window's own sub-window becomes active, and maximises
        // it again if the user had restored it.
        connect(area, &QMdiArea::subWindowActivated, this, [sub](QMdiSubWindow* w) {
            if (w == sub && !sub->isMaximized()) sub->showMaximized();
        });
    }
    sub->showMaximized();
}

void TFrmVerifEMail::SpeedButtonOuvrirFichierClick() {
    const auto chosen = dialogs_.fileName(shell::tx("Vérif. fichier ELO PT / GT / 24L", "Openen steekkaart ELO PT / GT / 24L"),
                                          std::string(), openFolder_.toStdString(), false);
    if (!chosen) return;

    verification::VerifyOptions options;
    options.today = ctx_.today;
    // When the context holds no valid date, the system date is used instead.
    if (!options.today.valid()) {
        const QDate d = QDate::currentDate();
        options.today = {d.year(), d.month(), d.day()};
    }
    // The time is in 24-hour form, e.g. "14:05:09".
    options.time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toStdString();
    options.language = shell::Texts::language();

    // The check runs on the GUI thread while the wait cursor shows; the cursor is restored before
    // any message box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto result = verification::ResultsFileVerifier(ctx_.dataRoot).verifyFile(*chosen, options);
    QApplication::restoreOverrideCursor();
    // A refused file shows its reason and leaves the list, the label and the start folder
    // unchanged.
    if (result.refused) {
        dialogs_.message(result.refusal, shell::MessageStyle::Warning);
        return;
    }
    const QFileInfo info(QString::fromStdString(*chosen));
    panel1_->setText(info.absoluteFilePath());
    openFolder_ = info.absolutePath();
    for (const auto& line : result.screen) listBox1_->addItem(q(line));
    // Selecting the last row scrolls the list to the newest findings.
    listBox1_->setCurrentRow(listBox1_->count() - 1);
    // A non-empty reportError is shown only after the screen lines are listed, so the findings
    // stay visible behind the message.
    if (!result.reportError.empty()) dialogs_.message(result.reportError, shell::MessageStyle::Error);
}

void TFrmVerifEMail::SpeedButtonSortirClick() {
    // Inside the main window the MDI frame is closed rather than left empty; a free-standing
    // widget closes itself.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
    else close();
}

}  // namespace gui
