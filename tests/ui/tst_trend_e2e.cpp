// The live trend following several modules of one line, as the overview asks it
// to, against three virtual modules over a pseudo-terminal in real time: its CSV
// record and the one `zrv7716-cli -a LIST watch --csv` writes of the same line
// are the same file but for the times, a missing module an error row in both.

#include "BusOverviewWindow.h"
#include "FormControl.h"
#include "MainMenuBar.h"
#include "TrendWindow.h"
#include "WindowOnSim.h"
#include "frmMain.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

QList<QByteArray> Lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().trimmed().split('\n');
}

// A row without its time, which is all that may differ; the time's own shape checked.
QByteArray WithoutTime(const QByteArray& row)
{
    static const QRegularExpression time(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z,"));
    const QString text = QString::fromUtf8(row);
    const QRegularExpressionMatch m = time.match(text);
    return m.hasMatch() ? text.mid(m.capturedLength()).toUtf8() : "(no time) " + row;
}

} // namespace

class tst_trend_e2e : public QObject
{
    Q_OBJECT

    WindowOnSim on;
    QTemporaryDir dir;

private slots:
    void initTestCase() { QVERIFY2(on.Start({"--stations", "3,7,12", "--fixed-temp", "25.04"}), qPrintable(on.error)); }
    void cleanupTestCase() { on.Stop(); }

    void aTrendOfSeveralModulesRecordsWhatTheCommandLineWrites()
    {
        frmMain* w = on.window.get();
        emit w->MenuBar()->Port()->aboutToShow(); // the overview's entry follows the open port
        BusOverviewWindow* overview = &on.Open<BusOverviewWindow>("busOverviewAction");
        Named<QSpinBox>(*overview, "refreshBox")->setValue(0);
        // The overview's choice, as its button sends it: the trend opens on the three.
        emit overview->FollowInTrend({3, 5, 12});
        TrendWindow* trend = w->findChild<TrendWindow*>();
        QVERIFY(trend && trend->isVisible());
        QCOMPARE(trend->Stations(), (QList<int>{3, 5, 12}));
        QCOMPARE(trend->Schedule().CurrentState(), TrendSchedule::State::Running);

        const QString trendCsv = dir.filePath(QStringLiteral("trend.csv"));
        trend->chooseCsvPath = [&] { return trendCsv; };
        // Rows from the next round on, whole rounds of three.
        int rows = 0;
        connect(&trend->Schedule(), &TrendSchedule::SampleTaken, this, [&](const TrendSample& s) {
            if (rows > 0 || s.station == 12)
                ++rows;
        });
        QVERIFY(QTest::qWaitFor([&] { return rows > 0; }, 10000));
        Named<QPushButton>(*trend, "recordButton")->click();
        QVERIFY(trend->Recording());
        QVERIFY(QTest::qWaitFor([&] { return rows > 6; }, 20000));
        Named<QPushButton>(*trend, "recordButton")->click();
        Named<QPushButton>(*trend, "stopButton")->click();
        trend->close();
        // The stopped round's last request may still be answered: the line is let go once it has been.
        QVERIFY(QTest::qWaitFor([&] { return !w->Cycle().ReplyAwaited(); }, 5000));
        w->oComm()->CloseComm();

        const QString cliCsv = dir.filePath(QStringLiteral("cli.csv"));
        QProcess cli;
        cli.start(QStringLiteral(ZRV_CLI),
                  {"-p", on.sim.linkPath(), "-t", "300", "--retries", "0", "-a", "3,5,12", "watch", "--count", "2",
                   "--interval", "500ms", "--max-missed", "2", "--csv", cliCsv});
        QVERIFY(cli.waitForFinished(20000));
        QVERIFY2(cli.exitCode() == 0, (cli.readAllStandardError() + cli.readAllStandardOutput()).constData());

        const QList<QByteArray> fromTrend = Lines(trendCsv);
        const QList<QByteArray> fromCli = Lines(cliCsv);
        QCOMPARE(fromCli.size(), 7);
        QVERIFY2(fromTrend.size() >= 7, QByteArray::number(fromTrend.size()).constData());
        QCOMPARE(fromTrend.first(), fromCli.first());
        QCOMPARE(fromTrend.first(), QByteArray("time,station,temp1,temp2,error"));
        for (int i = 1; i < fromCli.size(); ++i)
            QCOMPARE(WithoutTime(fromTrend[i]), WithoutTime(fromCli[i]));
        QCOMPARE(WithoutTime(fromCli[2]), QByteArray("5,,,no reply"));
        QVERIFY(on.prompt.messages.isEmpty());
    }
};

QTEST_MAIN(tst_trend_e2e)
#include "tst_trend_e2e.moc"
