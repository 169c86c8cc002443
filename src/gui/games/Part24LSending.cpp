/*
 * Installs the register window's send action as a callback. The callback first posts the game
 * being typed. It then gathers the send options from the application context and the register's
 * filter, and leaves the writing to games::sendGamesRegister. That function calls back printForm
 * with the record numbers of the games for the form. The form's rows are read straight from the
 * games table and handed to a report holder parented to the window. A wait cursor covers the send,
 * and both the success and the failure path restore it and refresh the window.
 */
#include "gui/games/Part24LSending.h"

#include <QApplication>
#include <QCursor>
#include <QDate>

#include "games/report_frbe.h"
#include "games/send_24l.h"
#include "gui/games/TFrmPart24L.h"
#include "gui/reports/tfrmreportpreview.h"
#include "gui/reports/tfrmreports.h"
#include "shell/program_version.h"
#include "shell/engine_messages.h"

namespace gui {

namespace {
// Empty text when the value holds no date, so an undated game prints a blank date.
std::string ddmmyyyy(const dbase::Value& v) {
    if (!v.isDate()) return {};
    const dbase::Date d = v.asDate();
    return QDate(d.year, d.month, d.day).toString(QStringLiteral("dd/MM/yyyy")).toStdString();
}
// Numbers become integer text; any other value becomes empty text.
std::string numberText(const dbase::Value& v) { return v.isNumber() ? std::to_string(v.integerOr(0)) : std::string(); }
}  // namespace

void installSendAction(TFrmPart24L& window, shell::AppContext& ctx, shell::UserDialogs& dialogs) {
    // ctx and dialogs are captured by reference, so both must outlive the window that holds this
    // action.
    window.envoiVeruAction = [&ctx, &dialogs](TFrmPart24L& w) {
        games::GamesRegister& reg = w.gamesRegister();
        // The game being typed goes through the boxes and the rules first; a refusal sends nothing.
        if (!w.postPending()) return;
        games::SendOptions o;
        o.root = ctx.dataRoot;
        o.club = ctx.club;
        o.programVersion = shell::GetProgramVersion();
        // The register's current filter is passed only while its filter text is non-empty;
        // otherwise the options keep their own default.
        if (!reg.filterText().empty()) o.userFilter = reg.currentFilter();
        // Rows are built in the order of the record numbers received. Each row's field order
        // follows games::FrbeGame's member order.
        o.printForm = [&ctx, &w](const std::vector<uint32_t>& recnos) {
            dbase::Table& table = w.gamesRegister().games().table();
            std::vector<games::FrbeGame> rows;
            for (uint32_t recno : recnos) {
                dbase::Record r = table.read(recno);
                rows.push_back({numberText(r.get("MAT_B")), numberText(r.get("MAT_N")), r.get("NOM_B").textOr(),
                                r.get("NOM_N").textOr(), numberText(r.get("CLUB_B")), numberText(r.get("CLUB_N")),
                                dbase::trimBlanks(r.get("RES").textOr()), ddmmyyyy(r.get("DATE"))});
            }
            // Each call builds a new holder parented to the window, so Qt deletes it with the
            // window.
            auto* holder = new TFrmReports(&w, &w);
            holder->setTextDensity(18, 6.66);
            holder->openProject();
            games::setPart24LFrbe(holder->report(games::kReportPart24LFrbe), ctx.club, rows);
            holder->runReport(games::kReportPart24LFrbe);
        };
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            games::sendGamesRegister(o, dialogs);
        } catch (const std::exception& e) {
            // The cursor is restored before the error message, so the dialog is not shown under
            // the wait cursor.
            QApplication::restoreOverrideCursor();
            dialogs.message(shell::userMessage(e), shell::MessageStyle::Error);
            // The window is refreshed after a failure just as after a success.
            w.afterWriter();
            return;
        }
        QApplication::restoreOverrideCursor();
        w.afterWriter();
    };
}

}  // namespace gui
