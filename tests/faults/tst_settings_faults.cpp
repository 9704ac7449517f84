// A settings file full of garbage: the tool starts with the defaults and writes
// clean values after the next open.
#include "ManualClock.h"
#include "MemorySerialBackend.h"
#include "Prompt.h"
#include "RecordingPrompt.h"
#include "SettingsStore.h"
#include "frmMain.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>

class tst_settings_faults : public QObject
{
    Q_OBJECT
private slots:
    void garbageFileGivesDefaultsAndIsRewrittenClean_data()
    {
        // Each row pairs the file's bytes with the port index expected at the start. The rate has
        // no column because every row must fall back to 300, the first entry of its list.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("portIndex"); // the port list's selection after the start
        QByteArray noise(4096, '\0');
        // The fixed seed makes the noise the same bytes on every run, so a failure can be
        // repeated.
        QRandomGenerator rng(7716);
        for (char& c : noise)
            c = static_cast<char>(rng.bounded(256));
        // Anything unreadable is absent (the first port); a negative stored port selects no entry.
        QTest::newRow("random bytes") << noise << 0;
        QTest::newRow("bad values") << QByteArray("[Config]\nComPort=abc\nBaudrate=99\n") << 0;
        QTest::newRow("broken lines") << QByteArray("[Config\nComPort\n=5\nBaudrate==3x\n\xff\xfe[[]]\n") << 0;
        // -7 parses as a number, so it is not treated as absent and leaves the list without a
        // selection (-1). The rate overflows an integer and falls back like an unreadable one.
        QTest::newRow("negative and huge") << QByteArray("[Config]\nComPort=-7\nBaudrate=99999999999999999999\n") << -1;
    }
    void garbageFileGivesDefaultsAndIsRewrittenClean()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, portIndex);
        const QString path = OpenSettingsStore()->fileName();
        // QFile creates a missing file but not a missing folder, so the folder has to exist before
        // the open below.
        QDir().mkpath(QFileInfo(path).path());
        {
            // The inner scope closes the file, which flushes the garbage to disk before the window
            // reads it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(content);
        }

        auto backend = std::make_shared<MemorySerialBackend>();
        backend->AddPort(1);
        backend->AddPort(2);
        PComm::UseBackend(backend);
        ManualClock clock;
        RecordingPrompt prompt;
        {
            frmMain w(clock.MakeSeams(&prompt));
            w.Form_Load();
            QCOMPARE(w.ComboPort->currentIndex(), portIndex);
            QCOMPARE(w.Combt->currentText(), QStringLiteral("300"));
            QVERIFY(prompt.messages.isEmpty());

            // Both values differ from the defaults, so the final check cannot pass on leftovers.
            // The store keeps list indices, not names: the second port, COM2, is saved as "1".
            w.ComboPort->setCurrentIndex(1);
            w.Combt->setCurrentIndex(5);
            w.cmdOpenPort_Click();
            QVERIFY(w.oComm()->PortOpen());
            w.Form_Unload();
        }
        const auto store = OpenSettingsStore();
        QCOMPARE(store->value(QStringLiteral("Config/ComPort")).toString(), QStringLiteral("1"));
        QCOMPARE(store->value(QStringLiteral("Config/Baudrate")).toString(), QStringLiteral("5"));
        PComm::UseBackend(nullptr);
    }
};

QTEST_MAIN(tst_settings_faults)
#include "tst_settings_faults.moc"
