// Reports drawn with Qt: a document written as PDF and read back with pdftotext, and the report
// holder running the club sheet end to end through its preview.
#include <QAction>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "gui/reports/report_output.h"
#include "gui/reports/tfrmreportpreview.h"
#include "gui/reports/tfrmreports.h"
#include "reports/document.h"
#include "reports/layout.h"

namespace {

// Starts the program, waits up to 30 seconds, and returns its standard output only when it exits
// normally with code 0. Otherwise it returns a marker holding the standard error text, so a
// missing or failing tool shows up inside the assertion message instead of stopping the test.
QString runTool(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pdfText(const QString& path)
{
    // The "-" argument sends the text to standard output. "-layout" keeps the text in its place on
    // the page, so the right-aligned page footer still reads as one line.
    return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // An unreadable file gives an empty array, so every later contains() check fails.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The accented names and the ampersand exercise the Windows-1252, HTML-escaping and PDF text paths
// checked in the second test.
shell::ClubRecord club()
{
    shell::ClubRecord c;
    c.number = 601;
    c.abbreviation = "CREL";
    c.designation = "Échecs & Dames de Liège";
    c.town = "Liège";
    c.postalCode = 4000;
    c.dtName = "Dupont Zoé";
    c.dtEmail = "zoe@example.be";
    return c;
}

}  // namespace

class ReportsPdfTest : public QObject {
    Q_OBJECT
private slots:
    void documentWrittenAsPdfReadsBack();
    void holderRunsTheClubSheetEndToEnd();
    void unknownReportIsAnErrorForTheUser();
};

void ReportsPdfTest::documentWrittenAsPdfReadsBack()
{
    reports::Document doc("ReportResultats");
    reports::Page& page = doc.addPage("Page1");
    page.setup.orientation = reports::Orientation::Landscape;
    page.addText("Title1", 15, 15, 0, "Résultats de la ronde", reports::Font{14, true, false});
    // The page-number binding fills %1 and %2, and the test expects "Page 1 / 2" and "Page 2 / 2".
    page.addText("TextPage", 15, 190, 267, "Page %1 / %2", {}, reports::Align::Right).binding =
        reports::Binding::pageNumber();
    reports::Band band;
    band.top = 30;
    band.left = 15;
    band.rowHeight = 8;
    band.ruled = true;
    band.addColumn({"TextBlancs", "DataTextBlancs", "Blancs", reports::Binding::field("BLANCS"), 80, reports::Align::Left, true});
    band.addColumn({"TextRes", "DataTextRes", "Résultat", reports::Binding::field("RES"), 30, reports::Align::Center, true});
    band.addColumn({"TextNoirs", "DataTextNoirs", "Noirs", reports::Binding::field("NOIRS"), 80, reports::Align::Left, true});
    // The connection starts with its three column names and no rows; the loop below appends the
    // rows.
    auto data = std::make_shared<reports::MemoryConnection>(std::vector<std::string>{"BLANCS", "RES", "NOIRS"},
                                                            std::vector<std::vector<std::string>>{});
    // Only the first row carries accents and "½". The others use "Joueur" and "Adversaire", so
    // "Blancs" can appear only in the headers.
    for (int i = 0; i < 25; ++i)  // 25 rows of 8 mm from 38 mm: two sheets
        data->addRow({i == 0 ? "Dupont Zoé" : "Joueur " + std::to_string(i), i == 0 ? "½-½" : "1-0",
                      i == 0 ? "Lefèvre Élodie" : "Adversaire " + std::to_string(i)});
    band.connection = data;
    page.setBand(std::move(band));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("resultats.pdf"));
    gui::writePdf(reports::layout(doc), path, QStringLiteral("ReportResultats"));

    const QString text = pdfText(path);
    for (const char* expected : {"Résultats de la ronde", "Blancs", "Résultat", "Dupont Zoé", "½-½",
                                 "Lefèvre Élodie", "Adversaire 24", "Page 1 / 2", "Page 2 / 2"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(QString::fromUtf8(expected) + "\n" + text));
    QCOMPARE(text.count(QStringLiteral("Blancs")), 2);  // the header on both sheets

    const QString info = runTool(QStringLiteral("pdfinfo"), {path});
    // The \b stops a page count such as 20 from matching.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b"))), qPrintable(info));
    // 841.89 x 595.28 points is A4 landscape, so the regex accepts 841 or 842 for the width with
    // any fraction.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+84[12](\\.\\d+)? x 595(\\.\\d+)? pts"))), qPrintable(info));
}

void ReportsPdfTest::holderRunsTheClubSheetEndToEnd()
{
    QStringList errors;
    TFrmReports holder;
    // Errors are collected instead of shown, so the test can print them and check that none were
    // raised.
    holder.errorHandler = [&](const QString& text) { errors << text; };
    QVERIFY(holder.catalogue().contains("ReportClub"));
    holder.setTextDensity(12, 5);

    TFrmReportPreview* preview = holder.printClubRecord(club());
    // If no preview comes back, the collected errors become the failure message.
    QVERIFY2(preview, qPrintable(errors.join('\n')));
    QCOMPARE(preview->objectName(), QStringLiteral("TFrmReportPreview"));
    QVERIFY(preview->isVisible());
    for (const char* name : {"ActionPrint", "ActionSavePdf", "ActionSaveText", "ActionSaveHtml"})
        QVERIFY2(preview->findChild<QAction*>(QString::fromLatin1(name)), name);
    QCOMPARE(preview->textDensity().charsPerInch, 12.0);
    QCOMPARE(preview->sheets().size(), std::size_t(1));
    // The preview draws the sheets on its printer, one page per sheet.
    auto* printPreview = preview->findChild<QPrintPreviewWidget*>(QStringLiteral("PrintPreview"));
    QVERIFY(printPreview);
    // Forces the widget to draw now, so pageCount() counts the sheets actually drawn.
    printPreview->updatePreview();
    QCOMPARE(printPreview->pageCount(), 1);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("club.pdf"));
    QVERIFY(preview->savePdf(pdf));
    const QString text = pdfText(pdf);
    for (const char* expected : {"Informations Club", "601 (CREL) - Échecs & Dames de Liège", "Désignation:", "Dupont Zoé",
                                 "zoe@example.be", "Français"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(QString::fromUtf8(expected) + "\n" + text));

    // The text file is Windows-1252 with CR LF; its layout follows the holder's 12 cpi.
    const QString txt = dir.filePath(QStringLiteral("club.txt"));
    QVERIFY(preview->saveText(txt));
    const QByteArray bytes = fileBytes(txt);
    // The bytes are written in Windows-1252, so each accented letter takes a single byte.
    QVERIFY(bytes.contains("\xC9" "checs & Dames de Li\xE8ge"));
    QVERIFY(!bytes.contains("\xC3"));  // no UTF-8 left
    QVERIFY(bytes.contains("\r\n"));
    // "\n\n" would mean an LF without its CR, and "\r\r" would mean a line end converted twice.
    QVERIFY(!bytes.contains("\n\n") && !bytes.contains("\r\r"));
    // Band at 25 mm: column round(25 / 25.4 * 12) + padding = 12; values at 80 mm + 1: column 38.
    QVERIFY2(bytes.contains("\r\n" + QByteArray(12, ' ') + "DT" + QByteArray(38 - 12 - 2, ' ') + "Dupont Zo\xE9\r\n"),
             bytes.constData());

    const QString html = dir.filePath(QStringLiteral("club.html"));
    QVERIFY(preview->saveHtml(html));
    const QByteArray page = fileBytes(html);
    // The HTML file stays UTF-8, and the ampersand in the club name is escaped.
    QVERIFY(page.contains("\xC3\x89" "checs &amp; Dames de Li\xC3\xA8ge"));
    QVERIFY(errors.isEmpty());
    preview->close();
}

void ReportsPdfTest::unknownReportIsAnErrorForTheUser()
{
    QStringList errors;
    TFrmReports holder;
    holder.errorHandler = [&](const QString& text) { errors << text; };
    // An unknown report name gives a null preview and exactly one error naming the report.
    QCOMPARE(holder.runReport("ReportNope"), static_cast<TFrmReportPreview*>(nullptr));
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.front().contains(QStringLiteral("ReportNope")));
    // A bad page name is not routed to errorHandler; it throws ReportError.
    QVERIFY_THROWS_EXCEPTION(reports::ReportError, holder.page("ReportClub.Page9"));
    // A density of 0 characters per inch is rejected by throwing.
    QVERIFY_THROWS_EXCEPTION(reports::ReportError, holder.setTextDensity(0, 5));
}

QTEST_MAIN(ReportsPdfTest)
#include "reports_pdf_test.moc"
