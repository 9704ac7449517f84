#include "NetworkPorts.h"

#include "PortMap.h"
#include "SerialErrorText.h"
#include "TcpConnection.h"

namespace {

const QString kGroup = QStringLiteral("Ports");

QString KeyOf(int number) { return kGroup + QStringLiteral("/COM%1").arg(number); }

// The parser's sentence inside one of ours, which ends it.
QString WithoutFullStop(QString sentence)
{
    while (sentence.endsWith(QLatin1Char('.')))
        sentence.chop(1);
    return sentence;
}

} // namespace

NetworkPorts::NetworkPorts(std::unique_ptr<QSettings> s, DeviceOf d) : store(std::move(s)), deviceOf(std::move(d)) {}

QMap<int, QString> NetworkPorts::List() const
{
    QMap<int, QString> list;
    store->beginGroup(kGroup);
    for (const QString& key : store->childKeys()) {
        const int number = PortMap::ComNumber(key);
        const QString value = store->value(key).toString().trimmed();
        if (number > 0 && LooksLikeLineUrl(value))
            list.insert(number, value);
    }
    store->endGroup();
    return list;
}

NetworkPorts::Outcome NetworkPorts::Add(int number, const QString& urlText)
{
    const QString port = QStringLiteral("COM%1").arg(number);
    if (number < 1 || number > kHighestNumber)
        return {false, tr("串口号须在 1 到 %1 之间。").arg(kHighestNumber)};
    QString problem;
    const std::optional<LineUrl> url = ParseLineUrl(urlText.trimmed(), problem);
    if (!url)
        return {false, tr("地址“%1”无效：%2。可用的写法：tcp://主机:端口、rfc2217://主机:端口、"
                          "modbus-tcp://主机[:端口]。")
                           .arg(urlText.trimmed(), WithoutFullStop(problem))};
    if (const QString kept = store->value(KeyOf(number)).toString().trimmed(); !kept.isEmpty())
        return {false, tr("%1 已设为 %2：请先删除它，或换一个串口号。").arg(port, kept)};
    if (const QString device = deviceOf ? deviceOf(number) : QString(); !device.isEmpty())
        return {false, tr("%1 已用于 %2：请换一个串口号。").arg(port, device)};
    store->setValue(KeyOf(number), url->Text());
    return Saved(tr("已添加 %1 → %2。").arg(port, url->Text()));
}

NetworkPorts::Outcome NetworkPorts::Remove(int number)
{
    if (!List().contains(number))
        return {false, tr("COM%1 不是网络串口。").arg(number)};
    store->remove(KeyOf(number));
    return Saved(tr("已删除 COM%1。").arg(number));
}

// The store writes its file whole, through a temporary file renamed over it.
NetworkPorts::Outcome NetworkPorts::Saved(const QString& message)
{
    store->sync();
    if (store->status() != QSettings::NoError)
        return {false, tr("设置无法保存到 %1：请检查该文件及其文件夹的权限。").arg(store->fileName())};
    return {true, message};
}

QString NetworkPorts::Test(const QString& urlText, const Connector& connect)
{
    QString problem;
    const std::optional<LineUrl> url = ParseLineUrl(urlText.trimmed(), problem);
    if (!url)
        return tr("地址“%1”无效：%2。").arg(urlText.trimmed(), WithoutFullStop(problem));
    SerialError why = connect(*url, kTestTimeoutMs);
    if (why.ok())
        return tr("已连接到 %1。").arg(url->Text());
    why.device = url->Text();
    return tr("无法连接到 %1：%2。").arg(url->Text(), NetworkFailureReason(why));
}

SerialError NetworkPorts::ConnectOnce(const LineUrl& url, int timeoutMs)
{
    TcpConnection connection;
    const SerialError why = connection.Connect(url, timeoutMs);
    connection.Close();
    return why;
}
