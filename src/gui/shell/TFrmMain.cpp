/*
 * Builds the main MDI window and runs the program's start-up. At first only a centred start panel
 * shows. Its OK button runs the reference-file sequence through StartPanelDialogs, so progress
 * appears in the panel, and then enables the menu and tool items for the files found, reveals the
 * menus and tool bar, and schedules the club check. Child windows come from factories registered
 * by class name: openChild keeps at most one MDI sub-window per name in children_, and the
 * tournaments dialog is cached in modals_. Menu items and tool buttons are found again by object
 * name, both to enable them and to translate them.
 */
#include "gui/shell/TFrmMain.h"


#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDesktopServices>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QSettings>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

#include "dbase/table.h"
#include "gui/shell/QtTranslations.h"
#include "gui/shell/TFrmClub.h"
#include "gui/shell/TFrmHelp.h"
#include "shell/addresses.h"
#include "shell/program_version.h"
#include "dbase/error.h"
#include "shell/engine_messages.h"
#include "shell/texts.h"

namespace gui {

using shell::tx;

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// Function-local static maps let registrations from other files work whatever the order of static
// initialisation. Registering a name a second time replaces the first factory.
QMap<QString, TFrmMain::ChildFactory>& childFactories() {
    static QMap<QString, TFrmMain::ChildFactory> m;
    return m;
}

QMap<QString, TFrmMain::ModalFactory>& modalFactories() {
    static QMap<QString, TFrmMain::ModalFactory> m;
    return m;
}

// A tool button picture: a rounded tile in the button's colour with a short text.
QIcon tileIcon(const QString& text, const QColor& colour) {
    QPixmap pm(64, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 64);
    g.setColorAt(0, colour.lighter(135));
    g.setColorAt(1, colour.darker(115));
    QPainterPath path;
    path.addRoundedRect(QRectF(3, 3, 58, 58), 11, 11);
    p.fillPath(path, g);
    p.setPen(QPen(colour.darker(160), 2));
    p.drawPath(path);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    // The font shrinks with text length so the label fits the 64-pixel tile: 36 px for one
    // character, 26 for two, 20 for three and 15 for longer. For example, "FIDE" is drawn at 15
    // px.
    f.setPixelSize(text.size() <= 1 ? 36 : text.size() == 2 ? 26 : text.size() == 3 ? 20 : 15);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 64, 64), Qt::AlignCenter, text);
    return QIcon(pm);
}

}  // namespace

// Shows the work of the OK sequence in the start panel's message panel and passes everything
// else to the program's dialogs.
class StartPanelDialogs : public shell::UserDialogs {
public:
    // Wraps the main window's own dialogs, and messages, questions and file choices go straight
    // through to them; only the three work calls are also shown in the panel.
    explicit StartPanelDialogs(TFrmMain& w) : w_(w), inner_(w.dialogs_) {}
    void message(const std::string& text, shell::MessageStyle style) override { inner_.message(text, style); }
    bool question(const std::string& text) override { return inner_.question(text); }
    bool confirm(const std::string& text) override { return inner_.confirm(text); }
    std::optional<std::string> fileName(const std::string& t, const std::string& f, const std::string& d,
                                        bool save) override {
        return inner_.fileName(t, f, d, save);
    }
    void beginWork(const std::string& status) override {
        w_.showPanelWork(QString::fromStdString(status));
        // When the inner dialogs are ScriptedDialogs they are told of the work too, so they see
        // each step as well as the panel.
        if (auto* s = dynamic_cast<shell::ScriptedDialogs*>(&inner_)) s->beginWork(status);
    }
    void progress(int done, int total) override {
        w_.setPanelProgress(done, total);
        if (auto* s = dynamic_cast<shell::ScriptedDialogs*>(&inner_)) s->progress(done, total);
    }
    void endWork() override {
        w_.endPanelWork();
        if (auto* s = dynamic_cast<shell::ScriptedDialogs*>(&inner_)) s->endWork();
    }

private:
    TFrmMain& w_;
    shell::UserDialogs& inner_;
};

// Both registries are keyed by the class name that openChild and MenuTournoisClick look up.
void TFrmMain::registerChildWindow(const QString& className, ChildFactory factory) {
    childFactories()[className] = std::move(factory);
}

void TFrmMain::registerModalWindow(const QString& className, ModalFactory factory) {
    modalFactories()[className] = std::move(factory);
}

TFrmMain::TFrmMain(shell::AppContext& ctx, shell::UserDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), ctx_(ctx), dialogs_(dialogs) {
    setObjectName(QStringLiteral("TFrmMain"));
    setWindowTitle(QStringLiteral("Gambetto"));
    // Installed here so that F1 works from the start panel onwards.
    TFrmHelp::installHelpKey();

    // Number and date conventions for the whole run; the values found are put back at the end.
    savedLocale_ = QLocale();
    // With the C locale and no group separator, numbers format as 1234.5 throughout the run
    // whatever the system settings are. savedLocale_ is put back in closeEvent.
    QLocale runLocale = QLocale::c();
    runLocale.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(runLocale);

    if (QScreen* s = screen()) {
        // screenScale is the screen height times 96 × 1.33 divided by the logical DPI, rounded.
        // For example, a 1080-pixel screen at 96 dpi gives 1436. The max keeps a zero DPI from
        // dividing by zero.
        ctx_.screenPixelsPerInch = static_cast<int>(std::lround(s->logicalDotsPerInchY()));
        ctx_.screenScale = static_cast<int>(
            std::nearbyint(s->geometry().height() * 96.0 * 1.33 / std::max(1, ctx_.screenPixelsPerInch)));
    }

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("Central"));
    auto* cl = new QVBoxLayout(central);
    cl->setContentsMargins(0, 0, 0, 0);
    mdi_ = new QMdiArea(central);
    mdi_->setObjectName(QStringLiteral("MdiArea"));
    mdi_->setBackground(QBrush(QColor(150, 150, 150)));
    cl->addWidget(mdi_);
    setCentralWidget(central);

    // Start panel.
    panel1_ = new QFrame(central);
    // The start panel is a child of the central widget but not part of its layout. It floats over
    // the MDI area and must be centred by hand on every resize.
    panel1_->setObjectName(QStringLiteral("Panel1"));
    panel1_->setFrameShape(QFrame::StyledPanel);
    panel1_->setFrameShadow(QFrame::Raised);
    panel1_->setLineWidth(2);
    panel1_->setAutoFillBackground(true);
    panel1_->setFixedSize(460, 230);
    title_ = new QLabel(panel1_);
    title_->setObjectName(QStringLiteral("LabelTitle"));
    title_->setAlignment(Qt::AlignCenter);
    QFont tf = title_->font();
    tf.setPointSize(30);
    tf.setBold(true);
    tf.setItalic(true);
    title_->setFont(tf);
    title_->setStyleSheet(QStringLiteral("color: #1f3f7a;"));
    version_ = new QLabel(panel1_);
    version_->setObjectName(QStringLiteral("LabelVersion"));
    version_->setAlignment(Qt::AlignCenter);
    link_ = new QLabel(panel1_);
    link_->setObjectName(QStringLiteral("LabelLink"));
    link_->setAlignment(Qt::AlignCenter);
    link_->setTextFormat(Qt::RichText);
    link_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link_->setText(QStringLiteral("<a href=\"%1\">Site VERU asbl - ZUVE vzw</a>").arg(shell::kFederationWebAddress));
    link_->setToolTip(QString::fromLatin1(shell::kFederationWebAddress));
    link_->setCursor(Qt::PointingHandCursor);
    connect(link_, &QLabel::linkActivated, this, [this](const QString&) { LabelLinkClick(); });
    button1_ = new QPushButton(QStringLiteral("OK"), panel1_);
    button1_->setObjectName(QStringLiteral("Button1"));
    button1_->setDefault(true);
    button1_->setMinimumWidth(100);
    connect(button1_, &QPushButton::clicked, this, &TFrmMain::Button1Click);

    panel2_ = new QFrame(panel1_);
    panel2_->setObjectName(QStringLiteral("Panel2"));
    panel2_->setFrameShape(QFrame::Panel);
    panel2_->setFrameShadow(QFrame::Sunken);
    panel2Text_ = new QLabel(panel2_);
    panel2Text_->setObjectName(QStringLiteral("Panel2Text"));
    panel2Text_->setAlignment(Qt::AlignCenter);
    panel2Progress_ = new QProgressBar(panel2_);
    panel2Progress_->setObjectName(QStringLiteral("Panel2Progress"));
    auto* p2l = new QVBoxLayout(panel2_);
    p2l->addWidget(panel2Text_);
    p2l->addWidget(panel2Progress_);
    // The message and progress area stays hidden until showPanelWork starts a piece of work.
    panel2_->hide();

    auto* pl = new QVBoxLayout(panel1_);
    pl->setContentsMargins(20, 16, 20, 16);
    pl->addWidget(title_);
    pl->addWidget(version_);
    pl->addSpacing(6);
    pl->addWidget(link_);
    pl->addStretch(1);
    pl->addWidget(panel2_);
    pl->addWidget(button1_, 0, Qt::AlignHCenter);

    // Menus.
    auto* mb = menuBar();
    // Each top menu starts with its menu action hidden, and Button1Click reveals them all once the
    // start sequence succeeds. Titles come from ApplyMenuCaptions.
    auto addMenu = [&](const char* name) {
        QMenu* m = mb->addMenu(QString());
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Action"));
        m->menuAction()->setVisible(false);
        topMenus_ << m;
        return m;
    };
    // The captions given here are French and are replaced by ApplyMenuCaptions at the end of the
    // constructor. The object names are what links an item to its caption and to setItemEnabled.
    QMenu* fichiers = addMenu("MenuFichiers");
    addItem(fichiers, "VeriffileELO1", "Verif. file ELO", "Ctrl+Y", &TFrmMain::VeriffileELO1Click);
    fichiers->addSeparator();
    addItem(fichiers, "MenuQuitter", "&Quitter", "Ctrl+Q", &TFrmMain::MenuQuitterClick);
    QMenu* gestion = addMenu("MenuGestionPart");
    addItem(gestion, "MenuInfoClub", "&Informations Club", "Ctrl+I", &TFrmMain::MenuInfoClubClick);
    addItem(gestion, "MenuTournois", "&Tournois", "Ctrl+T", &TFrmMain::MenuTournoisClick);
    addItem(gestion, "Menu24Lignes", "&24 lignes", "Ctrl+2", &TFrmMain::Menu24LignesClick);
    addItem(gestion, "MenuGrilles", "&Grilles", "Ctrl+G", &TFrmMain::MenuGrillesClick);
    addItem(gestion, "MenuInterclubs", "Interclubs VERU", "Ctrl+F", &TFrmMain::MenuInterclubsClick);
    gestion->addSeparator();
    addItem(gestion, "EditionDBF1", "Edition *.DBF", "Ctrl+M", &TFrmMain::EditionDBF1Click);
    QMenu* base = addMenu("MenuBaseDonnees");
    addItem(base, "MenuAdrJrZAZO", "VERU-ZUVE MANAGER", "Ctrl+B", &TFrmMain::MenuAdrJrZAZOClick);
    addItem(base, "MenuPlayer", "&Player", "Ctrl+P", &TFrmMain::MenuPlayerClick);
    addItem(base, "ListeForce1", "Liste Force", "Ctrl+E", &TFrmMain::ListeForce1Click);
    addItem(base, "MenuJoueursClub", "Joueurs du club", "Ctrl+J", &TFrmMain::MenuJoueursClubClick);
    addItem(base, "MenuFIDE", "&FIDE", "Ctrl+D", &TFrmMain::MenuFIDEClick);
    addItem(base, "MenuELOFFE", "FFE", nullptr, &TFrmMain::MenuELOFFEClick);
    QMenu* aide = addMenu("MenuAide");
    addItem(aide, "MenuAide1", "&Aide", "Ctrl+A", &TFrmMain::MenuAide1Click);
    addItem(aide, "MenuVersion", "V&ersion", nullptr, &TFrmMain::MenuVersionClick);

    // Tool bar, in its order from the left.
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("Panel"));
    toolBar_->setMovable(false);
    toolBar_->setFloatable(false);
    toolBar_->setIconSize(QSize(32, 32));
    // Hiding its view toggle removes the entry from the context menu, so the user cannot hide the
    // tool bar.
    toolBar_->toggleViewAction()->setVisible(false);
    addToolBar(Qt::TopToolBarArea, toolBar_);
    addButton("SpeedButtonInformationsClub", tileIcon("i", QColor(40, 90, 170)), &TFrmMain::MenuInfoClubClick);
    addButton("SpeedButtonTournois", tileIcon("T", QColor(30, 120, 60)), &TFrmMain::MenuTournoisClick);
    addButton("SpeedButtonParties", tileIcon("24", QColor(30, 120, 60)), &TFrmMain::Menu24LignesClick);
    addButton("SpeedButtonGrilles", tileIcon("#", QColor(30, 120, 60)), &TFrmMain::MenuGrillesClick);
    toolBar_->addSeparator();
    addButton("SpeedButtonForce", tileIcon("LF", QColor(170, 90, 20)), &TFrmMain::ListeForce1Click);
    addButton("SpeedButtonInterclubs", tileIcon("IC", QColor(170, 90, 20)), &TFrmMain::MenuInterclubsClick);
    toolBar_->addSeparator();
    addButton("SpeedButtonAdrJrZAZO", tileIcon("VZ", QColor(120, 50, 130)), &TFrmMain::MenuAdrJrZAZOClick);
    addButton("SpeedButtonPlayer", tileIcon("P", QColor(120, 50, 130)), &TFrmMain::MenuPlayerClick);
    addButton("SpeedButtonVerifEMail", tileIcon("@", QColor(150, 40, 40)), &TFrmMain::VeriffileELO1Click);
    addButton("SpeedButton4", tileIcon("CO", QColor(90, 90, 90)), &TFrmMain::SpeedButton4Click);
    addButton("SpeedButton3", tileIcon("CN", QColor(90, 90, 90)), &TFrmMain::SpeedButton3Click);
    addButton("SpeedButtonFIDE", tileIcon("FIDE", QColor(20, 110, 140)), &TFrmMain::MenuFIDEClick);
    addButton("SpeedButton2", tileIcon("FFE", QColor(20, 110, 140)), &TFrmMain::MenuELOFFEClick);
    addButton("SpeedButtonJoueursClub", tileIcon("J", QColor(40, 90, 170)), &TFrmMain::MenuJoueursClubClick);
    toolBar_->addSeparator();
    addButton("SpeedButtonAide", tileIcon("?", QColor(200, 150, 20)), &TFrmMain::MenuAide1Click);
    addButton("SpeedButtonQuitter", style()->standardIcon(QStyle::SP_DialogCloseButton), &TFrmMain::MenuQuitterClick);
    // The tool bar stays hidden along with the menus until the start sequence succeeds.
    toolBar_->hide();

    // Disabled until the OK button finds their files.
    for (const char* n : {"MenuAdrJrZAZO", "SpeedButtonAdrJrZAZO", "MenuPlayer", "MenuFIDE", "SpeedButtonFIDE",
                          "MenuELOFFE", "SpeedButton2"})
        setItemEnabled(n, false);

    title_->setText(QStringLiteral("Gambetto"));
    resize(1020, 760);
    // The panel is centred after the first resize so it starts in the middle of the window.
    centreStartPanel();
    version_->setText(q(tx("Version ", "Versie ")) + QString::fromStdString(shell::GetProgramVersion()));

    // Created once and reused by MenuInfoClubClick and by the club check. Its request to end the
    // program goes to endProgram.
    club_ = new TFrmClub(ctx_, dialogs_, this);
    connect(club_, &TFrmClub::endProgramRequested, this, &TFrmMain::endProgram);
    // Resizes of the central widget are watched too, because changes to the tool bar or menus
    // resize it without resizing the main window.
    central->installEventFilter(this);
    ApplyMenuCaptions();
}

TFrmMain::~TFrmMain() = default;

QAction* TFrmMain::addItem(QMenu* menu, const char* name, const char* caption, const char* shortcut,
                           void (TFrmMain::*slot)()) {
    // The action is parented to the main window, so findChild on the main window finds it by
    // object name.
    auto* a = new QAction(q(caption), this);
    a->setObjectName(QString::fromLatin1(name));
    // A null shortcut leaves the item without one.
    if (shortcut) a->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
    connect(a, &QAction::triggered, this, slot);
    menu->addAction(a);
    return a;
}

QToolButton* TFrmMain::addButton(const char* name, const QIcon& icon, void (TFrmMain::*slot)()) {
    auto* b = new QToolButton(toolBar_);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(icon);
    b->setAutoRaise(true);
    connect(b, &QToolButton::clicked, this, slot);
    toolBar_->addWidget(b);
    return b;
}

// Works on an action, a tool button, or both sharing the name, and unknown names are ignored. Menu
// items and buttons carry different names, so each pair takes two calls.
void TFrmMain::setItemEnabled(const char* name, bool enabled) {
    const QString n = QString::fromLatin1(name);
    if (auto* a = findChild<QAction*>(n)) a->setEnabled(enabled);
    if (auto* b = findChild<QToolButton*>(n)) b->setEnabled(enabled);
}

void TFrmMain::ApplyMenuCaptions() {
    // Qt's own texts are switched to the language first. Each table entry is then applied by
    // object name, and an entry with no matching widget is skipped.
    applyQtTranslations(shell::Texts::language());
    struct Caption {
        const char* name;
        const char* fr;
        const char* nl;
    };
    static const Caption items[] = {
        {"VeriffileELO1", "Verif. file ELO", "Controle ELO-bestand"},
        {"MenuQuitter", "&Quitter", "&Verlaten"},
        {"MenuInfoClub", "&Informations Club", "&Gegevens Club"},
        {"MenuTournois", "&Tournois", "&Toernooien"},
        {"Menu24Lignes", "&24 lignes", "&24 lijnen"},
        {"MenuGrilles", "&Grilles", "&Roosters"},
        {"MenuInterclubs", "Interclubs VERU", "Interclubs ZUVE"},
        {"EditionDBF1", "Edition *.DBF", "Bewerken *.DBF"},
        {"MenuAdrJrZAZO", "VERU-ZUVE MANAGER", "VERU-ZUVE MANAGER"},
        {"MenuPlayer", "&Player", "&Player"},
        {"ListeForce1", "Liste Force", "Lijst van sterkte"},
        {"MenuJoueursClub", "Joueurs du club", "Spelers club"},
        {"MenuFIDE", "&FIDE", "&FIDE"},
        {"MenuELOFFE", "FFE", "FFE"},
        {"MenuAide1", "&Aide", "&Help"},
        {"MenuVersion", "V&ersion", "V&ersie"},
    };
    static const Caption menus[] = {
        {"MenuFichiers", "&Fichiers", "&Steekkaarten"},
        {"MenuGestionPart", "&Gestion des parties", "&Beheer partijen"},
        {"MenuBaseDonnees", "&Base de données", "&Gegevensbestand"},
        {"MenuAide", "&Aide", "&Help"},
    };
    static const Caption hints[] = {
        {"SpeedButtonInformationsClub", "Informations Club", "Gegevens Club"},
        {"SpeedButtonQuitter", "Quitter", "Verlaten"},
        {"SpeedButtonTournois", "Tournois", "Toernooien"},
        {"SpeedButtonGrilles", "Grilles", "Roosters"},
        {"SpeedButtonJoueursClub", "Joueurs du club", "Spelers club"},
        {"SpeedButtonAide", "Aide", "Help"},
        {"SpeedButtonVerifEMail", "Vérification des fichiers d'envoi des résultats de tournois par e-mail",
         "Controle van de per e-mail opgestuurde bestanden van toernooiresultaten"},
        {"SpeedButtonForce", "Liste de Force Interclubs Nationaux", "Lijst van sterkte (Interclubs)"},
        {"SpeedButtonParties", "Liste des parties", "Lijst van partijen"},
        {"SpeedButtonAdrJrZAZO", "VERU-ZUVE MANAGER", "VERU-ZUVE MANAGER"},
        {"SpeedButtonPlayer", "PLAYER", "PLAYER"},
        {"SpeedButtonInterclubs", "Interclubs", "Interclubs"},
        {"SpeedButtonFIDE", "ELO FIDE", "ELO FIDE"},
        {"SpeedButton2", "ELO FFE + FIDE", "ELO FFE + FIDE"},
        {"SpeedButton3", "ChckList NEW", "ChckList NEW"},
        {"SpeedButton4", "ChckList OLD", "ChckList OLD"},
    };
    for (const auto& c : items)
        if (auto* a = findChild<QAction*>(QString::fromLatin1(c.name))) a->setText(q(tx(c.fr, c.nl)));
    for (const auto& c : menus)
        if (auto* m = findChild<QMenu*>(QString::fromLatin1(c.name))) m->setTitle(q(tx(c.fr, c.nl)));
    for (const auto& c : hints)
        if (auto* b = findChild<QToolButton*>(QString::fromLatin1(c.name))) b->setToolTip(q(tx(c.fr, c.nl)));
    version_->setText(q(tx("Version ", "Versie ")) + QString::fromStdString(shell::GetProgramVersion()));
}

// isVisibleTo reports the panel's own shown state even while the main window itself is still
// hidden.
bool TFrmMain::startPanelVisible() const { return panel1_->isVisibleTo(const_cast<TFrmMain*>(this)); }

// For an InUse error on a table that one of the program's child windows keeps open, offers to
// close that window and returns true once it is gone, so the caller can try again. If the user
// declines, or the window refuses to close, the result is false with no further message. Any other
// error is shown and gives false.
bool TFrmMain::explainFailure(const std::exception& e, shell::UserDialogs& dialogs) {
    const auto* error = dynamic_cast<const dbase::Error*>(&e);
    if (error && error->kind() == dbase::ErrorKind::InUse) {
        // The tables the program's own windows keep open, and those windows.
        struct Holder {
            const char* file;
            const char* window;
            const char* fr;
            const char* nl;
        };
        static const Holder holders[] = {
            {"PART24L.DBF", "TFrmPart24L", "la fenêtre 24 lignes", "het venster 24 lijnen"},
            {"JRCLUB.DBF", "TFrmJoueursClub", "la fenêtre Joueurs du club", "het venster Spelers van de club"},
        };
        TFrmMain* main = nullptr;
        // The function is static, so the main window is looked up among the top-level widgets;
        // without one, no window can be closed and the plain message is shown.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<TFrmMain*>(w)) main = m;
        // The error's file name is upper-cased before comparing it with the table names in
        // holders.
        const QString file = QString::fromStdString(error->file()).toUpper();
        for (const Holder& h : holders) {
            const QString className = QString::fromLatin1(h.window);
            // A matching table whose window is not open falls through to the plain error message
            // below.
            if (file != QLatin1String(h.file) || !main || !main->childWindow(className)) continue;
            const std::string window = tx(h.fr, h.nl);
            const std::string text =
                error->file() + tx(" est ouverte dans " + window + ".\nFermez d'abord " + window + ".\n\nLa fermer maintenant ?",
                                   " is geopend in " + window + ".\nSluit eerst " + window + ".\n\nNu sluiten?");
            if (!dialogs.question(text)) return false;
            QMdiSubWindow* sub = main->children_.value(className);
            if (!sub || !sub->close()) return false;  // the window kept itself open (its own question)
            // Freed now rather than when the event loop runs again: the table is released at once.
            delete sub;
            return true;
        }
    }
    dialogs.message(shell::userMessage(e), shell::MessageStyle::Error);
    return false;
}

// Returns null both for a name never opened and for one whose sub-window has since been deleted,
// because the stored pointer then reads null.
QWidget* TFrmMain::childWindow(const QString& className) const {
    auto it = children_.find(className);
    if (it == children_.end() || !*it) return nullptr;
    return (*it)->widget();
}

void TFrmMain::centreStartPanel() {
    QWidget* c = centralWidget();
    // Integer centring: for example, a central area 1020 wide gives x = (1020 − 460) / 2 = 280.
    // raise keeps the panel above the MDI area, which is its sibling.
    panel1_->move((c->width() - panel1_->width()) / 2, (c->height() - panel1_->height()) / 2);
    panel1_->raise();
}

void TFrmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    centreStartPanel();
}

bool TFrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == centralWidget() && event->type() == QEvent::Resize) centreStartPanel();
    return QMainWindow::eventFilter(watched, event);
}

void TFrmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Each activation while the start panel shows gives focus back to OK, so pressing Enter starts
    // the program.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && startPanelVisible()) button1_->setFocus();
}

// The file name is kept so that closeEvent writes the geometry back to the same file. An empty or
// unusable saved geometry opens maximised.
void TFrmMain::showWithSavedGeometry(const QString& file) {
    geometryFile_ = file;
    QSettings settings(file, QSettings::IniFormat);
    const QByteArray geometry = settings.value(QStringLiteral("MainWindow/geometry")).toByteArray();
    if (geometry.isEmpty() || !restoreGeometry(geometry)) {
        showMaximized();
        return;
    }
    show();
}

void TFrmMain::closeEvent(QCloseEvent* event) {
    if (!geometryFile_.isEmpty()) {
        QSettings settings(geometryFile_, QSettings::IniFormat);
        // The geometry is written before the children are asked, so it is saved even when a child
        // then keeps the program open.
        settings.setValue(QStringLiteral("MainWindow/geometry"), saveGeometry());
    }
    // Every child window is asked; one that refuses (the user keeps a game being typed) keeps the
    // program open.
    for (QMdiSubWindow* sub : mdi_->subWindowList()) {
        if (!sub->close()) {
            mdi_->setActiveSubWindow(sub);
            event->ignore();
            return;
        }
    }
    // The help window is top-level rather than an MDI child, so it is closed separately.
    if (auto* h = TFrmHelp::instance()) h->close();
    // The locale is put back only once closing is certain.
    QLocale::setDefault(savedLocale_);
    event->accept();
}

void TFrmMain::showPanelWork(const QString& text) {
    panel2Text_->setText(text);
    // A range of 0..0 shows a busy bar until the first setPanelProgress call.
    panel2Progress_->setRange(0, 0);
    panel2_->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Repainting and processing pending non-input events lets the text appear during long
    // synchronous work without letting clicks reach the windows.
    panel1_->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFrmMain::setPanelProgress(int done, int total) {
    // A total of 0 would give a range of 0..0, which is busy mode; max(1, total) keeps a normal
    // bar.
    panel2Progress_->setRange(0, std::max(1, total));
    panel2Progress_->setValue(done);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFrmMain::endPanelWork() {
    // Pairs with the override cursor set in showPanelWork, so every beginWork needs exactly one
    // endWork.
    QApplication::restoreOverrideCursor();
    panel2_->hide();
}

void TFrmMain::Button1Click() {
    const QDate d = QDate::currentDate();
    // Captions and Qt texts are brought to the chosen language before the sequence runs.
    ApplyMenuCaptions();
    StartPanelDialogs panelDialogs(*this);
    shell::ReferenceFiles files;
    try {
        files = shell::runOkSequence(ctx_, panelDialogs, {d.year(), d.month(), d.day()});
    } catch (const std::exception& e) {
        // The start panel stays up; the rest of the sequence is not run.
        ctx_.clubCheckPending = false;
        dialogs_.message(shell::userMessage(e), shell::MessageStyle::Error);
        return;
    }
    // Only the menu item is enabled for the player file, because its tool button was never
    // disabled.
    if (files.player) setItemEnabled("MenuPlayer", true);
    if (files.ffe) {
        setItemEnabled("MenuELOFFE", true);
        setItemEnabled("SpeedButton2", true);
    }
    if (files.zazo) {
        setItemEnabled("MenuAdrJrZAZO", true);
        setItemEnabled("SpeedButtonAdrJrZAZO", true);
    }
    if (files.fide) {
        setItemEnabled("MenuFIDE", true);
        setItemEnabled("SpeedButtonFIDE", true);
    }
    panel1_->hide();
    toolBar_->show();
    for (QMenu* m : topMenus_) m->menuAction()->setVisible(true);
    emit started();
    // The club check runs from the event loop after this slot returns, so the window shows its
    // menus before the club dialog's exec starts.
    QTimer::singleShot(0, this, &TFrmMain::runClubCheck);
}

void TFrmMain::runClubCheck() {
    // Runs once per pending request. inClubCheck_ stops re-entry from the nested event loops of
    // the message and the dialog's exec.
    if (!ctx_.clubCheckPending || inClubCheck_) return;
    ctx_.clubCheckPending = false;
    ApplyMenuCaptions();
    if (!shell::clubCheckNeeded(ctx_)) return;
    inClubCheck_ = true;
    // Shows the reminder and the dialog again until the DT name, the club number and the
    // designation are all filled. ending_, set through the dialog's quit button, breaks out at
    // once.
    do {
        dialogs_.message(shell::clubIncompleteMessage());
        club_->exec();
        if (ending_) break;
        ApplyMenuCaptions();
    } while (ctx_.club.dtName.empty() || ctx_.club.number == 0 || ctx_.club.designation.empty());
    inClubCheck_ = false;
}

void TFrmMain::endProgram() {
    ending_ = true;
    // Closing and exiting are deferred to the event loop, so the dialog exec that emitted the
    // request unwinds first.
    QTimer::singleShot(0, this, [this] {
        close();
        QCoreApplication::exit(0);
    });
}

// Also used by the Version item; the menus and tool bar stay as they are while the panel shows.
void TFrmMain::showStartPanel() {
    panel1_->show();
    centreStartPanel();
    button1_->setFocus();
}

void TFrmMain::LabelLinkClick() { QDesktopServices::openUrl(QUrl(QString::fromLatin1(shell::kFederationWebAddress))); }

void TFrmMain::notAvailable() {
    dialogs_.message(tx("Cette fenêtre n'est pas encore disponible dans cette version de Gambetto.",
                        "Dit venster is nog niet beschikbaar in deze versie van Gambetto."));
}

// If a live window of that class exists, it is only brought forward when asked and no second copy
// is made. An unregistered name shows the not-available message, and a factory returning null
// opens nothing.
void TFrmMain::openChild(const QString& className, bool bringToFront, const QString& title) {
    if (auto it = children_.find(className); it != children_.end() && *it) {
        if (bringToFront) {
            mdi_->setActiveSubWindow(*it);
            (*it)->raise();
        }
        return;
    }
    auto f = childFactories().find(className);
    if (f == childFactories().end()) {
        notAvailable();
        return;
    }
    QWidget* w = (*f)(*this);
    if (!w) return;
    // Widget and sub-window both delete on close; children_ then reads null for the name, so the
    // next call builds a new window.
    w->setAttribute(Qt::WA_DeleteOnClose);
    if (!title.isEmpty()) w->setWindowTitle(title);
    QMdiSubWindow* sub = mdi_->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    children_[className] = sub;
    // A window that asks for it, or that would not fit the work area, opens maximised (the games
    // register and the grid are wider than a small screen).
    const QSize area = mdi_->viewport()->size();
    const QSize wanted = sub->sizeHint();
    // For example, a sub-window wanting 1100 pixels of width in a 1000-pixel area opens maximised;
    // a widget can also force this with the maximizedInMdi property.
    if (w->property("maximizedInMdi").toBool() || wanted.width() > area.width() || wanted.height() > area.height())
        sub->showMaximized();
    else
        sub->show();
}

void TFrmMain::VeriffileELO1Click() { openChild(QStringLiteral("TFrmVerifEMail"), true); }

void TFrmMain::MenuQuitterClick() { close(); }

void TFrmMain::MenuInfoClubClick() {
    club_->exec();
    if (ending_) return;
    ApplyMenuCaptions();
}

void TFrmMain::MenuTournoisClick() {
    const QString name = QStringLiteral("TFrmTournois");
    // A reference into modals_: the dialog is built once, kept, and rebuilt only after it has been
    // deleted.
    QPointer<QDialog>& d = modals_[name];
    if (!d) {
        auto f = modalFactories().find(name);
        if (f == modalFactories().end()) {
            notAvailable();
            return;
        }
        d = (*f)(*this);
        if (!d) return;
    }
    d->exec();
}

void TFrmMain::Menu24LignesClick() {
    // When the register is already open nothing happens, not even bringing it forward.
    if (auto it = children_.find(QStringLiteral("TFrmPart24L")); it != children_.end() && *it) return;
    // The games register needs at least one tournament.
    bool any = false;
    // If the tournaments table is not found, any stays false and the message below is shown.
    if (auto f = ctx_.find("Datas\\Tournois.DBF")) {
        try {
            auto t = dbase::Table::open(*f, {dbase::OpenMode::Shared, true});
            // Record numbers start at 1, and the scan stops at the first record not marked
            // deleted.
            for (uint32_t r = 1; r <= t->recordCount() && !any; ++r) any = !t->isDeleted(r);
        } catch (const std::exception& e) {
            dialogs_.message(shell::userMessage(e), shell::MessageStyle::Error);
            return;
        }
    }
    if (!any) {
        dialogs_.message("Veuillez d'abord définir le tournoi avant de procéder à l'encodage de parties!");
        return;
    }
    openChild(QStringLiteral("TFrmPart24L"), false, q(tx("24 Lignes", "24 Lijnen")));
}

void TFrmMain::MenuGrillesClick() { openChild(QStringLiteral("TFrmGrille"), false, q(tx("Grille", "Rooster"))); }
void TFrmMain::MenuInterclubsClick() { openChild(QStringLiteral("TFrmInterclubs"), false); }
void TFrmMain::EditionDBF1Click() { openChild(QStringLiteral("TFrmEditDBF"), false); }

void TFrmMain::MenuAdrJrZAZOClick() {
    const QString name = QStringLiteral("TFrmAdrJrZAZO");
    const bool existed = childWindow(name) != nullptr;
    openChild(name, false);
    // Only a newly created window is widened to the work area less 20 pixels; an existing one
    // keeps whatever size the user gave it.
    if (!existed)
        if (auto it = children_.find(name); it != children_.end() && *it)
            (*it)->resize(mdi_->viewport()->width() - 20, (*it)->height());
}

void TFrmMain::MenuPlayerClick() { openChild(QStringLiteral("TFrmPlayer"), true); }
void TFrmMain::ListeForce1Click() { openChild(QStringLiteral("TFrmForce"), true); }

void TFrmMain::MenuJoueursClubClick() {
    openChild(QStringLiteral("TFrmJoueursClub"), true,
              q(tx("Joueurs du Club - Triés par MATRICULE", "Spelers van Club - Geklasseerd op STAMNR")));
}

void TFrmMain::MenuFIDEClick() {
    openChild(QStringLiteral("TFrmFide"), false, q(tx("Classement FIDE", "Klassement FIDE")));
}

void TFrmMain::MenuELOFFEClick() { openChild(QStringLiteral("TFrmFFE"), false); }
void TFrmMain::SpeedButton3Click() { openChild(QStringLiteral("TFrmChckListNew"), true); }
void TFrmMain::SpeedButton4Click() { openChild(QStringLiteral("TFrmChckListOld"), true); }
// Context 0 opens the contents page.
void TFrmMain::MenuAide1Click() { TFrmHelp::showHelp(0); }

void TFrmMain::MenuVersionClick() { showStartPanel(); }

}  // namespace gui
