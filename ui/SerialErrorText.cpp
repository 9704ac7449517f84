#include "SerialErrorText.h"

#include "LineUrl.h"

#include <QCoreApplication>

namespace {

// The context the translation files these texts under (lupdate reads the qualified calls).
struct SerialErrorText
{
    Q_DECLARE_TR_FUNCTIONS(SerialErrorText)
};

QString permissionAdvice(const SerialError& error)
{
    // Serial devices belong to a group whose members may open them (dialout on
    // Debian); a device owned by root's own group has no such group to join, and
    // without a group the device could not even be looked at (a private folder).
    // The core names a group only when it may read and write the device; a device
    // looked at whose group may not is for an administrator to open up.
    if (error.group.isEmpty() && !error.holder.isEmpty())
        return SerialErrorText::tr("请让管理员开放该设备的读写权限（ls -l %1 可查看）。").arg(error.device);
    if (error.group.isEmpty())
        return SerialErrorText::tr("请检查该设备及其所在文件夹的权限（ls -l %1）；"
                                   "若设备属于 dialout 组，请执行 sudo adduser $USER dialout 后重新登录。")
            .arg(error.device);
    if (error.group == QLatin1String("root"))
        return SerialErrorText::tr("请让管理员开放该设备的读写权限（ls -l %1 可查看）。").arg(error.device);
    return SerialErrorText::tr("请执行 sudo adduser $USER %1 后重新登录（设备属于 %1 组）。").arg(error.group);
}

// The system's own words, beside what the status already says. Not when the
// status names the cause more exactly than they can: the program holding the
// port (Qt then says "Permission error while locking the device", which points
// at the wrong fix), or the rights on the device, which were looked at; nor for
// an error the status words with them already.
bool SystemWordsAddSomething(const SerialError& error)
{
    if (error.text.isEmpty())
        return false;
    switch (error.kind) {
    case SerialErrorKind::Busy: return error.holder.isEmpty();
    case SerialErrorKind::PermissionDenied:
    case SerialErrorKind::Other:
    case SerialErrorKind::None: return false;
    default: return true;
    }
}

// Qt's words for a failed connection, as its sockets give them, in English or translated.
bool SaysOneOf(const QString& text, std::initializer_list<const char*> phrases)
{
    for (const char* phrase : phrases)
        for (const char* context : {"QNativeSocketEngine", "QAbstractSocket"}) {
            const QString english = QString::fromLatin1(phrase);
            const QString translated = QCoreApplication::translate(context, phrase);
            if (text.contains(english, Qt::CaseInsensitive) || (!translated.isEmpty() && text.contains(translated)))
                return true;
        }
    return false;
}

bool IsNetworkError(const SerialError& error) { return LooksLikeLineUrl(error.device); }

QString HostOf(const QString& url)
{
    QString problem;
    const std::optional<LineUrl> parsed = ParseLineUrl(url, problem);
    return parsed ? parsed->host : url;
}

} // namespace

NetworkFailure NetworkFailureOf(const SerialError& error)
{
    switch (error.kind) {
    case SerialErrorKind::None: return NetworkFailure::None;
    case SerialErrorKind::Absent: return NetworkFailure::NameNotFound;
    default: break;
    }
    if (SaysOneOf(error.text, {"Connection refused"}))
        return NetworkFailure::Refused;
    if (SaysOneOf(error.text, {"Network unreachable", "Host unreachable"}))
        return NetworkFailure::NoRoute;
    if (SaysOneOf(error.text, {"no answer in time", "Connection timed out", "Network operation timed out",
                               "Socket operation timed out"}))
        return NetworkFailure::TimeOut;
    return NetworkFailure::Other;
}

QString NetworkFailureReason(const SerialError& error)
{
    switch (NetworkFailureOf(error)) {
    case NetworkFailure::None: return {};
    case NetworkFailure::Refused:
        return SerialErrorText::tr("连接被拒绝，该端口上没有服务在监听（请检查地址、端口，以及服务器是否已开启）");
    case NetworkFailure::NoRoute: return SerialErrorText::tr("没有通往该主机的网络路由（请检查网络连接和主机地址）");
    case NetworkFailure::TimeOut: return SerialErrorText::tr("连接超时，主机没有应答（请检查主机地址、网络和防火墙）");
    case NetworkFailure::NameNotFound:
        return SerialErrorText::tr("找不到主机名 %1（请检查拼写，或改用 IP 地址）").arg(HostOf(error.device));
    case NetworkFailure::Other: break;
    }
    return error.text.isEmpty() ? SerialErrorText::tr("原因不明") : error.text;
}

QString PortWithDevice(const QString& portName, const QString& device)
{
    if (device.isEmpty() || device == portName)
        return portName;
    return SerialErrorText::tr("%1（%2）").arg(portName, device);
}

QString SerialErrorStatus(const SerialError& error, const QString& portName, int32_t baudrate)
{
    const QString port = PortWithDevice(portName, error.device);
    if (IsNetworkError(error)) {
        // A network port: it did not connect, or its connection broke.
        if (error.kind == SerialErrorKind::Absent || error.kind == SerialErrorKind::Other)
            return SerialErrorText::tr("%1无法连接：%2。").arg(port, NetworkFailureReason(error));
        if (error.kind == SerialErrorKind::LineVanished)
            return SerialErrorText::tr("%1的网络连接已断开，服务器关闭了连接或网络中断：请检查服务器和网络，"
                                       "关闭串口后重新打开。")
                .arg(port);
    }
    switch (error.kind) {
    case SerialErrorKind::None: return {};
    case SerialErrorKind::PermissionDenied:
        return SerialErrorText::tr("无权打开 %1：").arg(port) + permissionAdvice(error);
    case SerialErrorKind::Busy:
        if (!error.holder.isEmpty())
            return SerialErrorText::tr("%1正被 %2 占用：请先关闭该程序，再按“打开”。").arg(port, error.holder);
        return SerialErrorText::tr("%1正被其他程序占用（如 ModemManager 或串口终端）：请先关闭它，再按“打开”。")
            .arg(port);
    case SerialErrorKind::Absent:
        return SerialErrorText::tr("%1不存在，设备可能已拔出：请插好设备，再用“串口”菜单刷新串口列表。").arg(port);
    case SerialErrorKind::SettingsRefused:
        return SerialErrorText::tr("%1不接受波特率 %2 或所选的校验、停止位：请换一种设置再打开。")
            .arg(port)
            .arg(baudrate);
    case SerialErrorKind::NoLineCode:
        return SerialErrorText::tr("波特率 %1 在串口库中没有线路代码，串口无法以此速率打开：请选择其他波特率。")
            .arg(baudrate);
    case SerialErrorKind::LineVanished:
        return SerialErrorText::tr("%1已断开，设备在使用中消失：请检查连接，关闭串口后重新打开。").arg(port);
    case SerialErrorKind::Other: break;
    }
    if (error.text.isEmpty())
        return SerialErrorText::tr("%1无法打开。").arg(port);
    return SerialErrorText::tr("%1无法打开：%2。").arg(port, error.text);
}

QString SerialErrorToolTip(const SerialError& error, const QString& portName, int32_t baudrate)
{
    QString tip = SerialErrorStatus(error, portName, baudrate);
    if (tip.isEmpty())
        return tip;
    if (SystemWordsAddSomething(error))
        tip += QLatin1Char('\n') + SerialErrorText::tr("系统提示：%1").arg(error.text);
    return tip;
}
