#pragma once
// The line of a module reached through the network, one class per kind of
// server (see LineUrl): each connects where the user pointed it and nowhere else.
// Open takes the URL as its device.
//   RawTcpLine     the bytes of the connection are the line's; the server keeps its settings.
//   Rfc2217Line    telnet with the COM-PORT-OPTION: the line's settings are sent and acknowledged.
//   ModbusTcpLine  a Modbus TCP gateway: an RTU frame written goes out as an ADU with a
//                  transaction id, and only the reply with that id comes back, as an RTU frame.

#include "Line.h"
#include "LineUrl.h"
#include "Mbap.h"
#include "TcpConnection.h"
#include "TelnetStream.h"

#include <optional>

class RawTcpLine final : public ILine
{
public:
    explicit RawTcpLine(QObject* parent = nullptr);
    SerialError Open(const QString& device) override;
    bool Configure(const LineSettings&) override { return true; } // the server's to set
    void Discard() override {}
    void Write(const QByteArray& bytes) override { connection.Write(bytes); }
    void Close() override { connection.Close(); }
    AdapterFacts Adapter() const override;

private:
    LineUrl url;
    TcpConnection connection;
};

class Rfc2217Line final : public ILine
{
public:
    // How long the server may take to acknowledge the option and each setting.
    static constexpr int kAnswerTimeoutMs = 2000;

    explicit Rfc2217Line(QObject* parent = nullptr);
    SerialError Open(const QString& device) override;
    // Sends the rate, data size, parity and stop bits; true once the server has acknowledged each.
    bool Configure(const LineSettings& settings) override;
    void Discard() override {}
    void Write(const QByteArray& bytes) override { connection.Write(Telnet::EscapeData(bytes)); }
    void Close() override { connection.Close(); }
    AdapterFacts Adapter() const override;

private:
    void OnReceived(const QByteArray& bytes, int64_t atUs);
    void Answer(const Telnet::Event& event);
    // Waits until every command in awaited has been answered; false after the time-out.
    bool AwaitAnswers();

    LineUrl url;
    TcpConnection connection;
    Telnet::Reader reader;
    std::optional<bool> comPortAgreed; // the server's DO or DONT to our WILL COM-PORT-OPTION
    QList<uint8_t> awaited;            // commands sent and not yet answered
};

class ModbusTcpLine final : public ILine
{
public:
    explicit ModbusTcpLine(QObject* parent = nullptr);
    SerialError Open(const QString& device) override;
    bool Configure(const LineSettings&) override { return true; } // the gateway's line is its own
    // Forgets the request under way: its reply, should it still come, is not taken.
    void Discard() override;
    void Write(const QByteArray& rtuFrame) override;
    void Close() override;
    AdapterFacts Adapter() const override;

private:
    void OnReceived(const QByteArray& bytes, int64_t atUs);

    LineUrl url;
    TcpConnection connection;
    Mbap::Reader reader;
    uint16_t nextTransaction = 1;
    std::optional<uint16_t> awaited; // the transaction id whose reply would be taken
};
