/*
 * Carries the line's bytes over a non-blocking TCP socket, serving one client at a time. Listen
 * must succeed first; after that each call of Service does one thing, either accepting a waiting
 * client or draining what the present one has sent. The client descriptor is the shared state: -1
 * sends Service to the listener and makes Write do nothing. A lost connection is noticed and
 * closed in Service, not in Write.
 */
#include "TcpLine.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::string Failure(const std::string& what) { return what + ": " + std::strerror(errno); }

// Gives the address in numbers, without a name lookup, or an empty string on failure. The brackets
// keep the colons of an IPv6 address apart from the one before the port.
std::string AddressOf(const sockaddr_storage& socketAddress, socklen_t length)
{
    char host[NI_MAXHOST] = {};
    char port[NI_MAXSERV] = {};
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&socketAddress), length, host, sizeof host, port, sizeof port,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return {};
    if (socketAddress.ss_family == AF_INET6)
        return "[" + std::string(host) + "]:" + port;
    return std::string(host) + ":" + port;
}

} // namespace

bool TcpLine::Listen(const std::string& host, uint16_t port, std::string& error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int code = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); code != 0) {
        error = host + ": " + gai_strerror(code);
        return false;
    }
    // Stands if there is nothing to try. Each failed candidate overwrites it, so the last failure
    // is the one reported; after a success the text means nothing.
    error = "no address for " + host;
    // Stops at the first address that can be listened on, so a name with both an IPv6 and an IPv4
    // address is served on just one of them.
    for (const addrinfo* candidate = found; candidate && listener < 0; candidate = candidate->ai_next) {
        const int fd = ::socket(candidate->ai_family, candidate->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                candidate->ai_protocol);
        if (fd < 0) {
            error = Failure("socket");
            continue;
        }
        const int on = 1;
        // Lets a restarted program bind the port while old connections on it are still in
        // TIME_WAIT.
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(fd, candidate->ai_addr, candidate->ai_addrlen) != 0 || ::listen(fd, 4) != 0) {
            // The message is built before the close, which could change errno.
            error = Failure("listen on " + host + ":" + service);
            ::close(fd);
            continue;
        }
        listener = fd;
    }
    freeaddrinfo(found);
    if (listener < 0)
        return false;
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    // Asks the system for the address really bound, since a requested port of 0 has been replaced
    // by a free one.
    getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &length);
    address = AddressOf(bound, length);
    return true;
}

void TcpLine::Close()
{
    DropClient();
    if (listener >= 0)
        ::close(listener);
    listener = -1;
}

// The caller passes an empty array: whether it is still empty decides between Nothing, Received
// and Dropped. Bytes sent along with a new connection are read by the call after the one that
// returns Connected.
TcpLine::Event TcpLine::Service(QByteArray& received)
{
    if (client < 0) {
        client = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0)
            return Event::Nothing;
        // Each reply (or packet of one) leaves at once, not held back for more.
        const int on = 1;
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        return Event::Connected;
    }
    char chunk[512];
    for (;;) {
        const ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
        if (n > 0) {
            received.append(chunk, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return received.isEmpty() ? Event::Nothing : Event::Received;
        // The client closed its end, or the connection broke: what came before
        // is served first, the next read tells again.
        if (!received.isEmpty())
            return Event::Received;
        DropClient();
        return Event::Dropped;
    }
}

void TcpLine::Write(const QByteArray& bytes)
{
    qsizetype done = 0;
    // send may take only part of the bytes, so the loop goes on from done. A full buffer or a
    // broken connection ends it, and the rest is dropped.
    while (client >= 0 && done < bytes.size()) {
        // MSG_NOSIGNAL: a client that has gone must not end the program with SIGPIPE.
        const ssize_t n =
            ::send(client, bytes.constData() + done, static_cast<size_t>(bytes.size() - done), MSG_NOSIGNAL);
        if (n > 0)
            done += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return;
    }
}

void TcpLine::DropClient()
{
    if (client < 0)
        return;
    ::shutdown(client, SHUT_WR);
    ::close(client);
    client = -1;
}
