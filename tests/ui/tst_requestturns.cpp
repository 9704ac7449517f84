// One request on the line at a time, whoever sends it: the main window's buttons
// and its tools (the live trend, the parameter file transfer, the calibration) share the request
// cycle, in memory and on the fake clock. A module answers every request after
// a short turnaround, its reply arriving in two pieces; a button is pressed at
// each phase of the tool's first request. Nothing may overlap, nothing is lost,
// the button's request goes out right after the reply it waited for.

#include "CalibrationRun.h"
#include "CycleRequestLine.h"
#include "Global.h"
#include "ManualClock.h"
#include "MemorySerialBackend.h"
#include "ModbusSlave.h"
#include "Prompt.h"
#include "RecordingPrompt.h"
#include "SetupFailureText.h"
#include "SetupTransfer.h"
#include "TrendSchedule.h"
#include "frmMain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

enum class Tool { Trend, ParameterFile, Calibration };
enum class Phase { BeforeSend, Awaiting, ReplyPartlyIn, AfterReply };
enum class Button { ReadCH1, ReadOffset1, WriteOffset1 };

// The module answers 20 ms after a request; the second half of its reply follows
// 60 ms later, within the silence that ends a frame.
constexpr int kTurnaroundMs = 20;
constexpr int kPieceGapMs = 60;

struct Fixture
{
    Fixture()
    {
        MemorySerialBackend::Port& port = serial->AddPort(1);
        port.onWrite = [this](MemorySerialBackend::Port&, const QByteArray& frame) {
            // Every request before this one has had its reply taken.
            if (accepted.count() + dropped.count() != frames.size())
                overlaps << frames.size();
            frames << frame;
            const SlaveOutcome outcome = HandleRequest(module, frame, LiveReadings{});
            module = outcome.next;
            if (outcome.reply) {
                const qsizetype half = outcome.reply->size() / 2;
                pieces.append({clock.Now() + kTurnaroundMs, outcome.reply->left(half)});
                pieces.append({clock.Now() + kTurnaroundMs + kPieceGapMs, outcome.reply->mid(half)});
            }
        };
        PComm::UseBackend(serial);
        window.Form_Load();
        window.Slaveaddr->setText(QStringLiteral("1"));
        window.Combt->setCurrentIndex(window.Combt->findText(QStringLiteral("9600")));
        window.cmdOpenPort_Click();
    }
    ~Fixture() { PComm::UseBackend(nullptr); }

    // Moves time on a millisecond at a time, the module's reply pieces arriving when due.
    void Run(int ms)
    {
        for (int i = 0; i < ms; ++i) {
            while (!pieces.isEmpty() && pieces.first().at <= clock.Now())
                serial->AddPort(1).Feed(pieces.takeFirst().bytes); // the port exists: AddPort finds it
            clock.Advance(1);
        }
    }
    bool RunUntil(const std::function<bool()>& done, int limitMs)
    {
        for (int i = 0; i < limitMs; ++i) {
            if (done())
                return true;
            Run(1);
        }
        return done();
    }
    void Press(Button button)
    {
        switch (button) {
        case Button::ReadCH1: window.Command8_Click(); break;
        case Button::ReadOffset1: window.Command2_Click(); break;
        case Button::WriteOffset1:
            window.just1->setText(QStringLiteral("1.5"));
            window.Command3_Click();
            break;
        }
    }
    // The start of the button's frame: station, function, register.
    static QByteArray FrameOf(Button button)
    {
        switch (button) {
        case Button::ReadCH1: return QByteArray::fromHex("01030028");
        case Button::ReadOffset1: return QByteArray::fromHex("010301F4");
        case Button::WriteOffset1: return QByteArray::fromHex("010601F4");
        }
        return {};
    }
    // What the button shows once its reply is in.
    QString Shown(Button button) const
    {
        switch (button) {
        case Button::ReadCH1: return window.CH1->text();
        case Button::ReadOffset1: return window.just1->text();
        case Button::WriteOffset1: return QString::number(module.offsetHundredths[0]);
        }
        return {};
    }

    struct Piece
    {
        uint32_t at;
        QByteArray bytes;
    };
    ModuleState module;
    QList<QByteArray> frames;
    QList<int> overlaps; // the frames written while an earlier reply was still awaited
    QList<Piece> pieces;
    std::shared_ptr<MemorySerialBackend> serial = std::make_shared<MemorySerialBackend>();
    ManualClock clock;
    RecordingPrompt prompt;
    frmMain window{clock.MakeSeams(&prompt)};
    QSignalSpy accepted{&window.Cycle(), &RequestCycle::ReplyAccepted};
    QSignalSpy dropped{&window.Cycle(), &RequestCycle::FrameDropped};
};

// A tool running on the window's line, reporting when its work is done.
struct RunningTool
{
    RunningTool(Tool kind, Fixture& f) : kind(kind), line(f.window.Cycle())
    {
        const Seams seams = f.clock.MakeSeams(&f.prompt);
        if (kind == Tool::Trend) {
            trend =
                std::make_unique<TrendSchedule>(ToolSources{.line = &line,
                                                            .seams = seams,
                                                            .stationText = [&f] { return f.window.Slaveaddr->text(); },
                                                            .hundredths = [] { return false; }});
            trend->SetInterval(60000);
            QObject::connect(trend.get(), &TrendSchedule::SampleTaken, [this](const TrendSample& s) {
                samples << s;
                done = true;
            });
        } else if (kind == Tool::Calibration) {
            calibration =
                std::make_unique<CalibrationRun>(ToolSources{.line = &line,
                                                             .seams = seams,
                                                             .stationText = [&f] { return f.window.Slaveaddr->text(); },
                                                             .hundredths = [] { return false; }});
            QObject::connect(calibration.get(), &CalibrationRun::Done, [this](const QString& offset, const Reading&) {
                calibrated = offset;
                done = true;
            });
            QObject::connect(calibration.get(), &CalibrationRun::Failed,
                             [this](CalibrationRun::Failure why, const CalibrationResult&) {
                                 calibrationFailure = why;
                                 done = true;
                             });
        } else {
            transfer = std::make_unique<SetupTransfer>(
                ToolSources{.line = &line, .seams = seams, .followLine = [](const LineCodes&) { return true; }});
            QObject::connect(transfer.get(), &SetupTransfer::SetupRead, [this](const ModuleSetup& s) {
                setup = s;
                done = true;
            });
            QObject::connect(transfer.get(), &SetupTransfer::Failed, [this](const SetupFailure& why) {
                failure = SetupFailureText(why);
                done = true;
            });
        }
    }
    void Start()
    {
        if (trend)
            trend->Start();
        else if (calibration)
            calibration->Start(2, QStringLiteral("26.0"), 2); // channel 2: the buttons work on channel 1
        else
            transfer->Read(QStringLiteral("1"));
    }
    Tool kind;
    CycleRequestLine line;
    std::unique_ptr<TrendSchedule> trend;
    std::unique_ptr<SetupTransfer> transfer;
    std::unique_ptr<CalibrationRun> calibration;
    bool done = false;
    QString calibrated;
    CalibrationRun::Failure calibrationFailure = CalibrationRun::Failure::None;
    QList<TrendSample> samples;
    std::optional<ModuleSetup> setup;
    QString failure;
};

} // namespace

Q_DECLARE_METATYPE(Tool)
Q_DECLARE_METATYPE(Phase)
Q_DECLARE_METATYPE(Button)

class tst_requestturns : public QObject
{
    Q_OBJECT
private slots:
    void aButtonWaitsForTheToolsReplyAndLosesNothing_data()
    {
        QTest::addColumn<Tool>("tool");
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<Button>("button");
        const std::pair<Tool, const char*> tools[] = {
            {Tool::Trend, "trend"}, {Tool::ParameterFile, "parameter file"}, {Tool::Calibration, "calibration"}};
        const std::pair<Phase, const char*> phases[] = {{Phase::BeforeSend, "before its request"},
                                                        {Phase::Awaiting, "its reply awaited"},
                                                        {Phase::ReplyPartlyIn, "its reply partly in"},
                                                        {Phase::AfterReply, "after its reply"}};
        const std::pair<Button, const char*> buttons[] = {{Button::ReadCH1, "读取CH1"},
                                                          {Button::ReadOffset1, "read offset 1"},
                                                          {Button::WriteOffset1, "set offset 1"}};
        for (const auto& [tool, toolName] : tools)
            for (const auto& [phase, phaseName] : phases)
                for (const auto& [button, buttonName] : buttons)
                    QTest::addRow("%s, %s, %s", toolName, phaseName, buttonName) << tool << phase << button;
    }
    void aButtonWaitsForTheToolsReplyAndLosesNothing()
    {
        QFETCH(Tool, tool);
        QFETCH(Phase, phase);
        QFETCH(Button, button);

        // What the button shows when nothing else runs.
        QString alone;
        {
            Fixture f;
            f.Press(button);
            f.Run(2000);
            alone = f.Shown(button);
            QVERIFY(!alone.trimmed().isEmpty());
        }

        Fixture f;
        RunningTool running(tool, f);
        if (phase == Phase::BeforeSend) {
            f.Press(button);
            running.Start();
        } else {
            running.Start();
            QCOMPARE(f.frames.size(), 1);
            if (phase == Phase::ReplyPartlyIn) {
                f.Run(kTurnaroundMs + kPieceGapMs - 5); // the first piece has been polled
                QCOMPARE(f.pieces.size(), 1);           // one piece in the port object, one to come
            } else if (phase == Phase::AfterReply) {
                QVERIFY(f.RunUntil([&] { return f.accepted.count() == 1; }, 2000));
            }
            f.Press(button);
        }
        const int buttonFrame = phase == Phase::BeforeSend ? 0 : 1;
        QVERIFY(f.RunUntil([&] { return running.done && f.frames.size() > buttonFrame; }, 20000));
        f.Run(3000); // every reply still to come

        QCOMPARE(f.overlaps, QList<int>{});
        QCOMPARE(f.dropped.count(), 0);
        QCOMPARE(f.accepted.count(), f.frames.size());
        const LineCounts counts = f.window.Counters().Counts();
        QCOMPARE(counts.sent, f.frames.size());
        QCOMPARE(counts.accepted, f.frames.size());
        QCOMPARE(counts.noReply, 0);
        // The button's request went out as the first one after the reply it waited for.
        const QByteArray pressed = f.frames[buttonFrame];
        QCOMPARE(pressed.left(4), Fixture::FrameOf(button));
        QCOMPARE(f.Shown(button), alone);
        QVERIFY2(f.prompt.messages.isEmpty(), qPrintable(f.prompt.messages.value(0).text));
        // The tool's own work is whole.
        if (tool == Tool::Trend) {
            QCOMPARE(running.samples.size(), 1);
            QCOMPARE(running.samples[0].problem, TrendProblem::None);
            QVERIFY(ReadNumber(running.samples[0].ch1));
            QVERIFY(ReadNumber(running.samples[0].ch2));
        } else if (tool == Tool::Calibration) {
            QCOMPARE(running.calibrationFailure, CalibrationRun::Failure::None);
            QVERIFY(!running.calibrated.isEmpty());
            QCOMPARE(f.module.offsetHundredths[1], 100); // 26.0 against the module's 25.0
        } else {
            QCOMPARE(running.failure, QString());
            QVERIFY(running.setup);
            QCOMPARE(running.setup->station, 1);
        }
    }

    void theNewestOfSeveralPressesGoesOutAfterTheToolsReply()
    {
        // Buttons among themselves keep their way: the newer request replaces the older.
        Fixture f;
        RunningTool running(Tool::Trend, f);
        running.Start();
        f.Press(Button::ReadCH1);
        f.Press(Button::ReadOffset1);
        QVERIFY(f.RunUntil([&] { return f.frames.size() == 2; }, 2000));
        QCOMPARE(f.frames[1].mid(2, 2), QByteArray::fromHex("01F4")); // offset 1, not CH1
        f.Run(2000);
        QCOMPARE(f.frames.size(), 2);
        QVERIFY(!f.window.just1->text().trimmed().isEmpty());
        QCOMPARE(f.overlaps, QList<int>{});
    }

    void aSilentModuleFreesTheButtonAfterTheWait()
    {
        Fixture f;
        RunningTool running(Tool::Trend, f);
        f.serial->AddPort(1).onWrite = [&f](MemorySerialBackend::Port&, const QByteArray& frame) { f.frames << frame; };
        running.Start();
        f.Press(Button::ReadCH1);
        const int wait = f.window.Cycle().ReplyWaitMs(8);
        f.Run(wait - 1);
        QCOMPARE(f.frames.size(), 1);
        f.Run(1);
        QCOMPARE(f.frames.size(), 2); // at once when the tool's wait is over
        f.Run(1);
        QVERIFY(running.done);
        QCOMPARE(running.samples[0].problem, TrendProblem::NoReply);
        f.Run(wait);
        QCOMPARE(f.window.Counters().Counts().noReply, 2);
    }

    void toolsTakeTheLineAfterASearchHasEnded()
    {
        // PendingCmd stays -1 after a search; the tools go by the search's own state.
        Fixture f;
        f.window.Cycle().SetPendingCmd(-1);
        RunningTool running(Tool::Trend, f);
        running.Start();
        QCOMPARE(f.frames.size(), 1);
        f.window.Cycle().SetSearchRunning(true);
        RunningTool second(Tool::Trend, f);
        f.Run(3000);
        second.Start();
        f.Run(1);
        QCOMPARE(second.samples.value(0).problem, TrendProblem::SearchRunning);
    }
};

QTEST_MAIN(tst_requestturns)
#include "tst_requestturns.moc"
