// The parameter files window against the virtual module's request handling, in
// memory and on the fake clock: saving writes the command line's file from what
// the module holds, through the main window's requests; loading checks the whole
// file first (a bad one sends nothing at all), shows the differences, and on
// "写入模块" writes them in the safe order, follows the module to its new station
// and line settings, and reads everything back.

#include "AloneOnLine.h"
#include "FileChoice.h"
#include "Global.h"
#include "HeldRecordStore.h"
#include "LanguageSwitcher.h"
#include "ManualClock.h"
#include "MemorySerialBackend.h"
#include "ModbusSlave.h"
#include "Module1.h"
#include "ParameterFilesWindow.h"
#include "PreparedFileChoice.h"
#include "Prompt.h"
#include "RecordingPrompt.h"
#include "SqlStoreLoader.h"
#include "WindowRecords.h"
#include "frmMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The library mode the module's own line settings stand for: parity OR 8 data bits OR stop bits.
int LineMode(const LineSettings& line)
{
    const int parity = line.parity == Parity::Odd ? 8 : line.parity == Parity::Even ? 24 : 0;
    const int stop = line.stopBits == StopBits::Two ? 4 : line.stopBits == StopBits::OneAndHalf ? -1000 : 0;
    return parity | 3 | stop;
}

struct Fixture
{
    Fixture()
    {
        MemorySerialBackend::Port& port = serial->AddPort(1);
        port.onWrite = [this](MemorySerialBackend::Port& p, const QByteArray& frame) {
            frames << frame;
            // The module hears only a line at its own settings.
            if (Global::BaudRateOfCode(p.baudCode) != int32_t(module.line.baud) || p.mode != LineMode(module.line))
                return;
            const SlaveOutcome outcome = HandleRequest(module, frame, LiveReadings{});
            if (outcome.reply && answers)
                p.Feed(*outcome.reply);
            module = outcome.next;
        };
        PComm::UseBackend(serial);
        window.Form_Load();
        window.Slaveaddr->setText(QStringLiteral("1"));
        window.Combt->setCurrentIndex(window.Combt->findText(QStringLiteral("9600")));
        window.cmdOpenPort_Click();
        files = new PreparedFileChoice;
        tool = std::make_unique<ParameterFilesWindow>(window.Tools().Sources(), files, &window);
    }
    ~Fixture()
    {
        tool.reset();
        delete files;
        PComm::UseBackend(nullptr);
    }

    QString File(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    void WriteFile(const char* name, const QByteArray& bytes) const
    {
        QFile f(File(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    bool Settle(int limitMs = 30000)
    {
        return clock.AdvanceUntil([this] { return !tool->cancelButton->isEnabled(); }, limitMs);
    }
    // The function code and register of every frame sent, as "06 01F4".
    QStringList Sent() const
    {
        QStringList out;
        for (const QByteArray& f : frames)
            out << QStringLiteral("%1 %2 %3")
                       .arg(uint8_t(f[0]), 2, 16, QLatin1Char('0'))
                       .arg(uint8_t(f[1]), 2, 16, QLatin1Char('0'))
                       .arg(QString::fromLatin1(f.mid(2, 2).toHex().toUpper()));
        return out;
    }
    QString Cell(int row, int column) const { return tool->table->item(row, column)->text(); }
    bool Bold(int row) const { return tool->table->item(row, 0)->font().bold(); }

    QTemporaryDir dir;
    ModuleState module;
    bool answers = true;
    QList<QByteArray> frames;
    std::shared_ptr<MemorySerialBackend> serial = std::make_shared<MemorySerialBackend>();
    ManualClock clock;
    RecordingPrompt prompt;
    frmMain window{clock.MakeSeams(&prompt)};
    PreparedFileChoice* files = nullptr;
    std::unique_ptr<ParameterFilesWindow> tool;
};

const QStringList kSetupReads = {"01 03 0001", "01 03 0003", "01 03 0008", "01 03 0009",
                                 "01 03 0021", "00 03 01F4", "00 03 0258"};

QByteArray FileText(const QString& body)
{
    return QStringLiteral("{\"format\": \"zrv7716-parameters\", \"version\": 1, %1}").arg(body).toUtf8();
}

const QString kGoodKeys = QStringLiteral("\"station\": 1, \"baud-code\": 5, \"stop-code\": 0, \"parity-code\": 0, "
                                         "\"offset1\": 0, \"offset2\": 0, \"b1\": 3950, \"b2\": 3950");

} // namespace

class ParameterFilesTest : public QObject
{
    Q_OBJECT
private slots:
    void saveWritesWhatTheModuleHolds();
    void saveCancelledSendsNothing();
    void loadShowsChangesThenWritesInSafeOrderAndReadsBack();
    void keepStationLeavesItAlone();
    void sameSetupNeedsNoWrite();
    void badFileSendsNothing_data();
    void badFileSendsNothing();
    void buttonPressedMeanwhileDoesNotMixUpReplies();
    void silentModuleStopsTheTransfer();
    void lineThePcCannotRunIsReported();
    void closedPortSendsNothing();
    void windowInEnglish();
    void badFileIsSaidInTheWindowsLanguage_data();
    void badFileIsSaidInTheWindowsLanguage();
    void writeLeavesARecord_data();
    void writeLeavesARecord();
    void writeDoesNotWaitForItsRecord();
    void writeToStationZeroAsksFirst_data();
    void writeToStationZeroAsksFirst();
};

void ParameterFilesTest::saveWritesWhatTheModuleHolds()
{
    Fixture f;
    f.module.offsetHundredths = {25, -150};
    f.module.bValue = {3950, uint16_t(-100)};
    f.module.hardwareId = 0x1234;
    f.files->answers = {f.File("saved.json")};
    f.tool->StartSave();
    QVERIFY(f.Settle());
    QCOMPARE(f.tool->CurrentStage(), ParameterFilesWindow::Stage::Done);
    QVERIFY2(f.prompt.messages.isEmpty(), qPrintable(f.prompt.messages.value(0).text));

    // The requests are the buttons' own, and the log shows each of them.
    QCOMPARE(f.Sent(), kSetupReads);
    QCOMPARE(f.window.MonitorText().count(QStringLiteral("发送: ")), kSetupReads.size());
    QCOMPARE(f.window.MonitorText().count(QStringLiteral("接收: ")), kSetupReads.size());
    // The parameter frames show what was read.
    QCOMPARE(f.window.just1->text(), QStringLiteral("0.25"));
    QCOMPARE(f.window.random_ID->text(), QStringLiteral("4660"));

    const ParameterRead read = ReadParameterFile(f.File("saved.json"));
    QVERIFY(std::holds_alternative<ModuleSetup>(read));
    const ModuleSetup saved = std::get<ModuleSetup>(read);
    QCOMPARE(saved.station, 1);
    QCOMPARE(saved.baudCode, 5);
    QCOMPARE(saved.offset1, 25);
    QCOMPARE(saved.offset2, -150);
    QCOMPARE(saved.b2, -100);
    QCOMPARE(saved.id, std::optional<int>(0x1234));
    QVERIFY(saved.tool.startsWith(QStringLiteral("zrv7716 ")));
    QCOMPARE(f.Cell(4, 1), QStringLiteral("0.25"));
}

void ParameterFilesTest::saveCancelledSendsNothing()
{
    Fixture f;
    f.files->answers = {std::nullopt};
    f.tool->StartSave();
    f.clock.Advance(5000);
    QVERIFY(f.frames.isEmpty());
    QCOMPARE(f.tool->CurrentStage(), ParameterFilesWindow::Stage::Idle);
}

void ParameterFilesTest::loadShowsChangesThenWritesInSafeOrderAndReadsBack()
{
    Fixture f;
    f.WriteFile("wanted.json", FileText("\"station\": 2, \"baud-code\": 6, \"stop-code\": 0, \"parity-code\": 1, "
                                        "\"offset1\": 0.25, \"offset2\": 0, \"b1\": 3950, \"b2\": 3900"));
    f.files->answers = {f.File("wanted.json")};
    f.tool->StartLoad();
    QVERIFY(f.Settle());
    QCOMPARE(f.tool->CurrentStage(), ParameterFilesWindow::Stage::Compared);
    // Only the module was read; nothing is written before the operator confirms.
    QCOMPARE(f.Sent(), kSetupReads);
    QVERIFY(f.tool->writeButton->isEnabled());
    const QList<bool> bold = {true, true, false, true, true, false, false, true};
    for (int r = 0; r < bold.size(); ++r)
        QCOMPARE(f.Bold(r), bold[r]);
    QCOMPARE(f.Cell(1, 1), QStringLiteral("9600"));
    QCOMPARE(f.Cell(1, 2), QStringLiteral("19200"));

    f.frames.clear();
    QTest::mouseClick(f.tool->writeButton, Qt::LeftButton);
    QVERIFY(f.Settle());
    QCOMPARE(f.tool->CurrentStage(), ParameterFilesWindow::Stage::Done);
    QVERIFY2(f.prompt.messages.isEmpty(), qPrintable(f.prompt.messages.value(0).text));
    // Offsets and B values first, then the station, then parity and rate; the
    // read-back goes to the new station, at the new line settings.
    const QStringList readBack = {"02 03 0001", "02 03 0003", "02 03 0008", "02 03 0009",
                                  "02 03 0021", "00 03 01F4", "00 03 0258"};
    QCOMPARE(f.Sent(), QStringList({"01 06 01F4", "01 06 0259", "01 06 0001", "02 06 0009", "02 06 0003"}) + readBack);
    QCOMPARE(f.module.station, uint16_t(2));
    QCOMPARE(f.module.line, (LineSettings{19200, Parity::Odd, StopBits::One}));
    QCOMPARE(f.module.offsetHundredths[0], int16_t(25));
    QCOMPARE(f.module.bValue[1], uint16_t(3900));
    // The main window's port followed the module.
    QCOMPARE(f.window.Combt->currentText(), QStringLiteral("19200"));
    QCOMPARE(f.window.Parity->currentText(), QStringLiteral("Odd"));
    QVERIFY(f.window.oComm()->PortOpen());
    QCOMPARE(f.Cell(1, 3), QStringLiteral("19200"));
    QVERIFY(f.tool->statusLabel->text().contains(QStringLiteral("2")));
}

void ParameterFilesTest::keepStationLeavesItAlone()
{
    Fixture f;
    f.WriteFile(
        "wanted.json",
        FileText(
            QString(kGoodKeys).replace("\"station\": 1", "\"station\": 7").replace("\"b1\": 3950", "\"b1\": 4000")));
    f.files->answers = {f.File("wanted.json")};
    f.tool->StartLoad();
    QVERIFY(f.Settle());
    QVERIFY(f.Bold(0));
    f.tool->keepStation->setChecked(true);
    QVERIFY(!f.Bold(0));
    f.frames.clear();
    f.tool->WriteLoaded();
    QVERIFY(f.Settle());
    QCOMPARE(f.Sent().first(), QStringLiteral("01 06 0258"));
    QCOMPARE(f.module.station, uint16_t(1));
    QCOMPARE(f.module.bValue[0], uint16_t(4000));
    QVERIFY(f.prompt.messages.isEmpty());
}

void ParameterFilesTest::sameSetupNeedsNoWrite()
{
    Fixture f;
    f.WriteFile("same.json", FileText(kGoodKeys));
    f.files->answers = {f.File("same.json")};
    f.tool->StartLoad();
    QVERIFY(f.Settle());
    QCOMPARE(f.tool->CurrentStage(), ParameterFilesWindow::Stage::Compared);
    QVERIFY(!f.tool->writeButton->isEnabled());
    for (int r = 0; r < 8; ++r)
        QVERIFY(!f.Bold(r));
}

void ParameterFilesTest::badFileSendsNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("named"); // what the message must name
    QTest::newRow("empty") << QByteArray() << "JSON";
    QTest::newRow("not JSON") << QByteArray("station=1") << "JSON";
    QTest::newRow("truncated") << FileText(kGoodKeys).chopped(3) << "JSON";
    QTest::newRow("a list") << QByteArray("[1, 2]") << "JSON";
    QTest::newRow("nested deep") << QByteArray(10000, '[') << "JSON";
    QTest::newRow("too large") << QByteArray(70 * 1024, ' ') << "";
    QTest::newRow("other format") << QByteArray("{\"format\": \"x\", \"version\": 1}") << "format";
    QTest::newRow("other version")
        << QString::fromUtf8(FileText(kGoodKeys)).replace("\"version\": 1", "\"version\": 2").toUtf8() << "version";
    QTest::newRow("unknown key") << FileText(kGoodKeys + ", \"colour\": 1") << "colour";
    QTest::newRow("missing key") << FileText(QString(kGoodKeys).remove(", \"b2\": 3950")) << "b2";
    QTest::newRow("text for a number") << FileText(QString(kGoodKeys).replace("\"b1\": 3950", "\"b1\": \"3950\""))
                                       << "b1";
    QTest::newRow("43000 bit/s") << FileText(QString(kGoodKeys).replace("\"baud-code\": 5", "\"baud-code\": 8"))
                                 << "baud-code";
    QTest::newRow("offset out of range") << FileText(QString(kGoodKeys).replace("\"offset2\": 0", "\"offset2\": 400"))
                                         << "offset2";
    QTest::newRow("fraction of a station")
        << FileText(QString(kGoodKeys).replace("\"station\": 1", "\"station\": 1.5")) << "station";
    QTest::newRow("bad one after good ones")
        << FileText(QString(kGoodKeys).replace("\"stop-code\": 0", "\"stop-code\": 3")) << "stop-code";
}

void ParameterFilesTest::badFileSendsNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, named);
    Fixture f;
    f.WriteFile("bad.json", bytes);
    f.files->answers = {f.File("bad.json")};
    f.tool->StartLoad();
    f.clock.Advance(5000);
    QVERIFY(f.frames.isEmpty());
    QCOMPARE(f.tool->CurrentStage(), ParameterFilesWindow::Stage::Idle);
    QVERIFY(!f.tool->writeButton->isEnabled());
    QCOMPARE(f.prompt.messages.size(), 1);
    const QString message = f.prompt.messages[0].text;
    QCOMPARE(f.prompt.messages[0].icon, PromptIcon::Warning);
    QVERIFY2(message.contains(named), qPrintable(message));
    QVERIFY(message.endsWith(QStringLiteral("没有向模块发送任何内容。")));
    if (!named.isEmpty() && named != QLatin1String("JSON"))
        QVERIFY2(message.startsWith(QStringLiteral("键“%1”").arg(named)) ||
                     message.startsWith(QStringLiteral("缺少键“%1”").arg(named)),
                 qPrintable(message));
}

void ParameterFilesTest::buttonPressedMeanwhileDoesNotMixUpReplies()
{
    Fixture f;
    f.module.offsetHundredths = {25, -150};
    f.files->answers = {f.File("saved.json")};
    f.tool->StartSave();
    // The operator reads CH1 right after the transfer's first request, and the ID a little later.
    f.window.Command8_Click();
    QVERIFY(f.clock.AdvanceUntil([&] { return f.frames.size() >= 4; }, 10000));
    f.window.Command58_Click();
    QVERIFY(f.Settle());
    QVERIFY2(f.prompt.messages.isEmpty(), qPrintable(f.prompt.messages.value(0).text));
    // Each button's request waited for the reply the transfer awaited when it was
    // pressed and went out right after it; no step had to go out twice.
    QCOMPARE(f.Sent(), QStringList({"01 03 0001", "01 03 0028", "01 03 0003", "01 03 0008", "01 03 0021", "01 03 0009",
                                    "01 03 0021", "00 03 01F4", "00 03 0258"}));
    const ParameterRead read = ReadParameterFile(f.File("saved.json"));
    QVERIFY(std::holds_alternative<ModuleSetup>(read));
    const ModuleSetup saved = std::get<ModuleSetup>(read);
    QCOMPARE(saved.station, 1);
    QCOMPARE(saved.baudCode, 5);
    QCOMPARE(saved.stopCode, 0);
    QCOMPARE(saved.parityCode, 0);
    QCOMPARE(saved.offset1, 25);
    QCOMPARE(saved.offset2, -150);
    QCOMPARE(saved.id, std::optional<int>(kDefaultHardwareId));
}

void ParameterFilesTest::silentModuleStopsTheTransfer()
{
    Fixture f;
    f.answers = false;
    f.files->answers = {f.File("never.json")};
    f.tool->StartSave();
    QVERIFY(f.Settle(SetupTransfer::kReplyTimeoutMs + 2000));
    QCOMPARE(f.frames.size(), 1); // nothing after the unanswered request
    QCOMPARE(f.tool->CurrentStage(), ParameterFilesWindow::Stage::Idle);
    QCOMPARE(f.prompt.messages.size(), 1);
    QVERIFY(f.prompt.messages[0].text.contains(QStringLiteral("模块没有回答（站地址设置）")));
    QVERIFY(!QFile::exists(f.File("never.json")));
}

void ParameterFilesTest::lineThePcCannotRunIsReported()
{
    Fixture f;
    f.WriteFile("onehalf.json", FileText(QString(kGoodKeys).replace("\"stop-code\": 0", "\"stop-code\": 1")));
    f.files->answers = {f.File("onehalf.json")};
    f.tool->StartLoad();
    QVERIFY(f.Settle());
    f.frames.clear();
    f.tool->WriteLoaded();
    QVERIFY(f.Settle());
    QCOMPARE(f.Sent(), QStringList({"01 06 0008"}));
    QCOMPARE(f.prompt.messages.size(), 1);
    QVERIFY2(f.prompt.messages[0].text.contains(QStringLiteral("无法跟随")), qPrintable(f.prompt.messages[0].text));
    QVERIFY(!f.window.oComm()->PortOpen());
}

void ParameterFilesTest::closedPortSendsNothing()
{
    Fixture f;
    f.window.cmdClosePort_Click();
    f.files->answers = {f.File("x.json")};
    f.tool->StartSave();
    QVERIFY(f.Settle());
    QVERIFY(f.frames.isEmpty());
    QCOMPARE(f.prompt.messages.size(), 1);
    QVERIFY(f.prompt.messages[0].text.contains(QStringLiteral("串口未打开!")));
}

void ParameterFilesTest::windowInEnglish()
{
    Fixture f;
    f.tool->show();
    QVERIFY(ApplicationLanguage().Switch(Language::English));
    QCoreApplication::processEvents();
    QCOMPARE(f.tool->windowTitle(), QStringLiteral("Parameter files"));
    QCOMPARE(f.tool->writeButton->text(), QStringLiteral("Write to module"));
    QCOMPARE(f.Cell(0, 0), QStringLiteral("Station address"));
    QVERIFY(!f.tool->statusLabel->text().isEmpty());
    for (QWidget* w : f.tool->findChildren<QWidget*>()) {
        QString text = w->toolTip();
        if (auto* label = qobject_cast<QLabel*>(w))
            text += label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            text += button->text();
        for (const QChar c : text)
            QVERIFY2(c.unicode() < 0x2E80, qPrintable(w->objectName() + QStringLiteral(": ") + text));
    }
    QVERIFY(ApplicationLanguage().Switch(Language::Chinese));
    QCoreApplication::processEvents();
    QCOMPARE(f.tool->windowTitle(), QStringLiteral("参数文件"));
}

void ParameterFilesTest::badFileIsSaidInTheWindowsLanguage_data()
{
    QTest::addColumn<Language>("language");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("said"); // what the message holds, in that language
    const QByteArray misspelt = FileText(QString(kGoodKeys).replace("\"offset2\"", "\"offest2\""));
    const QByteArray far = FileText(QString(kGoodKeys).replace("\"offset2\": 0", "\"offset2\": 400"));
    const QByteArray cut = FileText(kGoodKeys).chopped(3);
    QTest::newRow("unknown key zh") << Language::Chinese << misspelt
                                    << QStringList{"键“offest2”不是参数文件的键。", "没有向模块发送任何内容。"};
    QTest::newRow("unknown key en") << Language::English << misspelt
                                    << QStringList{"\"offest2\"", "Nothing was sent to the module."};
    QTest::newRow("out of range zh") << Language::Chinese << far
                                     << QStringList{"“offset2”", "-327.68~327.67 的数值，最多两位小数", "400"};
    QTest::newRow("out of range en") << Language::English << far
                                     << QStringList{"\"offset2\"", "from -327.68 to 327.67", "400"};
    QTest::newRow("not JSON zh") << Language::Chinese << cut << QStringList{"JSON", "系统提示："};
    QTest::newRow("not JSON en") << Language::English << cut << QStringList{"JSON", "The system says: "};
}

void ParameterFilesTest::badFileIsSaidInTheWindowsLanguage()
{
    QFETCH(Language, language);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, said);
    QVERIFY(ApplicationLanguage().Switch(language));
    Fixture f;
    f.WriteFile("bad.json", bytes);
    f.files->answers = {f.File("bad.json")};
    f.tool->StartLoad();
    f.clock.Advance(5000);
    QVERIFY(ApplicationLanguage().Switch(Language::Chinese));
    QCOMPARE(f.prompt.messages.size(), 1);
    const QString message = f.prompt.messages[0].text;
    for (const QString& words : said)
        QVERIFY2(message.contains(words), qPrintable(message));
    // Not half in the command line's English, nor half in Chinese.
    const QStringList lines = message.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("系统提示：")) || line.startsWith(QStringLiteral("The system says: ")))
            continue; // the system's own words follow, as it gave them
        if (language == Language::Chinese)
            QVERIFY2(!line.contains(QStringLiteral("The key")) && !line.contains(QStringLiteral(" must be ")),
                     qPrintable(line));
        else
            for (const QChar c : line)
                QVERIFY2(c.unicode() < 0x2E80, qPrintable(line));
    }
}

QTEST_MAIN(ParameterFilesTest)
#include "tst_parameterfiles.moc"

void ParameterFilesTest::writeLeavesARecord_data()
{
    QTest::addColumn<bool>("moduleAnswers"); // through the write; false: it falls silent once compared
    QTest::addColumn<bool>("databaseUp");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<QString>("reason"); // a part of it
    QTest::addColumn<int>("station");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("offset1After");
    QTest::addColumn<QString>("says"); // what the status line says of the record

    // clang-format off
    QTest::newRow("written and read back") << true << true << true << "" << 2 << "19200 8O1" << "0.25" << "记录已存入";
    QTest::newRow("module falls silent") << false << true << false << "no reply (offset1)" << 1 << "9600 8N1" << "" << "记录已存入";
    QTest::newRow("database down") << true << false << true << "" << 2 << "19200 8O1" << "0.25" << "记录未存入";
    // clang-format on
}

void ParameterFilesTest::writeLeavesARecord()
{
    QFETCH(bool, moduleAnswers);
    QFETCH(bool, databaseUp);
    QFETCH(bool, passed);
    QFETCH(QString, reason);
    QFETCH(int, station);
    QFETCH(QString, line);
    QFETCH(QString, offset1After);
    QFETCH(QString, says);
    Fixture f;
    const QString url = databaseUp ? QStringLiteral("sqlite://") + f.File("records.sqlite")
                                   : QStringLiteral("postgresql://bench:hunter2@127.0.0.1:1/records");
    const QString queueFile = f.File("queue.jsonl");
    WindowRecords records({[url](QString& why) { return ParseRecordsUrl(url, why); }, queueFile, LoadSqlRecordStore});
    f.tool->KeepRecordsIn(&records);
    f.WriteFile("wanted.json", FileText("\"station\": 2, \"baud-code\": 6, \"stop-code\": 0, \"parity-code\": 1, "
                                        "\"offset1\": 0.25, \"offset2\": 0, \"b1\": 3950, \"b2\": 3900"));
    f.files->answers = {f.File("wanted.json")};
    f.tool->StartLoad();
    QVERIFY(f.Settle());
    QVERIFY(!records.Opened()); // reading and comparing leave no record
    f.answers = moduleAnswers;
    f.tool->WriteLoaded();
    QVERIFY(f.Settle(SetupTransfer::kReplyTimeoutMs * (SetupTransfer::kRetries + 2)));
    records.Settle(); // the record is kept off the window's thread
    QVERIFY2(f.tool->statusLabel->text().contains(says), qPrintable(f.tool->statusLabel->text()));
    QVERIFY(!f.tool->statusLabel->text().contains(u"hunter2"));

    QList<ProductionRecord> kept;
    if (databaseUp) {
        QString why;
        const std::optional<QList<ProductionRecord>> listed = records.List({}, why);
        QVERIFY2(listed, qPrintable(why));
        kept = *listed;
        QVERIFY(RecordQueue(queueFile).Waiting().isEmpty());
    } else {
        kept = RecordQueue(queueFile).Waiting();
        QVERIFY(f.tool->statusLabel->text().contains(queueFile));
    }
    QCOMPARE(kept.size(), 1);
    const ProductionRecord& r = kept.first();
    QCOMPARE(r.job, QStringLiteral("restore"));
    QVERIFY(r.tool.startsWith(u"zrv7716 "));
    QCOMPARE(r.moduleId, std::optional<qint64>(f.module.hardwareId));
    QCOMPARE(r.passed, passed);
    QVERIFY2(r.reason.contains(reason), qPrintable(r.reason));
    QCOMPARE(r.station, station);
    QCOMPARE(r.line, line);
    QCOMPARE(r.values.value(4), (ValueChange{"offset1", "0.00", offset1After}));
    QCOMPARE(r.values.value(0).before, QStringLiteral("1"));
}

// A database that does not answer holds the write's record, not the window: the
// write ends, the status says the record is being saved, and what became of it
// when the database answers.
void ParameterFilesTest::writeDoesNotWaitForItsRecord()
{
    Fixture f;
    auto gate = std::make_shared<RecordGate>();
    WindowRecords records(HeldPlaces(gate, f.File("queue.jsonl")));
    f.tool->KeepRecordsIn(&records);
    f.WriteFile("wanted.json", FileText("\"station\": 2, \"baud-code\": 6, \"stop-code\": 0, \"parity-code\": 1, "
                                        "\"offset1\": 0.25, \"offset2\": 0, \"b1\": 3950, \"b2\": 3900"));
    f.files->answers = {f.File("wanted.json")};
    f.tool->StartLoad();
    QVERIFY(f.Settle());
    f.tool->WriteLoaded();
    QVERIFY(f.Settle());
    gate->entered.acquire(); // the record is being stored
    QVERIFY2(f.tool->statusLabel->text().contains(u"写入完成"), qPrintable(f.tool->statusLabel->text()));
    QVERIFY2(f.tool->statusLabel->text().contains(u"正在保存记录"), qPrintable(f.tool->statusLabel->text()));
    QVERIFY(f.tool->loadButton->isEnabled());
    QCOMPARE(RecordQueue(f.File("queue.jsonl")).Waiting().size(), 1); // kept already, before the database
    gate->answer.release();
    records.Settle();
    QVERIFY2(f.tool->statusLabel->text().contains(u"记录已存入"), qPrintable(f.tool->statusLabel->text()));
    QVERIFY(!f.tool->statusLabel->text().contains(u"正在保存记录"));
    QCOMPARE(gate->Stored().size(), 1);
    QCOMPARE(gate->Stored().first().job, QStringLiteral("restore"));
}

void ParameterFilesTest::writeToStationZeroAsksFirst_data()
{
    QTest::addColumn<QString>("station");
    QTest::addColumn<bool>("alone");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QString>("firstWrite"); // none: nothing sent
    QTest::newRow("1, no question") << "1" << false << 0 << "01 06 01F4";
    QTest::newRow("0, alone") << "0" << true << 1 << "00 06 01F4";
    QTest::newRow("0, not alone") << "0" << false << 1 << "";
    QTest::newRow("00, not alone") << "00" << false << 1 << "";
}

void ParameterFilesTest::writeToStationZeroAsksFirst()
{
    QFETCH(QString, station);
    QFETCH(bool, alone);
    QFETCH(int, questions);
    QFETCH(QString, firstWrite);

    Fixture f;
    f.WriteFile("wanted.json", FileText("\"station\": 1, \"baud-code\": 5, \"stop-code\": 0, \"parity-code\": 0, "
                                        "\"offset1\": 0.25, \"offset2\": 0, \"b1\": 3950, \"b2\": 3950"));
    f.files->answers = {f.File("wanted.json")};
    f.tool->StartLoad();
    QVERIFY(f.Settle());
    QCOMPARE(f.tool->CurrentStage(), ParameterFilesWindow::Stage::Compared);
    f.window.Slaveaddr->setText(station);
    f.prompt.answers = {alone};
    const auto write = [&f] {
        f.frames.clear();
        QTest::mouseClick(f.tool->writeButton, Qt::LeftButton);
        f.Settle();
        const QStringList sent = f.Sent();
        return sent.isEmpty() ? QString() : sent.first();
    };
    QCOMPARE(write(), firstWrite);
    QCOMPARE(f.prompt.questions, questions);
    if (questions)
        QCOMPARE(f.prompt.messages.first().text, AloneOnLineQuestion::QuestionText());
    if (!firstWrite.isEmpty())
        return;
    // Nothing went out, and the window says why; the comparison stays for another try.
    QCOMPARE(f.tool->statusLabel->text(), NotAloneText());
    QCOMPARE(f.tool->CurrentStage(), ParameterFilesWindow::Stage::Compared);
    // The answer holds for this opening of the port...
    QCOMPARE(write(), QString());
    QCOMPARE(f.prompt.questions, 1);
    // ...and is asked again once the port is opened again.
    f.window.cmdClosePort_Click();
    f.window.cmdOpenPort_Click();
    f.prompt.answers = {true};
    QCOMPARE(write(), QStringLiteral("00 06 01F4"));
    QCOMPARE(f.prompt.questions, 2);
}
