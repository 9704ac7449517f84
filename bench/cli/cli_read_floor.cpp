// The floor under `zrv7716-cli read temps`: the least a program standing on Qt
// Core and Qt Serial Port can do for the same one read. It makes a
// QCoreApplication, opens the port with QSerialPort (its lock file included),
// sets 9600 8N1, sends the request the command line sends for the two
// temperatures (station 1, function 3, registers 0x0028 and 0x0029) and waits
// for the nine bytes of the reply. No parsing of options, no checks of the
// reply, no output. bench_cli_start runs it beside the command line, so that
// what the command line costs above it can be told from what Qt and the
// dynamic loader cost.
//   cli_read_floor DEVICE         exit 0 when nine bytes came back
#include <QCoreApplication>
#include <QSerialPort>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QSerialPort port;
    port.setPortName(QString::fromLocal8Bit(argv[1]));
    if (!port.open(QIODevice::ReadWrite) || !port.setBaudRate(9600) || !port.setDataBits(QSerialPort::Data8) ||
        !port.setParity(QSerialPort::NoParity) || !port.setStopBits(QSerialPort::OneStop) ||
        !port.setFlowControl(QSerialPort::NoFlowControl))
        return 1;
    static const char request[] = {0x01, 0x03, 0x00, 0x28, 0x00, 0x02, 0x44, 0x03};
    if (port.write(request, sizeof request) != qint64(sizeof request) || !port.waitForBytesWritten(1000))
        return 1;
    QByteArray reply;
    while (reply.size() < 9 && port.waitForReadyRead(1000))
        reply += port.readAll();
    return reply.size() >= 9 ? 0 : 1;
}
