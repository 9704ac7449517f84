// The parameter frames with a request cycle and a monitor log, wired to a port in memory: what a click puts on the
// line and in the log, what a scripted module's reply shows in the fields, and
// that a field that does not encode puts nothing on the line.

#include "FieldUpdate.h"
#include "ManualClock.h"
#include "MemorySerialBackend.h"
#include "Module1.h"
#include "MonitorLog.h"
#include "ParameterFrames.h"
#include "Prompt.h"
#include "RecordingPrompt.h"
#include "RequestCatalogue.h"
#include "RequestCycle.h"
#include "ShownText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Field travels through the data table of badInputSendsNothing, and QTest::addColumn and QFETCH
// can only carry types that QMetaType knows.
Q_DECLARE_METATYPE(Field)

namespace {

// Takes a whole frame with its checksum already in the literal, so the two CRC bytes are part of
// what a test asserts.
QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }
// Takes the frame without its checksum and lets WithCRC append it. fromHex skips the spaces, so
// the literals can set the data words apart.
QByteArray Reply(const char* body) { return WithCRC(QByteArray::fromHex(body)); }

// Known text already in the log before a click: a test can demand that a line was appended to it,
// or that it stayed exactly as it was.
const QString kStart = QStringLiteral("log\r\n");
const QColor kRed(255, 0, 0);

// Builds the frames, the request cycle and the log around one in-memory port and a clock that
// moves only when told. The members are initialised in declaration order, so backend must stand
// before port and client before log.
struct WindowFixture
{
    ManualClock clock;
    RecordingPrompt prompt;
    std::shared_ptr<MemorySerialBackend> backend = std::make_shared<MemorySerialBackend>();
    MemorySerialBackend::Port& port = backend->AddPort(1);
    std::unique_ptr<QWidget> client = std::make_unique<QWidget>();
    std::unique_ptr<RequestCycle> cycle;
    MonitorLog* log = new MonitorLog(client.get());
    std::unique_ptr<ParameterFrames> w;

    // With open set to false the port object still exists but is never opened, which is the state
    // readWithPortClosed needs.
    explicit WindowFixture(bool open = true)
    {
        // The backend has to be in place before CreatePortObject and OpenComm below, since
        // OpenComm opens port 1, the one added to this backend.
        PComm::UseBackend(backend);
        cycle = std::make_unique<RequestCycle>(clock.MakeSeams(&prompt));
        w = std::make_unique<ParameterFrames>(*cycle, &prompt, client.get());
        QObject::connect(cycle.get(), &RequestCycle::MonitorLine, log, &MonitorLog::AddMonitorLine);
        cycle->SetAllowMonitor(true);
        log->SetMonitorText(kStart);
        // Every typed field starts with text that encodes, so a test that spoils one field gets a
        // message about that field alone.
        w->Slaveaddr->setText(QStringLiteral("1"));
        w->fhGPRSaddr->setText(QStringLiteral("1"));
        w->just1->setText(QStringLiteral("0"));
        w->just2->setText(QStringLiteral("0"));
        w->Array_type_CH1->setText(QStringLiteral("3950"));
        w->Array_type_CH2->setText(QStringLiteral("3950"));
        cycle->CreatePortObject();
        if (open)
            cycle->oComm()->OpenComm(1, 9600, 0, 0);
    }
    ~WindowFixture()
    {
        // w was built on a reference to the cycle, so it goes first. The client goes after both
        // and takes its child widgets and the log with it. The backend is withdrawn only when
        // nothing that used it is left.
        w.reset();
        cycle.reset();
        client.reset();
        PComm::UseBackend(nullptr);
    }

    // The module answers every request with this frame.
    void AnswerWith(const QByteArray& reply)
    {
        // The reply is captured by value because the handler runs long after this call has
        // returned. Calling AnswerWith again replaces the handler, so a later click gets the new
        // frame.
        port.onWrite = [reply](MemorySerialBackend::Port& p, const QByteArray&) { p.Feed(reply); };
    }
    // Poll, frame gap and settle delay: the reply has been decoded afterwards.
    void LetReplyArrive() { clock.Advance(600); }

    // Looks the button up by object name. An unknown name gives a null pointer, so the names in
    // the data tables must match the widgets exactly.
    QPushButton* Button(const QString& name) const { return client->findChild<QPushButton*>(name); }
    QString Shown(const QString& name) const { return ShownText(*client, name); }
    QColor TextColourOf(QLineEdit* box) const { return box->palette().color(QPalette::Text); }
};

} // namespace

// Qt Test pairs each slot with the slot of the same name ending in _data and runs it once per row.
// Every run builds its own WindowFixture, so no row sees fields, log text or pending codes left by
// another.
class tst_parameterframes : public QObject
{
    Q_OBJECT
private slots:
    void listsHoldTheModuleCodes()
    {
        WindowFixture f(false);
        const auto entries = [](QComboBox* list) {
            QStringList e;
            for (int i = 0; i < list->count(); ++i)
                e << list->itemText(i);
            return e;
        };
        // The order is part of the protocol, because the list index is the code on the line: index
        // 5 is sent for 9600 and a reported 8 selects 43000. Inserting or sorting entries would
        // change what the module is told.
        QCOMPARE(entries(f.w->bt), QStringList({"不支持", "600", "1200", "2400", "4800", "9600", "19200", "38400",
                                                "43000", "56000", "57600", "115200"}));
        QCOMPARE(entries(f.w->usart_stop), QStringList({"1.0", "1.5", "2.0"}));
        QCOMPARE(entries(f.w->usart_PS), QStringList({"NONE", "ODD", "EVEN"}));
        // No entry is selected at the start, and listWriteWithoutSelection depends on that to get
        // its refusal.
        QCOMPARE(f.w->bt->currentIndex(), -1);
        QCOMPARE(f.w->usart_stop->currentIndex(), -1);
        QCOMPARE(f.w->usart_PS->currentIndex(), -1);
    }

    void clickPutsFrameOnLineAndInLog()
    {
        WindowFixture f;
        f.w->CH1->setText(QStringLiteral("old"));
        f.w->Command8->click();
        QCOMPARE(f.port.written, Hex("0103002800010402"));
        QCOMPARE(f.log->MonitorText(), kStart + QStringLiteral("发送: \r\n01 03 00 28 00 01 04 02\r\n"));
        // The click blanks the old reading to a single space. No reply is scripted here, so the
        // space is still there to be seen.
        QCOMPARE(f.w->CH1->text(), QStringLiteral(" "));
        QCOMPARE(f.cycle->PendingCmd(), 2);
        QVERIFY(f.prompt.messages.isEmpty());
    }

    void replyReachesField_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("shown");

        // 0x00FD is 253, shown in tenths as 25.3. The same scale turns 0x00FA, 250, into "25"
        // without a trailing zero.
        QTest::newRow("CH1") << "Command8" << Reply("010302 00FD") << "CH1"
                             << "25.3";
        QTest::newRow("CH2 of both") << "Command12" << Reply("010304 00FD 00FA") << "CH2"
                                     << "25";
        QTest::newRow("RES1 of both") << "Command66" << Reply("010304 2710 2711") << "RES1"
                                      << "10001";
        QTest::newRow("module temperature") << "Command25" << Reply("010302 012C") << "NtcTemp"
                                            << "30";
        QTest::newRow("ID") << "Command58" << Reply("010302 3A7F") << "random_ID"
                            << "14975";
        // The same word 0x012C that reads as 30 for the module temperature is shown here
        // undivided, as 300.
        QTest::newRow("station register") << "Command20" << Reply("010302 012C") << "fhGPRSaddr"
                                          << "300";
        QTest::newRow("baud 43000 as reported") << "Command7" << Reply("010302 0008") << "bt"
                                                << "43000";
        QTest::newRow("stop bits") << "Command65" << Reply("010302 0002") << "usart_stop"
                                   << "2.0";
        // The parity list ends at index 2, so code 5 matches no entry and the list shows nothing.
        QTest::newRow("parity code 5") << "Command57" << Reply("010302 0005") << "usart_PS"
                                       << "";
        // 0xFFCE is read as signed, -50, and divided by 100 to give -0.5. The reply carries
        // address 0 while Slaveaddr holds 1, and the row expects it to be decoded all the same.
        QTest::newRow("offset 2 of both") << "Command22" << Reply("000304 007D FFCE") << "just2"
                                          << "-0.5";
        // 0xFF9C is shown as 65436 and not as -100, unlike the offsets, which are signed.
        QTest::newRow("B1 unsigned") << "Command27" << Reply("010302 FF9C") << "Array_type_CH1"
                                     << "65436";
        // 0x83 is function 03 with the top bit set, the Modbus mark of an exception. No value is
        // decoded, so the space from the click remains.
        QTest::newRow("exception keeps the cleared text") << "Command8" << Reply("018302") << "CH1"
                                                          << " ";
        // Command12 asks for two words but the reply brings one, so there is nothing to put in
        // CH2.
        QTest::newRow("short frame keeps CH2") << "Command12" << Reply("010302 00FD") << "CH2"
                                               << " ";
        QTest::newRow("write echo changes nothing") << "Command3" << Reply("010601F4 0000") << "just1"
                                                    << "0";
    }
    void replyReachesField()
    {
        QFETCH(QString, button);
        QFETCH(QByteArray, reply);
        QFETCH(QString, field);
        QFETCH(QString, shown);

        WindowFixture f;
        f.AnswerWith(reply);
        f.Button(button)->click();
        f.LetReplyArrive();
        QCOMPARE(f.Shown(field), shown);
        // The received frame is logged with its CRC in every row, including those where no field
        // changes.
        QVERIFY(
            f.log->MonitorText().endsWith(QStringLiteral("接收: \r\n") + GetHEXString(reply) + QStringLiteral("\r\n")));
    }

    // The register is chosen at the click, the divisor when the reply is decoded.
    void temperatureModeAtDecode_data()
    {
        QTest::addColumn<bool>("tickedAtClick");
        QTest::addColumn<bool>("tickedAtReply");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("shown");
        // The unticked click reads register 0x0028. The reply word 0x09CE is 2510, and with the
        // box ticked by then it is divided by 100 to give 25.1.
        QTest::newRow("ticked after the click") << false << true << Hex("0103002800010402") << "25.1";
        // The ticked click reads register 0x003C, but the box is clear at decoding, so 2510 is
        // divided by 10 and shows 251.
        QTest::newRow("cleared after the click") << true << false << Hex("0103003C00014406") << "251";
    }
    void temperatureModeAtDecode()
    {
        QFETCH(bool, tickedAtClick);
        QFETCH(bool, tickedAtReply);
        QFETCH(QByteArray, sent);
        QFETCH(QString, shown);

        WindowFixture f;
        f.AnswerWith(Hex("01030209CE3F80"));
        f.w->temp_High->setChecked(tickedAtClick);
        f.w->Command8->click();
        f.w->temp_High->setChecked(tickedAtReply);
        f.LetReplyArrive();
        // The fixture's clock stands still between click and LetReplyArrive, which is what leaves
        // room to change the box while the reply is waiting.
        QCOMPARE(f.port.written, sent);
        QCOMPARE(f.w->CH1->text(), shown);
    }

    // In 0.01 mode a reading outside 24.95..25.05 ℃ is red; "错误" keeps the colour it had.
    void bothTemperaturesColourRule()
    {
        WindowFixture f;
        f.w->temp_High->setChecked(true);
        // 0x0A28 is 2600, or 26.00, and 0x09B0 is 2480, or 24.80: one above and one below the
        // band, so both turn red.
        f.AnswerWith(Reply("010304 0A28 09B0"));
        f.w->Command12->click();
        f.LetReplyArrive();
        QCOMPARE(f.w->CH1->text(), QStringLiteral("26"));
        QCOMPARE(f.TextColourOf(f.w->CH1), kRed);
        QCOMPARE(f.TextColourOf(f.w->CH2), kRed);

        // 0x09C4 is 2500, exactly 25, so CH1 returns to the normal colour. 0xF800 is shown as
        // "错误", and CH2 is still red from the first reply.
        f.AnswerWith(Hex("01030409C4F800FB92"));
        f.w->Command12->click();
        f.LetReplyArrive();
        QCOMPARE(f.w->CH1->text(), QStringLiteral("25"));
        QCOMPARE(f.TextColourOf(f.w->CH1), QApplication::palette().color(QPalette::ButtonText));
        QCOMPARE(f.w->CH2->text(), QStringLiteral("错误"));
        QCOMPARE(f.TextColourOf(f.w->CH2), kRed);
    }

    void readWithPortClosed_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("CH1") << "Command8" << 2 << QStringList{"CH1"} << QStringList{" "};
        QTest::newRow("both temperatures") << "Command12" << 6 << QStringList{"CH1", "CH2"} << QStringList{" ", " "};
        // The resistance fields are cleared to an empty text, whereas the temperature fields get a
        // space.
        QTest::newRow("both resistances") << "Command66" << 58 << QStringList{"RES0", "RES1"} << QStringList{"", ""};
        QTest::newRow("stop bits") << "Command65" << 40 << QStringList{"usart_stop"} << QStringList{""};
    }
    void readWithPortClosed()
    {
        QFETCH(QString, button);
        QFETCH(int, code);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, shown);

        WindowFixture f(false);
        // usart_stop is a combo box, so the search for a line edit returns null and skips it. Its
        // old value comes from the selection made below.
        for (const QString& name : fields)
            if (auto* box = f.client->findChild<QLineEdit*>(name))
                box->setText(QStringLiteral("old"));
        f.w->usart_stop->setCurrentIndex(1);
        f.Button(button)->click();

        QStringList now;
        for (const QString& name : fields)
            now << f.Shown(name);
        QCOMPARE(now, shown);
        // Clearing the fields and setting the pending code happen even though the port is closed;
        // only the sending is refused.
        QCOMPARE(f.cycle->PendingCmd(), code);
        QCOMPARE(f.prompt.messages.size(), 1);
        QCOMPARE(f.prompt.messages[0].text, QStringLiteral("串口未打开!"));
        QCOMPARE(f.prompt.messages[0].title, kAppTitle);
        QCOMPARE(f.prompt.messages[0].icon, PromptIcon::Information);
        QVERIFY(f.backend->AllWritten().isEmpty());
        QCOMPARE(f.log->MonitorText(), kStart);
    }

    // Nothing reaches the line, nothing changes, one message names the field.
    void badInputSendsNothing_data()
    {
        QTest::addColumn<Field>("field");
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");

        struct Typed
        {
            Field field;
            const char* name;
            const char* button;
            // The first value past the limit: 256 for one byte, 65536 for an unsigned word. The
            // offsets are sent in hundredths, so 327.68 becomes 32768 and -327.69 becomes -32769,
            // each one step outside a signed word.
            const char* outOfRange;
        };
        const Typed typed[] = {
            {Field::Slaveaddr, "Slaveaddr", "Command8", "256"},
            {Field::fhGPRSaddr, "fhGPRSaddr", "Command21", "65536"},
            {Field::just1, "just1", "Command3", "327.68"},
            {Field::just2, "just2", "Command13", "-327.69"},
            {Field::Array_type_CH1, "Array_type_CH1", "Command26", "32768"},
            {Field::Array_type_CH2, "Array_type_CH2", "Command41", "-32769"},
        };
        // Six fields with four texts each give 24 rows, and the row name quotes the text so that
        // the empty and the blank case can be told apart.
        for (const Typed& t : typed)
            for (const char* text : {"abc", "", " ", t.outOfRange})
                QTest::addRow("%s \"%s\"", t.name, text) << t.field << QString::fromLatin1(t.name)
                                                         << QString::fromLatin1(t.button) << QString::fromLatin1(text);
    }
    void badInputSendsNothing()
    {
        QFETCH(Field, field);
        QFETCH(QString, fieldName);
        QFETCH(QString, button);
        QFETCH(QString, text);

        WindowFixture f;
        f.client->findChild<QLineEdit*>(fieldName)->setText(text);
        f.w->CH1->setText(QStringLiteral("kept"));
        // 9 and "kept" are markers. A field that fails to encode must stop the click before the
        // pending code is set or the old reading cleared, unlike a closed port, which is noticed
        // after both.
        f.cycle->SetPendingCmd(9);
        f.Button(button)->click();

        // The port is open, so the silence on the line comes from the bad text alone.
        QVERIFY(f.cycle->oComm()->PortOpen());
        QVERIFY(f.backend->AllWritten().isEmpty());
        QCOMPARE(f.prompt.messages.size(), 1);
        QCOMPARE(f.prompt.messages[0].text, EncodingErrorMessage(field));
        QCOMPARE(f.prompt.messages[0].title, kAppTitle);
        QCOMPARE(f.prompt.messages[0].icon, PromptIcon::Warning);
        QCOMPARE(f.cycle->PendingCmd(), 9);
        QCOMPARE(f.w->CH1->text(), QStringLiteral("kept"));
        QCOMPARE(f.Shown(fieldName), text);
        QCOMPARE(f.log->MonitorText(), kStart);
    }

    void listWriteWithoutSelection_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("baud") << "Command6";
        QTest::newRow("stop bits") << "Command64";
        QTest::newRow("parity") << "Command60";
    }
    void listWriteWithoutSelection()
    {
        QFETCH(QString, button);
        WindowFixture f;
        f.cycle->SetPendingCmd(9);
        f.Button(button)->click();
        QCOMPARE(f.prompt.messages.size(), 1);
        QCOMPARE(f.prompt.messages[0].text, QStringLiteral("请先选择\n"));
        QCOMPARE(f.prompt.messages[0].title, kAppTitle);
        QCOMPARE(f.prompt.messages[0].icon, PromptIcon::None);
        QCOMPARE(f.cycle->PendingCmd(), 9);
        QVERIFY(f.backend->AllWritten().isEmpty());
    }

    void baudGuardReplaces43000()
    {
        WindowFixture f;
        // Index 8 is 43000. Selecting it from code is enough to trigger the guard, which moves the
        // list to 9600 at once, before any click.
        f.w->bt->setCurrentIndex(8);
        QCOMPARE(f.w->bt->currentText(), QStringLiteral("9600"));
        f.w->Command6->click();
        // Register 0x0003 receives 5, the index of 9600, so the replaced choice is what goes out.
        QCOMPARE(f.port.written, Hex("010600030005B9C9"));
        QCOMPARE(f.cycle->PendingCmd(), 0);
    }

    // A module that reports 43000 shows it, until the focus leaves the list.
    void baudGuardOnFocusLeave()
    {
        WindowFixture f;
        f.AnswerWith(Reply("010302 0008"));
        f.w->Command7->click();
        f.LetReplyArrive();
        // Showing a decoded reply does not trigger the guard that a plain setCurrentIndex(8) sets
        // off in baudGuardReplaces43000.
        QCOMPARE(f.w->bt->currentText(), QStringLiteral("43000"));

        // The fixture never shows its window, so no real focus change can occur and the event is
        // delivered to the list by hand.
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(f.w->bt, &leave);
        QCOMPARE(f.w->bt->currentText(), QStringLiteral("9600"));
    }

    // The frames end before the widgets they made (as in frmMain, whose parts die
    // before its children): what the list does afterwards reaches no handler.
    void listOutlivesTheFrames()
    {
        WindowFixture f;
        // The pointer is taken before the reset because w is null afterwards. The list itself
        // lives on as a descendant of client.
        QComboBox* list = f.w->bt;
        f.w.reset();
        list->setCurrentIndex(8);
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(list, &leave);
        // With the frames alive either step would have moved the list to 9600, index 5. Staying at
        // 8 shows that neither handler ran.
        QCOMPARE(list->currentIndex(), 8);
    }

    void resetRefillsWithoutSending()
    {
        WindowFixture f;
        // Values other than the defaults, so that the refill can be seen. The two clicks below
        // together restore 0 for the offsets and 3950 for the other pair.
        f.w->just1->setText(QStringLiteral("1"));
        f.w->Array_type_CH2->setText(QStringLiteral("1"));
        f.cycle->SetPendingCmd(9);
        f.w->Command24->click();
        f.w->Command56->click();
        QCOMPARE(f.w->just1->text(), QStringLiteral("0"));
        QCOMPARE(f.w->just2->text(), QStringLiteral("0"));
        QCOMPARE(f.w->Array_type_CH1->text(), QStringLiteral("3950"));
        QCOMPARE(f.w->Array_type_CH2->text(), QStringLiteral("3950"));
        QCOMPARE(f.cycle->PendingCmd(), 9);
        QVERIFY(f.backend->AllWritten().isEmpty());
        QVERIFY(f.prompt.messages.isEmpty());
    }
};

// QTEST_MAIN creates the QApplication that the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_parameterframes)
#include "tst_parameterframes.moc"
