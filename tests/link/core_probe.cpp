// A program linked against the core floors alone (link, device, autodetect), as
// a command line would be: one request planned, framed and decoded, and a scan
// engine made over a request cycle. The test around it checks with ldd that no
// widget or GUI library comes with them.
#include "ManualClock.h"
#include "Module1.h"
#include "Prompt.h"
#include "RecordingPrompt.h"
#include "ReplyDecoder.h"
#include "RequestCatalogue.h"
#include "RequestCycle.h"
#include "cAutoComm.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ManualClock clock;
    RecordingPrompt prompt;
    RequestCycle cycle(clock.MakeSeams(&prompt));
    cAutoComm engine([] {});
    FieldTexts texts;
    texts.Slaveaddr = QStringLiteral("1");
    const RequestPlan plan = PlanRequest(RequestButton::Command8, texts);
    cycle.SendRequest(plan.request); // no port: the closed-port message is recorded
    const QList<FieldUpdate> shown = DecodeReplyFields(2, QByteArray::fromHex("01030200FD79C5"), false);
    std::printf("%s -> %lld update(s), %lld message(s)\n", qPrintable(GetHEXString(plan.request)),
                static_cast<long long>(shown.size()), static_cast<long long>(prompt.messages.size()));
    return shown.size() == 1 && prompt.messages.size() == 1 ? 0 : 1;
}
