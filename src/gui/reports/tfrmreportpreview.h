#pragma once
// The report preview: the laid-out sheets of one report run, shown as the printer will print
// them, with printing and saving as PDF, plain text or HTML.
#include <QDialog>
#include <QString>
#include <vector>

#include "reports/layout.h"
#include "reports/text_renderer.h"

class QAction;
class QPrinter;
class QPrintPreviewWidget;

class TFrmReportPreview : public QDialog {
    Q_OBJECT
public:
    TFrmReportPreview(const QString& reportName, std::vector<reports::Sheet> sheets,
                      reports::TextDensity density, QWidget* parent = nullptr);
    ~TFrmReportPreview() override;

    const std::vector<reports::Sheet>& sheets() const { return sheets_; }
    const QString& reportName() const { return reportName_; }
    reports::TextDensity textDensity() const { return density_; }
    QPrinter* printer() const { return printer_; }

    // Save without asking for a file name; an existing file is replaced. Return false (after
    // telling the user) when the file cannot be written.
    bool savePdf(const QString& path);
    bool saveText(const QString& path);
    bool saveHtml(const QString& path);

public slots:
    void ActionPrintTriggered();
    void ActionSavePdfTriggered();
    void ActionSaveTextTriggered();
    void ActionSaveHtmlTriggered();
    void PrintPreviewPaintRequested(QPrinter* printer);

private:
    bool save(const QString& path, int kind);
    QString askFileName(const QString& filter, const QString& suffix);

    QString reportName_;
    std::vector<reports::Sheet> sheets_;
    reports::TextDensity density_;
    QPrinter* printer_ = nullptr;
    QPrintPreviewWidget* preview_ = nullptr;
};
