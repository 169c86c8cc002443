/*
 * Turns laid-out report sheets into output: it paints them on a paged Qt device such as a printer
 * or a PDF, or writes them as a CP1252 text file or an HTML file. Item positions are in
 * millimetres and are scaled to device pixels with the device's logical DPI. Each sheet gets its
 * own page layout before its page is painted. Files are written through QSaveFile, so the target
 * is replaced only on a successful commit, and every failure throws reports::ReportError with the
 * path and Qt's error text.
 */
#include "gui/reports/report_output.h"

#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QSaveFile>

#include "dbase/codepage.h"
#include "reports/html_renderer.h"

namespace gui {

namespace {

// At 300 dpi this gives 300 / 25.4 ≈ 11.81 device pixels per millimetre.
constexpr double kMmPerInch = 25.4;

// Align::Left and any other value end as Qt::AlignLeft.
Qt::Alignment qtAlign(reports::Align a)
{
    switch (a) {
    case reports::Align::Right: return Qt::AlignRight;
    case reports::Align::Center: return Qt::AlignHCenter;
    case reports::Align::Left: break;
    }
    return Qt::AlignLeft;
}

// QSaveFile writes to a temporary file and replaces `path` only on commit, so a short write or a
// failed commit throws and leaves any existing file as it was.
void saveBytes(const QByteArray& bytes, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw reports::ReportError("Impossible d'écrire le fichier \"" + path.toStdString() + "\": " +
                                   file.errorString().toStdString());
}

}  // namespace

// The page has the sheet's exact millimetre size and zero margins, so item positions count from
// the paper's edge.
QPageLayout pageLayoutFor(const reports::PageSetup& setup)
{
    const QPageSize size(QSizeF(setup.widthMm, setup.heightMm), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    return QPageLayout(size,
                       setup.orientation == reports::Orientation::Landscape ? QPageLayout::Landscape
                                                                            : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void paintSheet(QPainter& painter, const reports::Sheet& sheet, double dpi)
{
    const double px = dpi / kMmPerInch;  // device pixels per millimetre
    painter.save();
    QPen pen(Qt::black);
    // The pen is 0.2 mm wide at any resolution.
    pen.setWidthF(0.2 * px);
    painter.setPen(pen);
    for (const reports::Placed& p : sheet.items) {
        switch (p.kind) {
        case reports::Item::Kind::HLine:
            painter.drawLine(QPointF(p.left * px, p.top * px), QPointF((p.left + p.width) * px, p.top * px));
            break;
        case reports::Item::Kind::VLine:
            painter.drawLine(QPointF(p.left * px, p.top * px), QPointF(p.left * px, (p.top + p.height) * px));
            break;
        case reports::Item::Kind::Text: {
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPointSizeF(p.font.sizePt);
            font.setBold(p.font.bold);
            font.setItalic(p.font.italic);
            painter.setFont(font);
            const QString text = QString::fromStdString(p.text);
            // A text is never given less than one line height of its font, so a zero-height item
            // still shows.
            const double height = std::max(p.height, reports::lineHeightMm(p.font)) * px;
            if (p.width > 0) {
                painter.drawText(QRectF(p.left * px, p.top * px, p.width * px, height),
                                 int(qtAlign(p.align) | Qt::AlignTop), text);
            } else {
                // No width: the text starts (or ends, or is centred) at its left position, unclipped.
                const double wide = sheet.setup.sheetWidth() * px;
                // A right-aligned text gets a rectangle one sheet wide that ends at `left`, and a
                // centred one gets a rectangle centred on it. For left = 100 mm on a 210 mm sheet,
                // right alignment spans −110 to 100 mm.
                double x = p.left * px;
                if (p.align == reports::Align::Right)
                    x -= wide;
                else if (p.align == reports::Align::Center)
                    x -= wide / 2;
                painter.drawText(QRectF(x, p.top * px, wide, height * 50),
                                 int(qtAlign(p.align) | Qt::AlignTop | Qt::TextDontClip), text);
            }
            break;
        }
        }
    }
    painter.restore();
}

bool paintSheets(QPagedPaintDevice& device, const std::vector<reports::Sheet>& sheets)
{
    // With no sheets the painter is never started and the result is success.
    if (sheets.empty())
        return true;
    // The first layout must be set before the painter begins, because beginning opens the first
    // page. Later sheets set their layout before newPage so that each page takes its own size and
    // orientation.
    device.setPageLayout(pageLayoutFor(sheets.front().setup));
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        if (i > 0) {
            device.setPageLayout(pageLayoutFor(sheets[i].setup));
            device.newPage();
        }
        paintSheet(painter, sheets[i], double(device.logicalDpiX()));
    }
    return painter.end();
}

void writePdf(const std::vector<reports::Sheet>& sheets, const QString& path, const QString& title)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw reports::ReportError("Impossible d'écrire le fichier \"" + path.toStdString() + "\": " +
                                   file.errorString().toStdString());
    bool painted = false;
    {
        QPdfWriter writer(&file);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Gambetto"));
        // At 300 dpi the paint code scales by about 11.81 pixels per millimetre.
        writer.setResolution(300);
        painted = paintSheets(writer, sheets);
    }  // the writer finishes the file when it goes
    // If painting fails, the QSaveFile is never committed, so the old file stays.
    if (!painted || !file.commit())
        throw reports::ReportError("Impossible d'écrire le fichier \"" + path.toStdString() + "\": " +
                                   file.errorString().toStdString());
}

void writeTextFile(const std::vector<reports::Sheet>& sheets, const reports::TextOptions& options, const QString& path)
{
    const std::string text = reports::renderText(sheets, options);
    std::string crlf;
    // The extra space is only an estimate for the '\r' bytes added below.
    crlf.reserve(text.size() + text.size() / 40);
    // Each '\n' becomes "\r\n", so "a\nb" becomes "a\r\nb". The CP1252 conversion runs after this
    // step.
    for (char c : text) {
        if (c == '\n')
            crlf.push_back('\r');
        crlf.push_back(c);
    }
    const std::string bytes = dbase::utf8ToCp1252(crlf);
    saveBytes(QByteArray(bytes.data(), qsizetype(bytes.size())), path);
}

void writeHtmlFile(const std::vector<reports::Sheet>& sheets, const QString& path, const QString& title)
{
    const std::string html = reports::renderHtml(title.toStdString(), sheets);
    // The HTML bytes are saved exactly as renderHtml returns them, with no codepage conversion.
    saveBytes(QByteArray(html.data(), qsizetype(html.size())), path);
}

}  // namespace gui
