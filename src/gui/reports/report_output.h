#pragma once
// Drawing laid-out report sheets with QPainter (printer, PDF, preview) and writing the report
// files the user asks for: PDF, plain text (Windows-1252, CR LF) and HTML.
#include <QPageLayout>
#include <QString>
#include <vector>

#include "reports/layout.h"
#include "reports/text_renderer.h"

class QPagedPaintDevice;
class QPainter;

namespace gui {

// The sheet size and orientation of a report page, without device margins: the report places
// its items from the sheet's corner.
QPageLayout pageLayoutFor(const reports::PageSetup& setup);

// Draws every sheet on a paged device (a QPrinter or a QPdfWriter), one device page per sheet,
// each with its own size and orientation. Returns false when the device cannot be painted on.
bool paintSheets(QPagedPaintDevice& device, const std::vector<reports::Sheet>& sheets);

// Draws one sheet with a painter whose device has the given resolution in dots per inch.
void paintSheet(QPainter& painter, const reports::Sheet& sheet, double dpi);

// The writers put the whole file under a temporary name in the target folder and rename it when
// complete. They throw reports::ReportError naming the file when it cannot be written.
void writePdf(const std::vector<reports::Sheet>& sheets, const QString& path, const QString& title);
void writeTextFile(const std::vector<reports::Sheet>& sheets, const reports::TextOptions& options, const QString& path);
void writeHtmlFile(const std::vector<reports::Sheet>& sheets, const QString& path, const QString& title);

}  // namespace gui
