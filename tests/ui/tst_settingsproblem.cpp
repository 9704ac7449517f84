// A settings file that cannot be read as settings, in a settings folder of the
// test's own: the main window tells why in its status bar from the start, and
// the port survey, a passing message or a port problem that clears again do not
// take it away before the operator has clicked it; the records window says it
// too. A file that reads is told nothing.
#include "MainStatusBar.h"
#include "ManualClock.h"
#include "RecordingPrompt.h"
#include "RecordsSettings.h"
#include "RecordsWindow.h"
#include "SettingsStore.h"
#include "frmMain.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

class tst_settingsproblem : public QObject
{
    Q_OBJECT

    QTemporaryDir config;
    ManualClock clock;
    RecordingPrompt prompt;

private slots:
    // Before anything opens a QSettings: every store of this test is in its folder.
    void initTestCase() { qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit()); }

    void theWindowTellsItUntilSeen_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("folder");  // the settings file's name is a folder
        QTest::addColumn<QString>("told"); // a part of why; empty: nothing is told
        QTest::newRow("a section without its ]")
            << QByteArray("[Records\nurl=sqlite:///srv/b.sqlite\n") << false << "lacks its";
        QTest::newRow("the url twice") << QByteArray("[Records]\nurl=sqlite:///a.sqlite\nurl=sqlite:///b.sqlite\n")
                                       << false << "given twice";
        QTest::newRow("binary") << QByteArray("\x7f"
                                              "ELF\0\0\1",
                                              7)
                                << false << "not text";
        QTest::newRow("UTF-16") << QByteArray("\xff\xfe[\0R\0]\0", 8) << false << "not text";
        QTest::newRow("a folder") << QByteArray() << true << "not a regular file";
        QTest::newRow("reads") << QByteArray("[Records]\nurl=sqlite:///srv/b.sqlite\n") << false << QString();
    }
    void theWindowTellsItUntilSeen()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, folder);
        QFETCH(QString, told);
        const QString path = OpenSettingsStore()->fileName();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        if (folder) {
            QVERIFY(QDir().mkpath(path));
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(content);
        }
        const auto removeIt = qScopeGuard([&] { folder ? QDir(path).removeRecursively() : QFile::remove(path); });
        const QString why = SettingsFileProblem(path).value_or(QString());
        QCOMPARE(why.contains(told), true);
        QCOMPARE(why.isEmpty(), told.isEmpty());

        frmMain window(clock.MakeSeams(&prompt));
        window.Form_Load(); // the port survey of the start
        MainStatusBar& bar = *window.StatusBar();
        if (told.isEmpty()) {
            QVERIFY2(!bar.Notice().contains(MainStatusBar::SettingsProblemText(QString())), qPrintable(bar.Notice()));
            return;
        }
        QVERIFY2(bar.Notice().contains(why), qPrintable(bar.Notice()));
        window.Ports().RefreshPortList(); // surveys again
        QVERIFY2(bar.Notice().contains(why), qPrintable(bar.Notice()));
        bar.SetPassing(QStringLiteral("saved"));
        QVERIFY(bar.Notice().contains(why));
        // Why the port does not work goes first; once mended, the settings are told again.
        bar.SetPortProblem(QStringLiteral("COM3 is busy"));
        QCOMPARE(bar.Notice(), QStringLiteral("COM3 is busy"));
        bar.SetPortProblem(QString());
        QVERIFY(bar.Notice().contains(why));

        // The records window says it with its listing.
        window.Tools().ShowRecords();
        window.Tools().Records().Settle();
        auto* records = window.findChild<RecordsWindow*>();
        QVERIFY(records);
        QVERIFY2(records->statusLabel->text().contains(why), qPrintable(records->statusLabel->text()));

        // Seen: a click on it, and the other notices show again.
        auto* notice = bar.findChild<QLabel*>(QStringLiteral("statusNotice"));
        QVERIFY(notice);
        QTest::mouseClick(notice, Qt::LeftButton);
        QVERIFY2(!bar.Notice().contains(why), qPrintable(bar.Notice()));
        window.Ports().RefreshPortList();
        QVERIFY(!bar.Notice().contains(why));
    }
};

QTEST_MAIN(tst_settingsproblem)
#include "tst_settingsproblem.moc"
