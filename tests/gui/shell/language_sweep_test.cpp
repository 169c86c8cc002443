// Every window, built once in French and once in Dutch on the demo data: a visible text that is the
// same in both languages is a text someone forgot to translate, unless it is a name, a number or a
// code. The test lists them all at once.
#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

#include "games/grid_demo.h"
#include "gui/games/TFrmGrille.h"
#include "gui/games/TFrmPart24L.h"
#include "gui/shell/TFrmClub.h"
#include "gui/shell/TFrmEditDBF.h"
#include "gui/shell/TFrmMain.h"
#include "gui/tournaments/TFrmJoueursClub.h"
#include "gui/tournaments/TFrmTournois.h"
#include "gui/verification/TFrmVerifEMail.h"
#include "shell/app_context.h"
#include "shell/demo_data.h"
#include "shell/texts.h"
#include "shell/user_dialogs.h"
#include "tournaments/club_players_demo.h"

namespace {

// Texts that are the same in both languages on purpose: names of programs, tools, files and
// organisations, the dBase and federation terms both languages use, and codes.
bool sameInBothLanguages(const QString& text) {
    // Matches a text with no lowercase letter, accented ones included: numbers, codes, field names
    // and words written all in capitals.
    static const QRegularExpression noLowerCase(QStringLiteral("^[^a-zà-ÿ]*$"));
    // Removes shortcut ampersands and spaces at the ends, and one trailing colon, so "&Pack:"
    // becomes "Pack" before the checks.
    QString t = QString(text).remove(QLatin1Char('&')).trimmed();
    if (t.endsWith(QLatin1Char(':'))) t.chop(1);
    // Other programs' names in a conversion button ("Papi >>> 24L").
    static const QRegularExpression programs(QStringLiteral("Swiss-Manager|Swiss-Chess|Swiss-Master|PairTwo|Papi|ChckList"));
    // Program names are removed first, so "Papi >>> 24L" keeps only " >>> 24L", which has no
    // lowercase letter and passes.
    t.remove(programs);
    if (noLowerCase.match(t).hasMatch()) return true;  // numbers, codes, field names, "FIDE", "ELO"
    static const QStringList shared{
        QStringLiteral("Gambetto"), QStringLiteral("Player"), QStringLiteral("Interclubs"), QStringLiteral("Timing"),
        QStringLiteral("E-mail"), QStringLiteral("Club"), QStringLiteral("Auto"),
        // dBase and chess terms used as they stand in Dutch too
        QStringLiteral("Pack"), QStringLiteral("Import"), QStringLiteral("Reset"), QStringLiteral("Tp"), QStringLiteral("Rd"),
        QStringLiteral("Ff"), QStringLiteral("Tot."), QStringLiteral("Part."), QStringLiteral("Formul."), QStringLiteral("Trn."),
    };
    // Otherwise only an exact match with one of the shared words passes.
    return shared.contains(t);
}

using Texts = QMap<QString, QString>;  // where the text stands -> the text

// Builds the key of a text from the object names between top and o. An unnamed object is written
// as its class name, '#' and its place among its parent's children (for example "QLabel#2"). The
// French and Dutch keys only match when both builds create their children in the same order.
QString pathOf(const QObject* o, const QObject* top) {
    QStringList parts;
    for (; o && o != top; o = o->parent()) {
        QString name = o->objectName();
        if (name.isEmpty()) {
            const QObjectList siblings = o->parent() ? o->parent()->children() : QObjectList{};
            name = QString::fromLatin1(o->metaObject()->className()) + QLatin1Char('#') + QString::number(siblings.indexOf(o));
        }
        parts.prepend(name);
    }
    return parts.join(QLatin1Char('/'));
}

// Gathers the visible texts of one window under keys from pathOf: the title, tooltips, label and
// button texts, group and menu titles, placeholders, visible column headers and action texts.
Texts collect(QWidget* window) {
    Texts t;
    // Blank texts make no entry, so a widget with no tooltip adds nothing.
    auto add = [&](const QString& where, QString text) {
        text = text.trimmed();
        if (!text.isEmpty()) t.insert(where, text);
    };
    add(QStringLiteral("title"), window->windowTitle());
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    // The window itself is added to the list, so its own tooltip and actions are read too.
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        // Hidden widgets are skipped, except menus, which stay hidden until they open but still
        // show their texts.
        if (w != window && !w->isVisibleTo(window) && !qobject_cast<QMenu*>(w)) continue;
        if (w->objectName().startsWith(QStringLiteral("DBText"))) continue;  // shows data, not a caption
        const QString p = pathOf(w, window);
        add(p + QStringLiteral(":tip"), w->toolTip());
        if (auto* l = qobject_cast<QLabel*>(w)) add(p + QStringLiteral(":text"), l->text());
        if (auto* b = qobject_cast<QAbstractButton*>(w)) add(p + QStringLiteral(":text"), b->text());
        if (auto* g = qobject_cast<QGroupBox*>(w)) add(p + QStringLiteral(":title"), g->title());
        if (auto* e = qobject_cast<QLineEdit*>(w)) add(p + QStringLiteral(":placeholder"), e->placeholderText());
        if (auto* m = qobject_cast<QMenu*>(w)) add(p + QStringLiteral(":title"), m->title());
        // Headers come from the model, and only for columns the view shows.
        if (auto* v = qobject_cast<QTableView*>(w); v && v->model())
            for (int c = 0; c < v->model()->columnCount(); ++c)
                if (!v->isColumnHidden(c)) add(p + QStringLiteral(":column") + QString::number(c), v->model()->headerData(c, Qt::Horizontal).toString());
        for (QAction* a : w->actions()) {
            if (a->isSeparator()) continue;
            // An action's key uses its object name, or its text when it has no name.
            const QString ap = p + QStringLiteral("/") + (a->objectName().isEmpty() ? a->text() : a->objectName());
            add(ap + QStringLiteral(":text"), a->text());
            // An action with no tooltip of its own reports its text as tooltip; that would record
            // the same text twice.
            if (a->toolTip() != a->text()) add(ap + QStringLiteral(":tip"), a->toolTip());
        }
    }
    return t;
}

}  // namespace

class LanguageSweepTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Folder of the demo data built once in initTestCase and loaded again for each language.
    std::filesystem::path root_;

    // Loads the context again from the demo folder each time, so both builds of a window see the
    // same data. The date matches the demo options. The language is set after the load.
    void useLanguage(int language) {
        shell::AppContext& ctx = shell::app();
        ctx.load(root_);
        ctx.today = {2026, 12, 13};
        ctx.ratings.fill();
        shell::Texts::setLanguage(language);
    }

private slots:
    // Builds the demo data once: the base folder, then club players and a grid, all with the same
    // options.
    void initTestCase() {
        root_ = std::filesystem::path(dir_.path().toStdString()) / "demo";
        shell::DemoOptions options{400, 601, {2026, 12, 13}};
        shell::makeDemoDataRoot(root_, options);
        tournaments::addClubPlayersDemo(root_, options);
        games::addGridDemo(root_, options);
    }

    void everyVisibleTextIsTranslated() {
        shell::ScriptedDialogs dialogs;
        // Path of the demo grid file: the grid id for the demo date followed by "G.DBF", in GRIDS.
        const QString grid = QString::fromStdString((root_ / "GRIDS" / (games::demoGridId({2026, 12, 13}) + "G.DBF")).string());
        // Each window as the user meets it, built by a function called once per language.
        const std::vector<std::pair<const char*, std::function<std::unique_ptr<QWidget>()>>> windows{
            {"TFrmMain", [&] {
                 auto w = std::make_unique<gui::TFrmMain>(shell::app(), dialogs);
                 w->show();
                 // Passes the start panel, so the menus and tool bar become visible and are
                 // collected.
                 w->Button1Click();  // after OK: the menus and the tool bar
                 return std::unique_ptr<QWidget>(std::move(w));
             }},
            {"TFrmClub", [&] { return std::unique_ptr<QWidget>(new gui::TFrmClub(shell::app(), dialogs)); }},
            {"TFrmTournois", [&] { return std::unique_ptr<QWidget>(new gui::TFrmTournois(shell::app(), dialogs)); }},
            {"TFrmPart24L", [&] { return std::unique_ptr<QWidget>(new gui::TFrmPart24L(shell::app(), dialogs)); }},
            {"TFrmGrille", [&] {
                 auto w = std::make_unique<gui::TFrmGrille>(shell::app(), dialogs);
                 // Opens the demo grid, so the window shows a grid's texts instead of an empty
                 // one.
                 w->openGrid(grid);
                 return std::unique_ptr<QWidget>(std::move(w));
             }},
            {"TFrmJoueursClub", [&] { return std::unique_ptr<QWidget>(new gui::TFrmJoueursClub(shell::app(), dialogs)); }},
            {"TFrmVerifEMail", [&] { return std::unique_ptr<QWidget>(new gui::TFrmVerifEMail(shell::app(), dialogs)); }},
            {"TFrmEditDBF", [&] { return std::unique_ptr<QWidget>(new gui::TFrmEditDBF(dialogs)); }},
        };
        QStringList untranslated;
        for (const auto& [name, make] : windows) {
            // The texts are stored under the language values, and the loop below reads texts[0] as
            // French and texts[1] as Dutch.
            Texts texts[2];
            for (int language : {shell::French, shell::Dutch}) {
                useLanguage(language);
                std::unique_ptr<QWidget> w = make();
                w->show();
                // Lets the window's queued work run before its texts are read.
                QCoreApplication::processEvents();
                texts[language] = collect(w.get());
            }
            // Only French keys are walked. A key missing in Dutch gives an empty string, which
            // differs from the French text and is not reported.
            for (auto it = texts[0].cbegin(); it != texts[0].cend(); ++it) {
                const QString nl = texts[1].value(it.key());
                if (nl == it.value() && !sameInBothLanguages(it.value()))
                    untranslated << QString::fromLatin1(name) + QLatin1Char('/') + it.key() + QStringLiteral(" = \"") + it.value() + QLatin1Char('"');
            }
        }
        // Leaves the shared context in French before a possible failure.
        useLanguage(shell::French);
        // Fails only after all windows are swept, so a single run lists every untranslated text.
        if (!untranslated.isEmpty()) QFAIL(qPrintable(QStringLiteral("Same text in French and Dutch:\n") + untranslated.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(LanguageSweepTest)
#include "language_sweep_test.moc"
