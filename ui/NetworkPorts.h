#pragma once
// The network ports the operator keeps in the settings store: COM numbers in the
// group "Ports" that hold a network URL (COM20 = tcp://line3-server:4001), as the
// port map reads them. Added only with a URL that names one place to connect to
// and a COM number nothing else uses; tested by a connection with a short time-out.

#include "LineUrl.h"
#include "SerialError.h"

#include <QCoreApplication>
#include <QMap>
#include <QSettings>
#include <QString>
#include <functional>
#include <memory>

class NetworkPorts
{
    Q_DECLARE_TR_FUNCTIONS(NetworkPorts)

public:
    // What the port map gives the number now, from any source; empty when it is free.
    using DeviceOf = std::function<QString(int number)>;
    // Connects to the URL within timeoutMs, then closes; kind None when it connected.
    using Connector = std::function<SerialError(const LineUrl& url, int timeoutMs)>;

    static constexpr int kTestTimeoutMs = 1500;
    static constexpr int kHighestNumber = 999;

    NetworkPorts(std::unique_ptr<QSettings> store, DeviceOf deviceOf);

    // COM number -> URL, from the store now.
    QMap<int, QString> List() const;

    struct Outcome
    {
        bool done = false;
        QString message; // what was done, or why nothing was
    };
    // Stores COM number -> the URL in its plain form; nothing is stored when the
    // URL is bad, the number is out of range or already used.
    Outcome Add(int number, const QString& urlText);
    Outcome Remove(int number);
    // Says "connected" or why not.
    static QString Test(const QString& urlText, const Connector& connect);

    // The program's own: a TCP connection of the network lines.
    static SerialError ConnectOnce(const LineUrl& url, int timeoutMs);

private:
    Outcome Saved(const QString& message);

    std::unique_ptr<QSettings> store;
    DeviceOf deviceOf;
};
