/*
 * Sets the three report actions of the tournament register and the Enter handler of its number
 * field. The performance action runs at once on the current tournament's row. The two player
 * actions only record what is wanted in a `PendingList` shared with the Enter handler, then show
 * the number field. Enter takes that request, clears it and looks up the typed number, so each
 * request serves one Enter. Every computation runs through `withTablesFreed`, which can run it a
 * second time after the user closes a child window that holds the games table.
 */
#include "gui/tournaments/JoueursClubPerformances.h"
#include "dbase/value.h"

#include <QGroupBox>
#include <QLineEdit>
#include <memory>
#include <optional>
#include <string>

#include "gui/reports/tfrmreportpreview.h"
#include "gui/reports/tfrmreports.h"
#include "gui/shell/TFrmMain.h"
#include "gui/tournaments/TFrmTournois.h"
#include "shell/texts.h"
#include "tournaments/performance.h"
#include "tournaments/performance_reports.h"

namespace gui {

using shell::tx;

namespace {

// Shown both when the typed text is not a number and when no player carries that number.
constexpr const char* kUnknownNumber = "C'est quoi pour un matricule cà!";

// The player list being asked for: the current tournament's games, or every rated game.
struct PendingList {
    tournaments::GameScope scope;
    std::string title;  // the tournament title; empty for the rating list
};

// Works on a copy of the context's tables; the context stays const, so unfilled tables are filled
// again on each call.
shell::RatingTables tablesOf(const shell::AppContext& ctx) {
    shell::RatingTables t = ctx.ratings;
    if (!t.filled) t.fill();
    return t;
}

// The current tournament's row, when there is one.
const dbase::Record* currentTournament(TFrmTournois& w) {
    dbase::Dataset& ds = w.tournamentRegister().tournaments();
    // A record number of 0, or an ID that is blank after trimming, counts as no current
    // tournament.
    if (ds.recNo() == 0 || dbase::trimBlanks(ds.field("ID").textOr()).empty()) return nullptr;
    return &ds.record();
}

// Does nothing when the register has no `GroupBoxMat` or `EditMat`; otherwise it empties the
// field, shows the group and focuses the field.
void askNumber(TFrmTournois& w) {
    auto* group = w.findChild<QGroupBox*>(QStringLiteral("GroupBoxMat"));
    auto* edit = w.findChild<QLineEdit*>(QStringLiteral("EditMat"));
    if (!group || !edit) return;
    edit->clear();
    group->show();
    edit->setFocus();
}

// Runs a computation that opens the games table exclusively. A failure is shown in the user's
// language; when one of the program's windows holds the table and the user lets it close, the
// computation runs again.
template <typename F>
void withTablesFreed(shell::UserDialogs& dialogs, F&& run) {
    // There are at most two runs. The second runs only when `explainFailure` reports that it
    // closed the window holding the table. A second failure is shown and ends the loop.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            run();
            return;
        } catch (const std::exception& e) {
            if (!TFrmMain::explainFailure(e, dialogs)) return;
        }
    }
}

}  // namespace

// `ctx` and `dialogs` are captured by reference, so both must outlive `w` and its actions.
void installPerformanceActions(TFrmTournois& w, shell::AppContext& ctx, shell::UserDialogs& dialogs) {
    // The request is shared by the two player actions and the Enter handler; empty means no list
    // was asked for.
    auto pending = std::make_shared<std::optional<PendingList>>();
    auto* group = w.findChild<QGroupBox*>(QStringLiteral("GroupBoxMat"));
    auto* edit = w.findChild<QLineEdit*>(QStringLiteral("EditMat"));
    // The field stays hidden until a player action asks for a number.
    if (group) group->hide();

    w.performancesAction = [&ctx, &dialogs](TFrmTournois& win) {
        const dbase::Record* t = currentTournament(win);
        if (!t) return;
        const std::string id = dbase::trimBlanks(t->get("ID").textOr());
        withTablesFreed(dialogs, [&] {
            const auto rows = tournaments::performanceList(ctx.dataRoot, id, tablesOf(ctx));
            TFrmReports* holder = win.reportHolder();
            holder->setTextDensity(tournaments::kPerformanceCharsPerInch, tournaments::kPerformanceLinesPerInch);
            holder->openProject();
            const dbase::Value div = t->get("DIVISION");
            // A numeric DIVISION becomes its integer as text (2 gives "2"); any other value gives
            // an empty division.
            tournaments::TournamentHeading heading{dbase::trimBlanks(t->get("INTITULE").textOr()),
                                                   div.isNumber() ? std::to_string(div.integerOr(0)) : std::string(),
                                                   dbase::trimBlanks(t->get("SERIE").textOr())};
            tournaments::setReportPerformJoueurs(holder->report(tournaments::kReportPerformJoueurs), heading, ctx.club, rows);
            holder->runReport(tournaments::kReportPerformJoueurs);
        });
    };
    // Records the request then asks for the number; the list itself is built on Enter.
    w.playerGamesAction = [pending](TFrmTournois& win) {
        const dbase::Record* t = currentTournament(win);
        if (!t) return;
        *pending = PendingList{tournaments::GameScope::ofTournament(dbase::trimBlanks(t->get("ID").textOr())), dbase::trimBlanks(t->get("INTITULE").textOr())};
        askNumber(win);
    };
    w.playerRatingAction = [pending](TFrmTournois& win) {
        *pending = PendingList{tournaments::GameScope::ratedGames(), {}};
        askNumber(win);
    };
    // Without `EditMat` the actions are still set, but Enter is never connected, so the player
    // lists never run.
    if (!edit) return;
    QObject::connect(edit, &QLineEdit::returnPressed, &w, [&w, &ctx, &dialogs, pending, edit, group] {
        if (group) group->hide();
        // Enter with no request pending, such as a second Enter, only hides the group.
        if (!*pending) return;
        const PendingList list = **pending;
        // The request is cleared before the look-up, so after an unknown number the user must
        // press the button again.
        pending->reset();
        withTablesFreed(dialogs, [&] {
            // A text that is not a number is refused before any look-up.
            const std::optional<int> number = tournaments::parseMatricule(edit->text().toStdString());
            const std::optional<tournaments::ChosenPlayer> player =
                number ? tournaments::findPlayer(ctx.dataRoot, *number) : std::nullopt;
            if (!player) {
                dialogs.message(kUnknownNumber);
                edit->clear();
                return;
            }
            const auto rows = tournaments::playerGameList(ctx.dataRoot, list.scope, *player, tablesOf(ctx));
            // The player exists but has no game in the chosen scope.
            if (rows.empty()) {
                dialogs.message(tx("Aucune parties répertoriées!", "Geen enkele partij opgeslagen!"));
                return;
            }
            TFrmReports* holder = w.reportHolder();
            holder->setTextDensity(tournaments::kPerformanceCharsPerInch, tournaments::kPerformanceLinesPerInch);
            holder->openProject();
            tournaments::setReportPartJr(holder->report(tournaments::kReportPartJr), list.title, player->number, rows);
            holder->runReport(tournaments::kReportPartJr);
        });
    });
}

}  // namespace gui
