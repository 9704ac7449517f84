// What a device server or gateway sends: the telnet stream of RFC 2217 and
// Modbus TCP's framing, fed in pieces the input chooses. Neither reader crashes
// or grows without bound; splitting never changes what they read; every ADU read
// encodes back to the bytes it came from; and the URL parser, given the same
// bytes as text, accepts only what it writes back the same.
#include "LineUrl.h"
#include "Mbap.h"
#include "TelnetStream.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const qsizetype cut = input.isEmpty() ? 0 : data[0] % (input.size() + 1);

    Telnet::Reader whole, split;
    QByteArray wholeData, splitData;
    QList<Telnet::Event> wholeEvents, splitEvents;
    whole.Feed(input, wholeData, wholeEvents);
    split.Feed(input.first(cut), splitData, splitEvents);
    split.Feed(input.sliced(cut), splitData, splitEvents);
    if (wholeData != splitData || wholeEvents != splitEvents || wholeData.size() > input.size())
        std::abort();
    for (const Telnet::Event& e : wholeEvents)
        if (e.payload.size() > 64)
            std::abort();

    Mbap::Reader mbapWhole, mbapSplit;
    QList<Mbap::Adu> adusWhole, adusSplit;
    const bool readable = mbapWhole.Feed(input, adusWhole);
    const bool firstReadable = mbapSplit.Feed(input.first(cut), adusSplit);
    const bool splitReadable = mbapSplit.Feed(input.sliced(cut), adusSplit) && firstReadable;
    if (readable && (!splitReadable || adusWhole != adusSplit))
        std::abort();
    QByteArray encoded;
    for (const Mbap::Adu& a : adusWhole) {
        if (a.pdu.isEmpty() || a.pdu.size() > Mbap::kLongestLength - 1)
            std::abort();
        encoded += Mbap::Encode(a);
    }
    if (readable && !input.startsWith(encoded))
        std::abort();

    QString problem;
    const QString text = QString::fromUtf8(input);
    if (const std::optional<LineUrl> url = ParseLineUrl(text, problem)) {
        QString again;
        if (ParseLineUrl(url->Text(), again) != url || url->port < 1 || url->port > 65535 || url->host.isEmpty())
            std::abort();
    } else if (problem.isEmpty()) {
        std::abort();
    }
    return 0;
}
