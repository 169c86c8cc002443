#pragma once
// The report holder: the one place that runs a named report. Created hidden at program start, it
// owns the report catalogue and the opened project, and the plain-text renderer's density, which
// each caller sets before running its report. Callers open the project, find pages and components
// by name, set texts, values and data connections, then run the report: the preview window lets
// the user print it or save it as PDF, text or HTML.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <string>

#include "reports/catalogue.h"
#include "reports/text_renderer.h"
#include "shell/club_record.h"

class QWidget;
class TFrmReportPreview;

class TFrmReports : public QObject {
    Q_OBJECT
public:
    // The catalogue of every report the program runs.
    static reports::Catalogue programCatalogue();

    explicit TFrmReports(QWidget* previewParent = nullptr, QObject* parent = nullptr);
    TFrmReports(reports::Catalogue catalogue, QWidget* previewParent = nullptr, QObject* parent = nullptr);

    const reports::Catalogue& catalogue() const { return catalogue_; }

    // Plain-text renderer: characters and lines per inch (10 and 10 until a caller sets them).
    void setTextDensity(double charsPerInch, double linesPerInch);
    reports::TextDensity textDensity() const { return density_; }

    // Opens the report project afresh: every report returns to its design.
    void openProject();
    // Reports and pages ("ReportAppar.MainPage") by name; a missing name throws reports::ReportError.
    reports::Document& report(const std::string& name);
    reports::Page& page(const std::string& qualifiedName);

    // Runs the named report and shows its preview. A report that does not exist or cannot be laid
    // out is an error shown to the user (through the error handler); the result is then null.
    TFrmReportPreview* runReport(const std::string& name);

    // Prints the club record ("ReportClub") in the record's language.
    TFrmReportPreview* printClubRecord(const shell::ClubRecord& club);

    // Shows an error to the user; a message box unless replaced (the tests record the text).
    std::function<void(const QString&)> errorHandler;
    TFrmReportPreview* lastPreview() const { return lastPreview_.data(); }

private:
    void showError(const QString& text);

    reports::Catalogue catalogue_;
    reports::Project project_;
    reports::TextDensity density_;
    QWidget* previewParent_ = nullptr;
    QPointer<TFrmReportPreview> lastPreview_;
};
