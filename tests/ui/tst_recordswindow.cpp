// The records window over a small SQLite file, headless, on a fake clock and a
// played request line: the filters list what they should, newest first, and
// sort by each column's value; a bad ID or a database that cannot be opened is
// said in the window (never a password) and nothing else happens; the module's
// ID is read through the line, and a line that cannot send says why.
#include "FakeRequestLine.h"
#include "HeldRecordStore.h"
#include "LanguageSwitcher.h"
#include "ManualClock.h"
#include "RecordingPrompt.h"
#include "RecordsWindow.h"
#include "SqlStoreLoader.h"
#include "WindowRecords.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QDateTime kStart(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC);

ProductionRecord Made(int minute, qint64 id, const char* tool, const char* job, bool passed, const char* reason = "")
{
    ProductionRecord r = NewRecord(QString::fromLatin1(job), QString::fromLatin1(tool));
    r.timeUtc = kStart.addSecs(60 * minute);
    r.moduleId = id;
    r.station = int(id % 100);
    r.line = QStringLiteral("9600 8N1");
    r.host = QStringLiteral("bench-%1").arg(minute % 2 ? 1 : 2);
    r.operatorName = QStringLiteral("lin");
    r.values = {{QStringLiteral("offset1"), QStringLiteral("0.00"), QStringLiteral("0.50")},
                {QStringLiteral("b1"), QStringLiteral("3950"), QStringLiteral("3950")}};
    r.passed = passed;
    r.reason = QString::fromUtf8(reason);
    return r;
}

// The records of the file, by minute: modules 14975 and 14976, two tools, a FAIL.
QList<ProductionRecord> Seeded()
{
    return {Made(0, 14975, "zrv7716-cli 1.0", "provision", true),
            Made(1, 14976, "zrv7716-cli 1.0", "provision", false, "读回不同: station"),
            Made(2, 14975, "zrv7716 1.0", "restore", true), Made(3, 14976, "zrv7716 1.0", "calibrate", true)};
}

WindowRecords::Places At(const QString& url, const QString& queue)
{
    return {[url](QString& why) { return ParseRecordsUrl(url, why); }, queue, LoadSqlRecordStore};
}

struct Fixture
{
    // Over the given places (a database the test holds).
    explicit Fixture(const WindowRecords::Places& places)
        : records(places),
          window({&line, clock.MakeSeams(&prompt), [this] { return station; }, [] { return false; }}, records)
    {}
    explicit Fixture(const QString& url = {})
        : records(At(url.isEmpty() ? QStringLiteral("sqlite://") + dir.filePath(QStringLiteral("r.sqlite")) : url,
                     dir.filePath(QStringLiteral("queue.jsonl")))),
          window({&line, clock.MakeSeams(&prompt), [this] { return station; }, [] { return false; }}, records)
    {
        if (url.isEmpty())
            for (const ProductionRecord& r : Seeded())
                records.Keep(r);
    }
    // Lists, and lets the listing (read off the window's thread) come back.
    void Refresh()
    {
        window.Refresh();
        records.Settle();
    }
    // The module IDs of the table's rows as shown, top to bottom.
    QList<qint64> ShownIds() const
    {
        QList<qint64> ids;
        const QAbstractItemModel* m = window.table->model();
        for (int row = 0; row < m->rowCount(); ++row)
            ids << m->index(row, RecordsTableModel::ModuleId).data().toLongLong();
        return ids;
    }
    QList<int> ShownMinutes() const
    {
        QList<int> minutes;
        const QAbstractItemModel* m = window.table->model();
        for (int row = 0; row < m->rowCount(); ++row)
            minutes << int(kStart.secsTo(QDateTime::fromString(
                               m->index(row, RecordsTableModel::Time).data().toString() + QStringLiteral("Z"),
                               QStringLiteral("yyyy-MM-dd HH:mm:sst"))) /
                           60);
        return minutes;
    }

    QTemporaryDir dir;
    ManualClock clock;
    RecordingPrompt prompt;
    FakeRequestLine line{clock.NewTimer()};
    QString station = QStringLiteral("1");
    WindowRecords records;
    RecordsWindow window;
};

} // namespace

class RecordsWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QVERIFY(ApplicationLanguage().Switch(Language::Chinese)); }

    void filtersListNewestFirst_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("minutes"); // the records listed, by minute, top to bottom

        // clang-format off
        QTest::newRow("all") << "" << "" << 0 << "" << QList<int>{3, 2, 1, 0};
        QTest::newRow("one module") << "14975" << "" << 0 << "" << QList<int>{2, 0};
        QTest::newRow("id with spaces") << " 14976 " << "" << 0 << "" << QList<int>{3, 1};
        QTest::newRow("unknown module") << "1" << "" << 0 << "" << QList<int>{};
        QTest::newRow("command line only") << "" << "CLI" << 0 << "" << QList<int>{1, 0};
        QTest::newRow("window only") << "" << "zrv7716 1" << 0 << "" << QList<int>{3, 2};
        QTest::newRow("pass") << "" << "" << 1 << "" << QList<int>{3, 2, 0};
        QTest::newRow("fail") << "" << "" << 2 << "" << QList<int>{1};
        QTest::newRow("reason text") << "" << "" << 0 << "读回" << QList<int>{1};
        QTest::newRow("host text, any case") << "" << "" << 0 << "BENCH-1" << QList<int>{3, 1};
        QTest::newRow("job text") << "" << "" << 0 << "calibrate" << QList<int>{3};
        QTest::newRow("value text") << "" << "" << 0 << "offset1" << QList<int>{3, 2, 1, 0};
        QTest::newRow("percent is itself") << "" << "" << 0 << "%" << QList<int>{};
        QTest::newRow("underscore is itself") << "" << "" << 0 << "_" << QList<int>{};
        QTest::newRow("all together") << "14976" << "cli" << 2 << "station" << QList<int>{1};
        // clang-format on
    }
    void filtersListNewestFirst()
    {
        QFETCH(QString, id);
        QFETCH(QString, tool);
        QFETCH(int, result);
        QFETCH(QString, text);
        QFETCH(QList<int>, minutes);
        Fixture f;
        f.window.idEdit->setText(id);
        f.window.toolEdit->setText(tool);
        f.window.resultBox->setCurrentIndex(result);
        f.window.textEdit->setText(text);
        f.window.refreshButton->click();
        f.records.Settle();
        QCOMPARE(f.ShownMinutes(), minutes);
        QVERIFY(f.window.statusLabel->text().contains(QString::number(minutes.size())));
        QVERIFY(f.window.statusLabel->text().contains(f.dir.filePath(QStringLiteral("r.sqlite"))));
    }

    void sortsByEachColumnsValue()
    {
        Fixture f;
        f.Refresh();
        f.window.table->sortByColumn(RecordsTableModel::ModuleId, Qt::AscendingOrder);
        QCOMPARE(f.ShownIds(), (QList<qint64>{14975, 14975, 14976, 14976}));
        f.window.table->sortByColumn(RecordsTableModel::Time, Qt::AscendingOrder);
        QCOMPARE(f.ShownMinutes(), (QList<int>{0, 1, 2, 3}));
        f.window.table->sortByColumn(RecordsTableModel::Result, Qt::AscendingOrder);
        QCOMPARE(f.window.table->model()->index(0, RecordsTableModel::Result).data().toString(), u"FAIL");
        // The changed values only: b1 kept its value.
        QCOMPARE(f.window.table->model()->index(0, RecordsTableModel::Values).data().toString(),
                 QStringLiteral("offset1 0.00→0.50"));
    }

    void badIdSaysSoAndListsNothing_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("letters") << "abc";
        QTest::newRow("negative") << "-5";
        QTest::newRow("plus sign") << "+5";
        QTest::newRow("decimal") << "1.5";
        QTest::newRow("too large") << "99999999999999999999";
    }
    void badIdSaysSoAndListsNothing()
    {
        QFETCH(QString, id);
        Fixture f;
        f.Refresh();
        QCOMPARE(f.window.Model()->rowCount(), 4);
        f.window.idEdit->setText(id);
        f.window.refreshButton->click();
        f.records.Settle();
        QVERIFY2(f.window.statusLabel->text().contains(u"模块 ID 须是整数"), qPrintable(f.window.statusLabel->text()));
        QCOMPARE(f.window.Model()->rowCount(), 4); // what was listed stays
        QVERIFY(f.prompt.messages.isEmpty());
    }

    void unopenableDatabaseSaysWhy_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no server") << "postgresql://bench:hunter2@127.0.0.1:1/records"
                                   << "postgresql://bench@127.0.0.1:1/records";
        QTest::newRow("folder cannot be made") << "sqlite:///proc/zrv7716-no/r.sqlite"
                                               << "/proc/zrv7716-no/r.sqlite";
        QTest::newRow("bad url") << "mysql://root:hunter2@db/r"
                                 << "";
    }
    void unopenableDatabaseSaysWhy()
    {
        QFETCH(QString, url);
        QFETCH(QString, shown);
        Fixture f(url);
        f.Refresh();
        const QString text = f.window.statusLabel->text();
        QVERIFY2(text.contains(u"无法打开记录数据库"), qPrintable(text));
        QVERIFY2(text.contains(shown), qPrintable(text));
        QVERIFY(!text.contains(u"hunter2"));
        QCOMPARE(f.window.Model()->rowCount(), 0);
        QVERIFY(f.prompt.messages.isEmpty());
    }

    void readsTheModulesIdThroughTheLine()
    {
        Fixture f;
        f.station = QStringLiteral("3");
        f.window.readIdButton->click();
        QCOMPARE(f.line.sent.size(), 1);
        QCOMPARE(f.line.sent[0].request, HexBody("03 03 00 21 00 01"));
        QVERIFY(!f.window.readIdButton->isEnabled());
        f.line.Reply("0303023A7F"); // 14975
        QVERIFY(f.clock.AdvanceUntil([&] { return f.window.readIdButton->isEnabled(); }, 100));
        QCOMPARE(f.window.idEdit->text(), QStringLiteral("14975"));
        f.records.Settle();
        QCOMPARE(f.ShownMinutes(), (QList<int>{2, 0}));
    }

    void idReadThatFailsSaysWhy_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("reply"); // empty: no reply within the line's wait
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("says");

        // clang-format off
        QTest::newRow("port closed") << false << "1" << "" << false << "串口未打开";
        QTest::newRow("bad station") << true << "abc" << "" << false << "不是有效的站地址";
        QTest::newRow("no reply") << true << "1" << "" << true << "没有回答";
        QTest::newRow("exception") << true << "1" << "018302" << true << "不是一个 ID";
        QTest::newRow("two registers") << true << "1" << "010304000100" "02" << true << "不是一个 ID";
        QTest::newRow("another station's reply") << true << "1" << "0203023A7F" << true << "不是一个 ID";
        // clang-format on
    }
    void idReadThatFailsSaysWhy()
    {
        QFETCH(bool, open);
        QFETCH(QString, station);
        QFETCH(QString, reply);
        QFETCH(bool, sent);
        QFETCH(QString, says);
        Fixture f;
        f.line.open = open;
        f.station = station;
        f.window.idEdit->setText(QStringLiteral("14976"));
        f.window.readIdButton->click();
        QCOMPARE(f.line.sent.size(), sent ? 1 : 0);
        if (sent && !reply.isEmpty())
            f.line.Reply(reply.toLatin1().constData());
        QVERIFY(f.clock.AdvanceUntil([&] { return f.window.readIdButton->isEnabled(); },
                                     FakeRequestLine::kReplyWaitMs + 100));
        QVERIFY2(f.window.statusLabel->text().contains(says), qPrintable(f.window.statusLabel->text()));
        QCOMPARE(f.window.idEdit->text(), QStringLiteral("14976")); // the typed ID stays
        QVERIFY(f.prompt.messages.isEmpty());
    }

    // A database that does not answer holds only the listing: the window says
    // it is reading, reads the module's ID through the line meanwhile, and shows
    // the listing (with the record kept before it) when the database answers;
    // of two listings asked for, the latest is shown.
    void slowDatabaseHoldsOnlyTheListing()
    {
        auto gate = std::make_shared<RecordGate>();
        QTemporaryDir queueDir;
        Fixture f(HeldPlaces(gate, queueDir.filePath(QStringLiteral("queue.jsonl"))));
        ProductionRecord kept = Made(3, 14975, "zrv7716 1.0", "calibrate", true);
        f.records.KeepLater(kept, &f.window, nullptr);
        gate->entered.acquire(); // the record is being stored
        f.window.Refresh();
        QVERIFY2(f.window.statusLabel->text().contains(u"正在读取记录"), qPrintable(f.window.statusLabel->text()));

        f.station = QStringLiteral("3");
        f.window.readIdButton->click();
        QCOMPARE(f.line.sent.size(), 1);
        f.line.Reply("0303023A7F"); // 14975
        QVERIFY(f.clock.AdvanceUntil([&] { return f.window.readIdButton->isEnabled(); }, 100));
        QCOMPARE(f.window.idEdit->text(), QStringLiteral("14975"));
        QCOMPARE(f.window.Model()->rowCount(), 0);

        gate->answer.release();
        f.records.Settle();
        QCOMPARE(f.ShownMinutes(), (QList<int>{3}));
        QVERIFY2(f.window.statusLabel->text().contains(u"1 条记录"), qPrintable(f.window.statusLabel->text()));
    }

    void followsTheLanguage()
    {
        Fixture f;
        f.Refresh();
        QVERIFY(ApplicationLanguage().Switch(Language::English));
        QCoreApplication::processEvents();
        QCOMPARE(f.window.windowTitle(), QStringLiteral("Records"));
        QCOMPARE(f.window.table->model()->headerData(RecordsTableModel::ModuleId, Qt::Horizontal).toString(),
                 QStringLiteral("Module ID"));
        QCOMPARE(f.window.refreshButton->text(), QStringLiteral("Refresh"));
        QVERIFY2(f.window.statusLabel->text().startsWith(u"All modules: 4 records"),
                 qPrintable(f.window.statusLabel->text()));
    }
};

QTEST_MAIN(RecordsWindowTest)
#include "tst_recordswindow.moc"
