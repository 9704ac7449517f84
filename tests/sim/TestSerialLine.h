#pragma once
// A bare termios serial port for the line tests: any rate (custom ones via
// termios2), parity and stop bits, and reads bounded by a deadline.

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

class TestSerialLine
{
public:
    enum class Parity { None, Odd, Even };

    TestSerialLine() = default;
    TestSerialLine(const TestSerialLine&) = delete;
    TestSerialLine& operator=(const TestSerialLine&) = delete;
    ~TestSerialLine() { close(); }

    bool open(const QString& path, uint32_t baud, Parity parity = Parity::None, int stopBits = 1);
    void close();
    bool isOpen() const { return m_fd >= 0; }

    bool write(const QByteArray& bytes);
    // Reads until `expected` bytes have come or the time is up; returns what came.
    QByteArray read(qsizetype expected, int timeoutMs);
    // As read, but each piece as one read gave it: the packets the line handed over.
    QList<QByteArray> readPieces(qsizetype expected, int timeoutMs);
    // Sends a request and waits for a reply of the given length.
    QByteArray transact(const QByteArray& request, qsizetype expected, int timeoutMs = 1000);

private:
    int m_fd = -1;
};
