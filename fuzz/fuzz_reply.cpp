// Arbitrary reply frames through the request cycle and the decoder, under every
// request code and both states of temp_High: never a crash, never a value read
// from the CRC, never a field changed by an exception reply, never an exponent.
#include "ManualClock.h"
#include "MemorySerialBackend.h"
#include "Module1.h"
#include "Prompt.h"
#include "RecordingPrompt.h"
#include "ReplyDecoder.h"
#include "frmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <cstdlib>
#include <memory>

namespace {

constexpr int32_t kCodes[] = {-1, 0, 1, 2, 3, 6, 7, 8, 9, 10, 20, 21, 28, 31, 32, 39, 40, 41, 50, 51, 58, 99};

// The window on a port in memory, for the whole run. It is taken down at exit,
// window first, then the application, so that Qt lets go of what it holds
// (fonts, the platform) and the leak check sees only this code's leaks.
struct Window
{
    Window()
    {
        static int argc = 1;
        static char name[] = "fuzz_reply";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
        backend = std::make_shared<MemorySerialBackend>();
        port = &backend->AddPort(1);
        PComm::UseBackend(backend);
        window = std::make_unique<frmMain>(clock.MakeSeams(&prompt));
        window->Cycle().SetAllowMonitor(true);
        window->Cycle().CreatePortObject();
        window->oComm()->OpenComm(1, 9600, 0, 0);
    }
    ~Window()
    {
        window.reset();
        PComm::UseBackend(nullptr);
        app.reset();
    }
    std::unique_ptr<QApplication> app;
    ManualClock clock;
    RecordingPrompt prompt;
    std::shared_ptr<MemorySerialBackend> backend;
    MemorySerialBackend::Port* port;
    std::unique_ptr<frmMain> window;
};

void checkDecoder(int32_t code, const QByteArray& reply, bool hundredths)
{
    const QList<FieldUpdate> updates = DecodeReplyFields(code, reply, hundredths);
    const bool exception = reply.size() > 1 && (static_cast<uint8_t>(reply[1]) & 0x80);
    if (exception && !updates.isEmpty())
        std::abort();
    // The CRC bytes never reach a field: the same frame with another CRC decodes alike.
    if (reply.size() >= 2) {
        QByteArray otherCrc = reply;
        otherCrc[otherCrc.size() - 1] = static_cast<char>(~otherCrc[otherCrc.size() - 1]);
        otherCrc[otherCrc.size() - 2] = static_cast<char>(~otherCrc[otherCrc.size() - 2]);
        if (DecodeReplyFields(code, otherCrc, hundredths) != updates)
            std::abort();
    }
    for (const FieldUpdate& u : updates)
        if (const QString* text = std::get_if<QString>(&u.value); text && text->contains(QLatin1Char('e')))
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Window w;
    if (size < 2)
        return 0;
    const int32_t code = kCodes[data[0] % std::size(kCodes)];
    const bool hundredths = data[0] & 0x80;
    const bool closeWithCrc = data[1] & 1;
    QByteArray reply(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));
    if (closeWithCrc)
        reply = WithCRC(reply);
    checkDecoder(code, reply, hundredths);

    w.window->Cycle().SetPendingCmd(code);
    w.window->temp_High->setChecked(hundredths);
    w.port->Feed(reply);
    // A long frame takes several polls to read (1 KiB each), then the gap and the settle delay.
    w.clock.AdvanceUntil(
        [&] {
            return w.port->incoming.isEmpty() && !w.window->Timer1()->isActive() &&
                   (code == -1 || w.window->oComm()->DataLen() == 0);
        },
        20000);
    w.clock.Advance(200);
    if (!w.prompt.messages.isEmpty())
        std::abort();
    if (w.window->oComm()->DataLen() != 0 && code != -1)
        std::abort();
    if (code == -1)
        w.window->oComm()->GetData();
    // Keep the log from growing across the run, and let the widgets' posted
    // updates run as the event loop would.
    w.window->SetMonitorText(QStringLiteral(" "));
    QCoreApplication::processEvents();
    return 0;
}
