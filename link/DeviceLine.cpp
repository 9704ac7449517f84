/*
 * Picks a concrete line from the device text at each Open, relays its signals and forwards
 * configuring, writing, discarding and closing to it. Before the first Open there is no inner
 * line: Configure returns false, Adapter gives default facts and the others do nothing.
 */
#include "DeviceLine.h"

#include "LineUrl.h"
#include "NetworkLines.h"
#include "QtSerialLine.h"

std::unique_ptr<ILine> NewLineFor(const QString& device)
{
    if (!LooksLikeLineUrl(device))
        return std::make_unique<QtSerialLine>();
    QString problem;
    const std::optional<LineUrl> url = ParseLineUrl(device, problem);
    // An unparsed URL takes the RawTcp value, so the empty optional is not dereferenced.
    switch (url ? url->kind : LineUrl::Kind::RawTcp) {
    case LineUrl::Kind::Rfc2217: return std::make_unique<Rfc2217Line>();
    case LineUrl::Kind::ModbusTcp: return std::make_unique<ModbusTcpLine>();
    case LineUrl::Kind::RawTcp: break;
    }
    // A bad URL opens as a raw TCP line, which refuses it with the reason.
    return std::make_unique<RawTcpLine>();
}

DeviceLine::DeviceLine(QObject* parent) : ILine(parent) {}

DeviceLine::~DeviceLine() = default;

SerialError DeviceLine::Open(const QString& device)
{
    Close();
    inner = NewLineFor(device);
    // Connected before the inner Open, so that nothing emitted while opening is missed.
    connect(inner.get(), &ILine::BytesArrived, this, &ILine::BytesArrived);
    connect(inner.get(), &ILine::Vanished, this, &ILine::Vanished);
    return inner->Open(device);
}

bool DeviceLine::Configure(const LineSettings& settings) { return inner && inner->Configure(settings); }

void DeviceLine::Discard()
{
    if (inner)
        inner->Discard();
}

void DeviceLine::Write(const QByteArray& bytes)
{
    if (inner)
        inner->Write(bytes);
}

// The inner object stays until the next Open replaces it, so Adapter still asks it after closing.
void DeviceLine::Close()
{
    if (inner)
        inner->Close();
}

AdapterFacts DeviceLine::Adapter() const { return inner ? inner->Adapter() : AdapterFacts{}; }
