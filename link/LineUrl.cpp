/*
 * Reads a line's URL in steps, each of which may refuse it with its own sentence: the scheme gives
 * the kind, then forbidden characters are ruled out, then host and port are split, with brackets
 * or without, and last the port is checked or filled in. Text writes a parsed URL back so that
 * parsing it again gives the same value.
 */
#include "LineUrl.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace {

QString SchemeOf(LineUrl::Kind kind)
{
    switch (kind) {
    case LineUrl::Kind::RawTcp: return QStringLiteral("tcp");
    case LineUrl::Kind::Rfc2217: return QStringLiteral("rfc2217");
    case LineUrl::Kind::ModbusTcp: return QStringLiteral("modbus-tcp");
    }
    return {};
}

// A host name as DNS spells it: labels of letters, digits and hyphens, not
// beginning or ending with a hyphen, joined by dots.
bool IsHostName(const QString& host)
{
    // The lookahead limits the whole name to 253 characters; a label has at most 1 + 61 + 1 = 63.
    // A dot at the end is allowed, and an IPv4 address passes too, as labels of digits.
    static const QRegularExpression name(QStringLiteral("^(?=.{1,253}$)([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)("
                                                        "\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*\\.?$"));
    return name.match(host).hasMatch();
}

} // namespace

QString LineUrl::Text() const
{
    // Put together piece by piece: a host is the user's text, never a format.
    const QString shownHost = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return SchemeOf(kind) + QStringLiteral("://") + shownHost + QLatin1Char(':') + QString::number(port);
}

bool LooksLikeLineUrl(const QString& text) { return text.contains(QStringLiteral("://")); }

std::optional<LineUrl> ParseLineUrl(const QString& text, QString& problem)
{
    const qsizetype sep = text.indexOf(QStringLiteral("://"));
    if (sep < 0) {
        problem = QStringLiteral("\"%1\" is no network address; write tcp://HOST:PORT, rfc2217://HOST:PORT or "
                                 "modbus-tcp://HOST[:PORT].")
                      .arg(text);
        return std::nullopt;
    }
    LineUrl url;
    const QString scheme = text.left(sep).toLower();
    if (scheme == QLatin1String("tcp"))
        url.kind = LineUrl::Kind::RawTcp;
    else if (scheme == QLatin1String("rfc2217"))
        url.kind = LineUrl::Kind::Rfc2217;
    else if (scheme == QLatin1String("modbus-tcp"))
        url.kind = LineUrl::Kind::ModbusTcp;
    else {
        problem = QStringLiteral("\"%1\" is no kind of line this tool knows; use tcp://, rfc2217:// or modbus-tcp://.")
                      .arg(text.left(sep + 3));
        return std::nullopt;
    }
    const QString rest = text.mid(sep + 3);
    if (rest.contains(QLatin1Char('@')) || rest.contains(QLatin1Char('/')) || rest.contains(QLatin1Char('?')) ||
        rest.contains(QLatin1Char('#'))) {
        problem = QStringLiteral("\"%1\" must name a host and a port only, with no user, path or query.").arg(text);
        return std::nullopt;
    }
    QString host, portText;
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0) {
            problem = QStringLiteral("\"%1\": an IPv6 address in brackets lacks its closing bracket.").arg(text);
            return std::nullopt;
        }
        host = rest.mid(1, close - 1);
        const QString after = rest.mid(close + 1);
        if (!after.isEmpty() && !after.startsWith(QLatin1Char(':'))) {
            problem = QStringLiteral("\"%1\": after the address in brackets only :PORT may follow.").arg(text);
            return std::nullopt;
        }
        // Takes the colon off: "[::1]:4001" leaves ":4001" after the bracket and "4001" as the
        // port; with nothing after the bracket the port stays empty.
        portText = after.mid(1);
        QHostAddress address;
        // A zone ("%eth0") names an interface of this machine, not a place on the network.
        if (host.contains(QLatin1Char('%')) || !address.setAddress(host) ||
            address.protocol() != QAbstractSocket::IPv6Protocol) {
            problem = QStringLiteral("\"%1\": \"%2\" is no IPv6 address.").arg(text, host);
            return std::nullopt;
        }
        if (after.isEmpty())
            portText.clear();
    } else {
        // The first and the last colon differ when there is more than one. In ::1:4001 nobody
        // could tell where the address ends and the port begins.
        const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
        if (colon >= 0 && rest.indexOf(QLatin1Char(':')) != colon) {
            problem = QStringLiteral("\"%1\": write an IPv6 address in brackets, e.g. [::1]:4001.").arg(text);
            return std::nullopt;
        }
        host = colon >= 0 ? rest.left(colon) : rest;
        portText = colon >= 0 ? rest.mid(colon + 1) : QString();
        if (colon >= 0 && portText.isEmpty()) {
            problem = QStringLiteral("\"%1\": a port number must follow the colon.").arg(text);
            return std::nullopt;
        }
        if (!IsHostName(host)) {
            problem = QStringLiteral("\"%1\": \"%2\" is no host name or address.").arg(text, host);
            return std::nullopt;
        }
    }
    if (host.isEmpty()) {
        problem = QStringLiteral("\"%1\" names no host.").arg(text);
        return std::nullopt;
    }
    url.host = host;
    // Only Modbus TCP has a port to fall back on; the other two kinds must name theirs.
    if (portText.isEmpty()) {
        if (url.kind != LineUrl::Kind::ModbusTcp) {
            problem = QStringLiteral("\"%1\" needs a port: %2://HOST:PORT.").arg(text, scheme);
            return std::nullopt;
        }
        url.port = kModbusTcpPort;
        return url;
    }
    // Digits only, as toInt would take a sign as well. Five digits cannot overflow an int; 70000
    // fits the pattern and fails the range below, and text that does not fit becomes 0 and fails
    // there too.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    const int port = digits.match(portText).hasMatch() ? portText.toInt() : 0;
    if (port < 1 || port > 65535) {
        problem = QStringLiteral("\"%1\": the port must be a number from 1 to 65535.").arg(text);
        return std::nullopt;
    }
    url.port = port;
    return url;
}
