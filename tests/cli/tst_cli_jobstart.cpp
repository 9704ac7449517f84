// How the jobs that leave records (write, restore, calibrate, check, provision)
// start, as the program runs them: their own words are refused first, then a
// records target that cannot be used, told in one sentence, and only then is
// the port looked at; a port that will not open ends the job with its own
// sentence. No module is needed: the port named does not exist.
#include "CliRun.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

class tst_cli_jobstart : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString setupFile;

    // A folder of the run's own for settings and data, so that nothing the
    // machine keeps names the records.
    CliRun Run(const QStringList& args) const
    {
        CliRunOptions options;
        options.timeoutMs = 10000;
        options.environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        options.environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        return RunCliProgram(QStringLiteral(ZRV_CLI), QStringList{"-p", dir.filePath(QStringLiteral("no-port"))} + args,
                             options);
    }

    // FILE in a row stands for a parameter file the module could take.
    QStringList WithFile(QStringList args) const
    {
        args.replaceInStrings(QStringLiteral("FILE"), setupFile);
        return args;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        setupFile = dir.filePath(QStringLiteral("setup.json"));
        QFile f(setupFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"({"format": "zrv7716-parameters", "version": 1, "station": 7, "baud-code": 11,
            "stop-code": 0, "parity-code": 1, "offset1": -1.25, "offset2": 0.5, "b1": 3800, "b2": 4100})");
    }

    void startUp_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said"); // the one line on stderr, after "zrv7716-cli: "
        const QStringList badRecords{"--records", "sqlite:///nonexistent/dir/x.sqlite"};
        const QString refused = QStringLiteral("--records: the folder /nonexistent/dir does not exist.");
        const QString refusedNothingWritten = refused + QStringLiteral(" Nothing was written.");
        const QString noPort =
            QStringLiteral("Cannot open %1: the device does not exist").arg(dir.filePath(QStringLiteral("no-port")));

        // The records before the port: a job that would write says nothing was written.
        QTest::newRow("write, records") << QStringList{"write", "offset1=1"} + badRecords << 2 << refusedNothingWritten;
        QTest::newRow("restore, records") << QStringList{"restore", "FILE"} + badRecords << 2 << refusedNothingWritten;
        QTest::newRow("calibrate, records")
            << QStringList{"calibrate", "--channel", "1", "--at", "0"} + badRecords << 2 << refused;
        QTest::newRow("check, records") << QStringList{"check", "--reference", "25", "--tolerance", "1"} + badRecords
                                        << 2 << refused;
        // Provision would wait for a module on a port that opens: it never gets there.
        QTest::newRow("provision, records")
            << QStringList{"provision", "--from-station", "5", "--count", "1"} + badRecords << 2 << refused;

        // The command's own words before the records.
        QTest::newRow("write, words") << QStringList{"write", "nosuch=1"} + badRecords << 2
                                      << QStringLiteral("write nosuch=1: there is no value \"nosuch\"");
        QTest::newRow("check, words") << QStringList{"check", "--reference", "25"} + badRecords << 2
                                      << QStringLiteral("The check needs --tolerance D");
        QTest::newRow("calibrate, words") << QStringList{"calibrate", "--at", "0"} + badRecords << 2
                                          << QStringLiteral("calibrate needs --channel 1 or --channel 2.");
        const QString missing = dir.filePath(QStringLiteral("missing.json"));
        QTest::newRow("restore, file") << QStringList{"restore", missing} + badRecords << 2 << missing + u':';

        // Records that can be kept (none), then the port.
        QTest::newRow("write, port") << QStringList{"write", "offset1=1", "--no-records"} << 1 << noPort;
        QTest::newRow("restore, port") << QStringList{"restore", "FILE", "--no-records"} << 1 << noPort;
        QTest::newRow("calibrate, port") << QStringList{"calibrate", "--channel", "1", "--at", "0", "--no-records"} << 1
                                         << noPort;
        QTest::newRow("check, port") << QStringList{"check", "--reference", "25", "--tolerance", "1", "--no-records"}
                                     << 1 << noPort;
    }
    void startUp()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        const CliRun r = Run(WithFile(args));
        const QString expected = QStringLiteral("zrv7716-cli: ") + said;
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.startsWith(expected) && r.err.count(u'\n') == 1, qPrintable(r.err));
        QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
    }
};

QTEST_GUILESS_MAIN(tst_cli_jobstart)
#include "tst_cli_jobstart.moc"
