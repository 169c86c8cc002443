#pragma once
#include <QLocale>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <functional>

#include "shell/app_context.h"
#include "shell/start_sequence.h"
#include "shell/user_dialogs.h"

class QAction;
class QFrame;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolBar;
class QToolButton;

namespace gui {

class TFrmClub;

// The main window: the multiple-document frame with the start panel, the menus and the tool bar.
class TFrmMain : public QMainWindow {
    Q_OBJECT
public:
    // A child window opened from a menu item or tool button. The main window keeps at most one per
    // class name; the window frees itself on close and the reference clears with it.
    using ChildFactory = std::function<QWidget*(TFrmMain&)>;
    // A modal window that lives for the whole run (the tournament register).
    using ModalFactory = std::function<QDialog*(TFrmMain&)>;

    static void registerChildWindow(const QString& className, ChildFactory factory);
    static void registerModalWindow(const QString& className, ModalFactory factory);

    TFrmMain(shell::AppContext& ctx, shell::UserDialogs& dialogs, QWidget* parent = nullptr);
    ~TFrmMain() override;

    shell::AppContext& context() { return ctx_; }
    shell::UserDialogs& dialogs() { return dialogs_; }
    QMdiArea* mdiArea() const { return mdi_; }
    TFrmClub* clubDialog() const { return club_; }
    bool startPanelVisible() const;
    // The user chose to end the program from the club dialog.
    bool ending() const { return ending_; }
    // The child window of a class, when open.
    QWidget* childWindow(const QString& className) const;

    // Captions and hints of menus and tool buttons in the current language.
    void ApplyMenuCaptions();

    // Shows the window with the size, position and maximised state it had when it was last closed
    // (kept in `file`); maximised the first time. From then on closing the window saves them.
    void showWithSavedGeometry(const QString& file);

    // Shows a failure in the user's language. When an engine table is in use by one of the program's
    // own child windows, names that window and offers to close it: true when it was closed, so that
    // the caller may try again.
    static bool explainFailure(const std::exception& e, shell::UserDialogs& dialogs);

    // The club check run after OK: while the record is incomplete, the message then the club dialog.
    void runClubCheck();

public slots:
    void Button1Click();
    void LabelLinkClick();
    void VeriffileELO1Click();
    void MenuQuitterClick();
    void MenuInfoClubClick();
    void MenuTournoisClick();
    void Menu24LignesClick();
    void MenuGrillesClick();
    void MenuInterclubsClick();
    void EditionDBF1Click();
    void MenuAdrJrZAZOClick();
    void MenuPlayerClick();
    void ListeForce1Click();
    void MenuJoueursClubClick();
    void MenuFIDEClick();
    void MenuELOFFEClick();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void MenuAide1Click();
    void MenuVersionClick();

signals:
    // The OK sequence finished and the menus are shown.
    void started();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* addItem(QMenu* menu, const char* name, const char* caption, const char* shortcut,
                     void (TFrmMain::*slot)());
    QToolButton* addButton(const char* name, const QIcon& icon, void (TFrmMain::*slot)());
    void centreStartPanel();
    void showStartPanel();
    void endProgram();
    void setItemEnabled(const char* name, bool enabled);
    // Opens (or finds) the child window of a class. `bringToFront` when it exists already.
    void openChild(const QString& className, bool bringToFront, const QString& title = {});
    void notAvailable();
    void showPanelWork(const QString& text);
    void setPanelProgress(int done, int total);
    void endPanelWork();

    friend class StartPanelDialogs;

    shell::AppContext& ctx_;
    shell::UserDialogs& dialogs_;
    QLocale savedLocale_;
    QString geometryFile_;  // where the window's geometry is kept; empty: not kept
    QMdiArea* mdi_;
    QFrame* panel1_;
    QFrame* panel2_;
    QLabel* panel2Text_;
    QProgressBar* panel2Progress_;
    QLabel* title_;
    QLabel* version_;
    QLabel* link_;
    QPushButton* button1_;
    QToolBar* toolBar_;
    QList<QMenu*> topMenus_;
    TFrmClub* club_;
    QMap<QString, QPointer<QMdiSubWindow>> children_;
    QMap<QString, QPointer<QDialog>> modals_;
    bool ending_ = false;
    bool inClubCheck_ = false;
};

}  // namespace gui
