/*
 * Runs named reports from one catalogue and one project. It opens the preview window for each run
 * and shows failures through a replaceable error handler. Callers change a report through report()
 * and page(), then call runReport, which lays the report out and hands the sheets to a new preview
 * that deletes itself when closed.
 */
#include "gui/reports/tfrmreports.h"

#include <QMessageBox>
#include <QWidget>

#include "games/grid_print.h"
#include "games/report_frbe.h"
#include "games/report_part24l.h"
#include "gui/reports/tfrmreportpreview.h"
#include "shell/club_sheet.h"
#include "reports/layout.h"
#include "tournaments/club_players_reports.h"
#include "tournaments/performance_reports.h"
#include "tournaments/report_appar.h"
#include "shell/engine_messages.h"

reports::Catalogue TFrmReports::programCatalogue()
{
    // Each add call registers one group of reports in the catalogue the project is built from.
    reports::Catalogue catalogue;
    reports::addClubSheet(catalogue);
    games::addPart24LFrbe(catalogue);
    games::addReportPart24L(catalogue);
    tournaments::addReportAppar(catalogue);
    games::addGridReports(catalogue);
    tournaments::addClubPlayersReports(catalogue);
    tournaments::addPerformanceReports(catalogue);
    return catalogue;
}

TFrmReports::TFrmReports(QWidget* previewParent, QObject* parent)
    : TFrmReports(programCatalogue(), previewParent, parent)
{
}

// project_ is built from the member catalogue_, which is declared before project_ and so is
// already filled here. Swapping the two declarations would build the project from an empty
// catalogue.
TFrmReports::TFrmReports(reports::Catalogue catalogue, QWidget* previewParent, QObject* parent)
    : QObject(parent), catalogue_(std::move(catalogue)), project_(catalogue_), previewParent_(previewParent)
{
    setObjectName(QStringLiteral("TFrmReports"));
}

void TFrmReports::setTextDensity(double charsPerInch, double linesPerInch)
{
    // Written as !(x > 0) so that NaN is rejected along with zero and negatives. The old density
    // stays when this throws.
    if (!(charsPerInch > 0) || !(linesPerInch > 0))
        throw reports::ReportError("Densité du texte invalide.");
    density_ = reports::TextDensity{charsPerInch, linesPerInch};
}

void TFrmReports::openProject()
{
    // Every report returns to its design, so settings made for an earlier run do not carry over.
    project_.open();
}

reports::Document& TFrmReports::report(const std::string& name)
{
    return project_.report(name);
}

reports::Page& TFrmReports::page(const std::string& qualifiedName)
{
    return project_.page(qualifiedName);
}

void TFrmReports::showError(const QString& text)
{
    // A set handler replaces the message box entirely.
    if (errorHandler)
        errorHandler(text);
    else
        QMessageBox::critical(previewParent_, QStringLiteral("Gambetto"), text);
}

TFrmReportPreview* TFrmReports::runReport(const std::string& name)
{
    std::vector<reports::Sheet> sheets;
    QString title;
    // A missing name and a layout failure both land in the catch. The user sees the message and no
    // window is opened.
    try {
        const reports::Document& document = project_.report(name);
        title = QString::fromStdString(document.title());
        sheets = reports::layout(document);
    } catch (const std::exception& e) {
        showError(QString::fromStdString(shell::userMessage(e)));
        return nullptr;
    }
    // The preview is created only after layout succeeded. WA_DeleteOnClose frees it on close, and
    // lastPreview_, being a QPointer, then reads null.
    auto* preview = new TFrmReportPreview(title, std::move(sheets), density_, previewParent_);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->show();
    lastPreview_ = preview;
    return preview;
}

TFrmReportPreview* TFrmReports::printClubRecord(const shell::ClubRecord& club)
{
    try {
        // The project is reopened first so that only this record's values reach the club sheet.
        // Any failure is shown and yields null.
        openProject();
        reports::setClubSheet(report(reports::kClubSheetReport), club);
    } catch (const std::exception& e) {
        showError(QString::fromStdString(shell::userMessage(e)));
        return nullptr;
    }
    return runReport(reports::kClubSheetReport);
}
