#pragma once
// Where a line is: a serial device (a path), or a device server or gateway on the
// network, named by a URL the user gives:
//   tcp://HOST:PORT          a serial device server in raw mode ("RTU over TCP")
//   rfc2217://HOST:PORT      a device server that takes the line's settings (telnet COM-PORT-OPTION)
//   modbus-tcp://HOST[:PORT] a Modbus TCP gateway (port 502 unless given)
// HOST is a name, an IPv4 address or an IPv6 address in brackets. Nothing else
// (no user, path, query or fragment) is taken: a URL either names exactly one
// place to connect to, or is refused with a sentence that says why.

#include <QString>
#include <optional>

struct LineUrl
{
    enum class Kind { RawTcp, Rfc2217, ModbusTcp };
    Kind kind = Kind::RawTcp;
    QString host;
    int port = 0;
    bool operator==(const LineUrl&) const = default;
    // The URL written back in its plain form: "tcp://line3-server:4001".
    QString Text() const;
};

inline constexpr int kModbusTcpPort = 502;

// Whether text is meant as a network URL (it has a scheme), so that it is not
// taken for a device path.
bool LooksLikeLineUrl(const QString& text);
// The URL, or none with problem set to an English sentence.
std::optional<LineUrl> ParseLineUrl(const QString& text, QString& problem);
