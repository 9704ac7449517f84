// What each accepted reply shows, by the code waiting in PendingCmd.

#include "Module1.h"
#include "ReplyDecoder.h"
#include "UpdateText.h"

#include <QTest>

namespace {

// A frame as received, CRC included.
QByteArray Raw(const char* hex) { return QByteArray::fromHex(hex); }
// A frame body; the CRC is appended, as a module would.
QByteArray Reply(const char* hex) { return WithCRC(QByteArray::fromHex(hex)); }

} // namespace

class tst_replydecoder : public QObject
{
    Q_OBJECT
private slots:
    void decode_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("hundredths");
        QTest::addColumn<QStringList>("updates");

        const auto row = [](const char* name, int code, const QByteArray& reply, bool hundredths,
                            const QStringList& updates) {
            QTest::newRow(name) << code << reply << hundredths << updates;
        };

        // Live temperatures: the divisor follows temp_High at decode time.
        row("CH1 253 tenths", 2, Reply("010302 00FD"), false, {"CH1=\"25.3\""});
        row("CH1 2510 tenths", 2, Raw("01030209CE3F80"), false, {"CH1=\"251\""});
        row("CH1 2510 hundredths", 2, Raw("01030209CE3F80"), true, {"CH1=\"25.1\""});
        row("CH1 2512 tenths", 2, Reply("010302 09D0"), false, {"CH1=\"251.2\""});
        row("CH1 negative", 2, Reply("010302 FFFB"), true, {"CH1=\"-0.05\""});
        row("CH1 zero", 2, Reply("010302 0000"), true, {"CH1=\"0\""});
        row("CH1 error tenths", 2, Reply("010302 F800"), false, {"CH1=fault"});
        row("CH1 error hundredths", 2, Reply("010302 F800"), true, {"CH1=fault"});
        row("CH1 -2047 is a value", 2, Reply("010302 F801"), true, {"CH1=\"-20.47\""});
        row("CH2 2500 hundredths", 3, Reply("010302 09C4"), true, {"CH2=\"25\""});
        row("CH2 error", 3, Reply("010302 F800"), false, {"CH2=fault"});

        // Both temperatures: the 24.95..25.05 ℃ band colours only in 0.01 mode.
        row("both 2500 and error", 6, Raw("01030409C4F800FB92"), true, {"CH1=\"25\" buttontext", "CH2=fault"});
        row("both band edges inside", 6, Reply("010304 09BF 09C9"), true,
            {"CH1=\"24.95\" buttontext", "CH2=\"25.05\" buttontext"});
        row("both band edges outside", 6, Reply("010304 09BE 09CA"), true, {"CH1=\"24.94\" red", "CH2=\"25.06\" red"});
        row("both tenths never coloured", 6, Reply("010304 00FA 0064"), false, {"CH1=\"25\"", "CH2=\"10\""});
        row("both error first", 6, Reply("010304 F800 09C4"), true, {"CH1=fault", "CH2=\"25\" buttontext"});

        row("module temperature", 8, Reply("010302 012C"), false, {"NtcTemp=\"30\""});
        row("module temperature ignores 0.01 mode", 8, Reply("010302 0131"), true, {"NtcTemp=\"30.5\""});
        row("module temperature error", 8, Reply("010302 F800"), true, {"NtcTemp=fault"});

        // Unsigned values.
        row("ID", 7, Reply("010302 FFFF"), false, {"random_ID=\"65535\""});
        row("station register", 9, Reply("010302 012C"), false, {"fhGPRSaddr=\"300\""});
        row("B1 shown unsigned", 20, Reply("010302 FF9C"), false, {"Array_type_CH1=\"65436\""});
        row("B2", 21, Reply("010302 0F6E"), false, {"Array_type_CH2=\"3950\""});
        row("B both", 28, Reply("010304 0F6E 0000"), false, {"Array_type_CH1=\"3950\"", "Array_type_CH2=\"0\""});
        row("RES0", 50, Reply("010302 2710"), false, {"RES0=\"10000\""});
        row("RES1", 51, Reply("010302 8000"), false, {"RES1=\"32768\""});
        row("RES both", 58, Reply("010304 2710 FFFF"), false, {"RES0=\"10000\"", "RES1=\"65535\""});

        // Offsets: hundredths, no error value.
        row("offset 1 -0.5", 31, Raw("010302FFCE7820"), false, {"just1=\"-0.5\""});
        row("offset 2 -2048", 32, Reply("010302 F800"), false, {"just2=\"-20.48\""});
        row("offsets both", 39, Reply("010304 007D 8000"), true, {"just1=\"1.25\"", "just2=\"-327.68\""});

        // Code lists: the low byte of the register, a code outside the list is ignored.
        row("baud 9600", 10, Reply("010302 0005"), false, {"bt#5"});
        row("baud 43000 shown as reported", 10, Reply("010302 0008"), false, {"bt#8"});
        row("baud high byte ignored", 10, Reply("010302 FF0B"), false, {"bt#11"});
        row("baud code 12", 10, Reply("010302 000C"), false, {});
        row("stop 2.0", 40, Reply("010302 0002"), false, {"usart_stop#2"});
        row("stop code 5", 40, Reply("010302 0005"), false, {});
        row("parity EVEN", 41, Reply("010302 0002"), false, {"usart_PS#2"});
        row("parity code 3", 41, Reply("010302 0003"), false, {});

        // Codes without a decoding.
        row("write echo", 0, Raw("010601F4007D09E5"), false, {});
        row("unknown code", 99, Reply("010302 0005"), false, {});

        // Short frames: values come from data bytes only, never from the CRC.
        row("two-register code, one register", 6, Reply("010302 09C4"), true, {"CH1=\"25\" buttontext"});
        row("B both, one register", 28, Reply("010302 0F6E"), false, {"Array_type_CH1=\"3950\""});
        row("five bytes", 2, Reply("010300"), false, {});
        row("six bytes", 10, Reply("01030105"), false, {});
        row("one data byte", 31, Reply("01030207"), false, {});
        // Exception replies change no field, whatever code waits.
        row("exception under code 2", 2, Reply("018302"), false, {});
        row("exception under code 6", 6, Reply("018302"), true, {});
        row("exception with a data word", 20, Reply("0183020102"), false, {});
        row("exception to a write", 0, Reply("018602"), false, {});
    }
    void decode()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, reply);
        QFETCH(bool, hundredths);
        QFETCH(QStringList, updates);
        QCOMPARE(Describe(DecodeReplyFields(code, reply, hundredths)), updates);
    }

    // The command line shows a register by decoding it under the codes the register
    // map names: each must be one the decoder shows that register's field for.
    void everyRegisterShowsUnderItsReaders()
    {
        for (const RegisterInfo& info : kRegisterMap) {
            const bool hundredths = info.divisor == 100;
            QCOMPARE(DecodeReplyFields(CodeOf(info.reader), Reply("010302 0001"), hundredths).size(), 1);
            if (info.pairReader)
                QCOMPARE(DecodeReplyFields(CodeOf(*info.pairReader), Reply("010304 0001 0002"), hundredths).size(), 2);
        }
    }
};

QTEST_APPLESS_MAIN(tst_replydecoder)
#include "tst_replydecoder.moc"
