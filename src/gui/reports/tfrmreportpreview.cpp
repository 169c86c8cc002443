/*
 * Shows one report run's sheets in a dialog and lets the user print them or save them as PDF,
 * plain text or HTML. A single QPrinter is shared by the preview widget, the print dialog and
 * printing. The preview asks for pages through paintRequested, and the handler redraws every
 * sheet. Each save action first asks for a file name, then hands the sheets to the writer for that
 * format. Any writer failure is shown in a message box.
 */
#include "gui/reports/tfrmreportpreview.h"

#include <QAction>
#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QToolBar>
#include <QVBoxLayout>

#include "gui/reports/report_output.h"
#include "shell/texts.h"

using shell::tx;

TFrmReportPreview::TFrmReportPreview(const QString& reportName, std::vector<reports::Sheet> sheets,
                                     reports::TextDensity density, QWidget* parent)
    : QDialog(parent), reportName_(reportName), sheets_(std::move(sheets)), density_(density)
{
    setObjectName(QStringLiteral("TFrmReportPreview"));
    setWindowTitle(reportName_);
    resize(900, 1000);

    // Full-page mode puts the device origin at the paper's corner, which is where the report
    // places its items. The first sheet's layout is only the starting one, since paintSheets gives
    // each sheet its own size and orientation.
    printer_ = new QPrinter(QPrinter::HighResolution);
    printer_->setFullPage(true);
    printer_->setDocName(reportName_);
    // With no sheets the printer keeps its default page layout.
    if (!sheets_.empty())
        printer_->setPageLayout(gui::pageLayoutFor(sheets_.front().setup));

    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBarPreview"));
    // Builds one toolbar action: the caption in the current language, the object name, and the
    // member slot connected to it. The captions are chosen once here.
    auto addAction = [&](const char* name, const char* fr, const char* nl, void (TFrmReportPreview::*slot)()) {
        QAction* action = toolBar->addAction(QString::fromUtf8(tx(fr, nl)));
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    addAction("ActionPrint", "Imprimer...", "Afdrukken...", &TFrmReportPreview::ActionPrintTriggered);
    addAction("ActionSavePdf", "Enregistrer en PDF...", "Opslaan als PDF...", &TFrmReportPreview::ActionSavePdfTriggered);
    addAction("ActionSaveText", "Enregistrer en texte...", "Opslaan als tekst...",
              &TFrmReportPreview::ActionSaveTextTriggered);
    addAction("ActionSaveHtml", "Enregistrer en HTML...", "Opslaan als HTML...",
              &TFrmReportPreview::ActionSaveHtmlTriggered);
    toolBar->addSeparator();

    // The preview draws on printer_, so it shows pages at the printer's resolution and layout.
    preview_ = new QPrintPreviewWidget(printer_, this);
    preview_->setObjectName(QStringLiteral("PrintPreview"));
    connect(preview_, &QPrintPreviewWidget::paintRequested, this, &TFrmReportPreview::PrintPreviewPaintRequested);
    QAction* zoomIn = toolBar->addAction(QStringLiteral("+"));
    zoomIn->setObjectName(QStringLiteral("ActionZoomIn"));
    // Passing preview_ as the context object drops these connections when the preview is
    // destroyed.
    connect(zoomIn, &QAction::triggered, preview_, [this] { preview_->zoomIn(); });
    QAction* zoomOut = toolBar->addAction(QStringLiteral("-"));
    zoomOut->setObjectName(QStringLiteral("ActionZoomOut"));
    connect(zoomOut, &QAction::triggered, preview_, [this] { preview_->zoomOut(); });
    QAction* close = toolBar->addAction(QString::fromUtf8(tx("Fermer", "Sluiten")));
    close->setObjectName(QStringLiteral("ActionClose"));
    // Closing accepts the dialog, because there is nothing to confirm.
    connect(close, &QAction::triggered, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    // Stretch 1 gives the preview all the spare height under the toolbar.
    layout->addWidget(preview_, 1);
}

TFrmReportPreview::~TFrmReportPreview()
{
    delete preview_;  // it paints on the printer, so it goes first
    preview_ = nullptr;
    // QPrinter is not a QObject child of the dialog, so it has to be deleted by hand.
    delete printer_;
}

// The result is ignored here, because the preview has no way to report a failure.
void TFrmReportPreview::PrintPreviewPaintRequested(QPrinter* printer)
{
    gui::paintSheets(*printer, sheets_);
}

void TFrmReportPreview::ActionPrintTriggered()
{
    // The dialog changes printer_ in place, so the printer, copies and other choices stay for the
    // next print.
    QPrintDialog dialog(printer_, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // paintSheets returns false when the chosen printer cannot be painted on.
    if (!gui::paintSheets(*printer_, sheets_))
        QMessageBox::critical(this, reportName_, QString::fromUtf8(tx("Impression impossible.", "Afdrukken onmogelijk.")));
}

QString TFrmReportPreview::askFileName(const QString& filter, const QString& suffix)
{
    // The proposed name is the report's title, without the characters a file name cannot hold.
    // The file dialog asks before replacing an existing file.
    QString proposed = reportName_;
    proposed.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("-"));
    QString path = QFileDialog::getSaveFileName(this, reportName_, proposed.trimmed() + suffix, filter);
    // The suffix is added only when the chosen name has no dot at all. "club" becomes "club.pdf",
    // while "club.v2" and "CLUB.PDF" are kept as typed.
    if (!path.isEmpty() && !path.endsWith(suffix, Qt::CaseInsensitive) && !path.contains(QLatin1Char('.')))
        path += suffix;
    return path;
}

void TFrmReportPreview::ActionSavePdfTriggered()
{
    const QString path = askFileName(QStringLiteral("PDF (*.pdf)"), QStringLiteral(".pdf"));
    if (!path.isEmpty())
        savePdf(path);
}

void TFrmReportPreview::ActionSaveTextTriggered()
{
    const QString path = askFileName(QString::fromUtf8(tx("Texte (*.txt)", "Tekst (*.txt)")), QStringLiteral(".txt"));
    if (!path.isEmpty())
        saveText(path);
}

void TFrmReportPreview::ActionSaveHtmlTriggered()
{
    const QString path = askFileName(QStringLiteral("HTML (*.html *.htm)"), QStringLiteral(".html"));
    if (!path.isEmpty())
        saveHtml(path);
}

// Kind 0 is PDF, 1 is text and 2 is HTML. Any other value falls through to HTML.
bool TFrmReportPreview::savePdf(const QString& path) { return save(path, 0); }
bool TFrmReportPreview::saveText(const QString& path) { return save(path, 1); }
bool TFrmReportPreview::saveHtml(const QString& path) { return save(path, 2); }

// Every writer error comes back as an exception. Its text goes into a message box and false is
// returned, and nothing else in the dialog changes.
bool TFrmReportPreview::save(const QString& path, int kind)
{
    try {
        if (kind == 0)
            gui::writePdf(sheets_, path, reportName_);
        else if (kind == 1)
            gui::writeTextFile(sheets_, reports::TextOptions{density_, false}, path);
        else
            gui::writeHtmlFile(sheets_, path, reportName_);
        return true;
    } catch (const std::exception& e) {
        QMessageBox::critical(this, reportName_, QString::fromUtf8(e.what()));
        return false;
    }
}
