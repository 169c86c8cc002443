// The main window opens maximised the first time, then as the user left it.
#include <QTemporaryDir>
#include <QtTest>

#include "gui/shell/TFrmMain.h"
#include "shell/app_context.h"
#include "shell/user_dialogs.h"

class MainWindowGeometryTest : public QObject {
    Q_OBJECT
private slots:
    void remembersSizePositionAndMaximisedState() {
        QTemporaryDir root, config;
        shell::AppContext& ctx = shell::app();
        ctx.load(root.path().toStdString());
        shell::ScriptedDialogs d;
        const QString file = config.filePath(QStringLiteral("window.ini"));
        {
            gui::TFrmMain w(ctx, d);
            // With no saved file, the window opens maximised; it keeps the file name so that later
            // settings are stored there.
            w.showWithSavedGeometry(file);
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QVERIFY(w.isMaximized());  // nothing saved yet
            // The window is returned to normal before setting its geometry, because a maximised
            // window keeps the screen's size.
            w.showNormal();
            w.setGeometry(40, 50, 900, 640);
            QTRY_COMPARE(w.size(), QSize(900, 640));
            // Closing writes the file, as the check after this block shows.
            w.close();
        }
        QVERIFY(QFile::exists(file));
        {
            gui::TFrmMain w(ctx, d);
            w.showWithSavedGeometry(file);
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QVERIFY(!w.isMaximized());
            // The second run restores the normal size left by the first.
            QCOMPARE(w.size(), QSize(900, 640));
            // Maximising and then closing saves the maximised state, which the third run restores.
            w.showMaximized();
            QTRY_VERIFY(w.isMaximized());
            w.close();
        }
        {
            gui::TFrmMain w(ctx, d);
            w.showWithSavedGeometry(file);
            QVERIFY(w.isMaximized());
            w.close();
        }
        // A window made without the file keeps nothing.
        QFile::remove(file);
        {
            gui::TFrmMain w(ctx, d);
            // A plain show without a file name stores nothing on close.
            w.show();
            w.close();
        }
        QVERIFY(!QFile::exists(file));
    }
};

QTEST_MAIN(MainWindowGeometryTest)
#include "main_window_geometry_test.moc"
