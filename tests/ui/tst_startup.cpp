// What the window program answers before it shows anything: help, version and a
// bad option, without a display; and where its file dialogs start.
#include "DialogFileChoice.h"
#include "Startup.h"

#include <QProcess>
#include <QTest>

class tst_startup : public QObject
{
    Q_OBJECT
private slots:
    void earlyAnswers_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("begins");
        QTest::newRow("nothing asked") << QStringList{} << false << 0 << QString();
        QTest::newRow("a language") << QStringList{"--lang", "en"} << false << 0 << QString();
        QTest::newRow("help") << QStringList{"--help"} << true << 0 << "Usage: zrv7716";
        QTest::newRow("-h") << QStringList{"-h"} << true << 0 << "Usage: zrv7716";
        QTest::newRow("version") << QStringList{"--version"} << true << 0 << "zrv7716 ";
        QTest::newRow("-v after a language") << QStringList{"--lang", "zh", "-v"} << true << 0 << "zrv7716 ";
        QTest::newRow("a language called --help is no help")
            << QStringList{"--lang", "--help"} << true << 2 << "zrv7716: --lang takes";
        QTest::newRow("a bad language") << QStringList{"--lang", "fr"} << true << 2 << "zrv7716: --lang takes";
    }
    void earlyAnswers()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, answered);
        QFETCH(int, exitCode);
        QFETCH(QString, begins);
        const std::optional<EarlyAnswer> answer = EarlyAnswerTo(QStringList{"zrv7716"} + arguments);
        QCOMPARE(answer.has_value(), answered);
        if (answer) {
            QCOMPARE(answer->exitCode, exitCode);
            QVERIFY2(answer->text.startsWith(begins), qPrintable(answer->text));
            QVERIFY(answer->text.endsWith(u'\n'));
        }
    }

    void helpAndVersionNeedNoDisplay_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("begins");
        QTest::newRow("help") << "--help"
                              << "Usage: zrv7716";
        QTest::newRow("version") << "--version"
                                 << "zrv7716 ";
    }
    void helpAndVersionNeedNoDisplay()
    {
        QFETCH(QString, option);
        QFETCH(QString, begins);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(ZRV_WINDOW), {option});
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(QString::fromUtf8(program.readAllStandardOutput()).startsWith(begins));
    }

    void fileDialogsStartInTheLastFolderElseTheDocuments_data()
    {
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("starts");
        const QString docs = QStringLiteral("/home/t/Documents");
        QTest::newRow("first save") << "log.txt" << QString() << docs + "/log.txt";
        QTest::newRow("after a save elsewhere") << "log.txt"
                                                << "/data/run"
                                                << "/data/run/log.txt";
        QTest::newRow("an open, first") << QString() << QString() << docs;
        QTest::newRow("an open, later") << QString() << "/data/run"
                                        << "/data/run";
        QTest::newRow("a whole path stays") << "/tmp/x.csv"
                                            << "/data/run"
                                            << "/tmp/x.csv";
    }
    void fileDialogsStartInTheLastFolderElseTheDocuments()
    {
        QFETCH(QString, suggested);
        QFETCH(QString, last);
        QFETCH(QString, starts);
        QCOMPARE(DialogFileChoice::StartPath(suggested, last, QStringLiteral("/home/t/Documents")), starts);
    }

    void aChosenFileSetsTheNextStart()
    {
        DialogFileChoice::Chose(QStringLiteral("/data/run/trend.csv"));
        QCOMPARE(DialogFileChoice::LastFolder(), QStringLiteral("/data/run"));
    }
};

QTEST_GUILESS_MAIN(tst_startup)
#include "tst_startup.moc"
