// The temperature log's rows: the columns and texts, appending to an existing
// log, ending a cut last line, and a disk that refuses a row leaving no half line.
#include "TemperatureRow.h"

#include <QTemporaryDir>
#include <QTest>

// Compares the text of header and row with full expected strings, then works on real files: a log
// is written, a TemperatureRowWriter opens it with a set of columns, and the test looks at the
// file's bytes or at the answer of Open. QTest runs a slot once per row of its _data partner.
// Files live in a QTemporaryDir, so they go away when the slot ends.
class TestTemperatureRow : public QObject
{
    Q_OBJECT
private slots:
    void rowText_data()
    {
        // The columns are filled by position: a row streams its values with << in the order of
        // these calls, so a new column needs a value at the same place in the rows below.
        QTest::addColumn<bool>("resistances");
        QTest::addColumn<bool>("module");
        QTest::addColumn<bool>("station"); // a log of several modules
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("row");
        QTest::newRow("temperatures") << false << false << false << QString() << "time,temp1,temp2,error"
                                      << "2026-12-31T10:00:01.250Z,25.1,-0.05,\n";
        QTest::newRow("everything") << true << true << false << QString()
                                    << "time,temp1,temp2,res1,res2,module-temp,error"
                                    << "2026-12-31T10:00:01.250Z,25.1,-0.05,10000,9990,30,\n";
        // An error text that holds the separator is put in double quotes, so the row still has as
        // many fields as the header.
        QTest::newRow("error with comma") << false << false << false << "no reply, 2 tries"
                                          << "time,temp1,temp2,error"
                                          << "2026-12-31T10:00:01.250Z,25.1,-0.05,\"no reply, 2 tries\"\n";
        QTest::newRow("station") << false << false << true << QString() << "time,station,temp1,temp2,error"
                                 << "2026-12-31T10:00:01.250Z,12,25.1,-0.05,\n";
        QTest::newRow("station and everything") << true << true << true << "no reply"
                                                << "time,station,temp1,temp2,res1,res2,module-temp,error"
                                                << "2026-12-31T10:00:01.250Z,12,25.1,-0.05,10000,9990,30,no reply\n";
    }
    void rowText()
    {
        QFETCH(bool, resistances);
        QFETCH(bool, module);
        QFETCH(bool, station);
        QFETCH(QString, error);
        QFETCH(QString, header);
        QFETCH(QString, row);
        // The sample below is filled in completely, station 12 included. Columns that are switched
        // off must therefore be left out because of these flags, not because their value is
        // missing.
        const TemperatureColumns columns{resistances, module, station};
        TemperatureSample s{QDateTime(QDate(2026, 12, 31), QTime(10, 0, 1, 250), Qt::UTC),
                            "25.1",
                            "-0.05",
                            "10000",
                            "9990",
                            "30",
                            error,
                            12};
        QCOMPARE(TemperatureHeader(columns).join(u','), header);
        QCOMPARE(TemperatureRowText(s, columns), row);
    }

    void appendsToALogAndEndsACutLine()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.csv"));
        {
            // The inner scope closes the file, which flushes the header and the half row to disk
            // before the writer opens it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("time,ch1,ch2,error\n2026-12-31T10:00:00.000Z,25.1,2");
        }
        TemperatureRowWriter w;
        QVERIFY2(w.Open(path, {}), qPrintable(w.ErrorString()));
        // The cut row gets just its newline and keeps its short last value "2"; the new row starts
        // on a line of its own.
        QVERIFY(w.Append({QDateTime(QDate(2026, 12, 31), QTime(10, 0, 1), Qt::UTC), "25.2", "25.3", {}, {}, {}, {}}));
        // The writer is still open here, so the row must have reached the file by the time Append
        // returns.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("time,ch1,ch2,error\n2026-12-31T10:00:00.000Z,25.1,2\n"
                                         "2026-12-31T10:00:01.000Z,25.2,25.3,\n"));
    }

    // A log begun under the columns' earlier names (ch1, ch2, module_temp) goes on
    // under them; one of today's names too. Other columns are still refused.
    void logsUnderEarlierNamesGoOn_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<bool>("resistances");
        QTest::addColumn<bool>("module");
        QTest::addColumn<bool>("station");
        QTest::addColumn<bool>("taken");
        QTest::newRow("earlier names") << QByteArray("time,ch1,ch2,module_temp,error") << false << true << false
                                       << true;
        QTest::newRow("earlier, several modules")
            << QByteArray("time,station,ch1,ch2,res1,res2,error") << true << false << true << true;
        QTest::newRow("today's names") << QByteArray("time,temp1,temp2,module-temp,error") << false << true << false
                                       << true;
        // A header has to match one set of names as a whole: temp1 beside module_temp belongs to
        // neither, so it is refused although the columns are the right ones.
        QTest::newRow("mixed names") << QByteArray("time,temp1,temp2,module_temp,error") << false << true << false
                                     << false;
        QTest::newRow("earlier, other columns") << QByteArray("time,ch1,ch2,error") << false << true << false << false;
    }
    void logsUnderEarlierNamesGoOn()
    {
        QFETCH(QByteArray, header);
        QFETCH(bool, resistances);
        QFETCH(bool, module);
        QFETCH(bool, station);
        QFETCH(bool, taken);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.csv"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(header + '\n');
        }
        TemperatureRowWriter w;
        QCOMPARE(w.Open(path, {resistances, module, station}), taken);
    }

    void refusesALogOfOtherColumns()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.csv"));
        TemperatureRowWriter first;
        // The first writer stays open and appends nothing, so the second one can refuse only on
        // the header that Open itself wrote.
        QVERIFY(first.Open(path, {}));
        TemperatureRowWriter second;
        QVERIFY(!second.Open(path, {true, false}));
        QVERIFY(second.ErrorString().contains(QStringLiteral("other columns")));
        // Rows of several modules do not go on in a log of one.
        TemperatureRowWriter several;
        QVERIFY(!several.Open(path, {false, false, true}));
        QVERIFY(several.ErrorString().contains(QStringLiteral("other columns")));
    }

    void aFullDiskLeavesNoHalfLine()
    {
        // On Linux /dev/full can be opened, but a write to it fails as on a full disk. Open must
        // therefore write the header through to the device to notice, and its error text must name
        // the path.
        if (!QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full here");
        TemperatureRowWriter w;
        QVERIFY(!w.Open(QStringLiteral("/dev/full"), {}));
        QVERIFY(w.ErrorString().contains(QStringLiteral("/dev/full")));
    }
};

// Needs no GUI, so it runs without a display. The .moc is included below because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestTemperatureRow)
#include "tst_temperaturerow.moc"
