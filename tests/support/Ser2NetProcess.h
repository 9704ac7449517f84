#pragma once
// Debian's ser2net as a device server in front of a virtual module's terminal,
// on 127.0.0.1 with a configuration file of its own (the system's service and
// its ports are left alone): one raw TCP port and one RFC 2217 port, both to
// the same terminal. Runs in the foreground and is killed with the test.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

class Ser2NetProcess
{
public:
    ~Ser2NetProcess() { stop(); }

    static QString executable()
    {
        return QStandardPaths::findExecutable(QStringLiteral("ser2net"),
                                              {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    }

    // The terminal at its rate, parity and stop bits as ser2net's connector
    // writes them, e.g. "9600n81" or "19200o81".
    bool start(const QString& terminal, const QString& lineSpec = QStringLiteral("9600n81"))
    {
        rawPort = FreePort();
        rfc2217Port = FreePort();
        const QString config = folder.filePath(QStringLiteral("ser2net.yaml"));
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(QStringLiteral("connection: &raw\n"
                               "  accepter: tcp,127.0.0.1,%1\n"
                               "  connector: serialdev,%3,%4,local\n"
                               "connection: &rfc2217\n"
                               "  accepter: telnet(rfc2217),tcp,127.0.0.1,%2\n"
                               "  connector: serialdev,%3,%4,local\n")
                    .arg(rawPort)
                    .arg(rfc2217Port)
                    .arg(terminal, lineSpec)
                    .toUtf8());
        f.close();
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(executable(), {QStringLiteral("-n"), QStringLiteral("-d"), QStringLiteral("-c"), config});
        if (!process.waitForStarted(3000))
            return false;
        // Listening once a connection comes up; that connection is closed again at once.
        for (int i = 0; i < 100; ++i) {
            QTcpSocket probe;
            probe.connectToHost(QStringLiteral("127.0.0.1"), quint16(rawPort));
            if (probe.waitForConnected(100)) {
                probe.abort();
                QThread::msleep(100); // ser2net lets the terminal go again
                return true;
            }
            QThread::msleep(20);
        }
        return false;
    }
    void stop()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
    QString output() { return QString::fromUtf8(process.readAll()); }

    int rawPort = 0;
    int rfc2217Port = 0;

private:
    static int FreePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    QTemporaryDir folder;
    QProcess process;
};
