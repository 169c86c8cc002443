// Qt's own buttons and dialogs follow the program's language.
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "gui/shell/QtTranslations.h"
#include "shell/texts.h"

class QtTranslationsTest : public QObject {
    Q_OBJECT

    static QString yesText() {
        // Reads the Yes button's label and strips the '&' mnemonic marker, so a label such as
        // "&Oui" compares as "Oui".
        QMessageBox box(QMessageBox::Question, "t", "q", QMessageBox::Yes | QMessageBox::No);
        return box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&'));
    }

private slots:
    void buttonsFollowTheLanguage() {
        // The default locale is set to C first, so the decimal point check at the end shows that
        // applying translations leaves the number format alone.
        QLocale::setDefault(QLocale::c());
        gui::applyQtTranslations(shell::Dutch);
        QCOMPARE(yesText(), QStringLiteral("Ja"));
        gui::applyQtTranslations(shell::French);
        QCOMPARE(yesText(), QStringLiteral("Oui"));
        // Switching back to Dutch after French checks that each call replaces the previous
        // translation rather than keeping the first one loaded.
        gui::applyQtTranslations(shell::Dutch);
        QCOMPARE(yesText(), QStringLiteral("Ja"));
        // The number format of the run is not touched.
        QCOMPARE(QLocale().decimalPoint(), QStringLiteral("."));
    }
};

QTEST_MAIN(QtTranslationsTest)
#include "qt_translations_test.moc"
