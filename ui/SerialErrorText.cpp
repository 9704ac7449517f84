#include "SerialErrorText.h"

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

} // namespace

QString PortWithDevice(const QString& portName, const QString& device)
{
    if (device.isEmpty() || device == portName)
        return portName;
    return SerialErrorText::tr("%1（%2）").arg(portName, device);
}

QString SerialErrorStatus(const SerialError& error, const QString& portName, int32_t baudrate)
{
    const QString port = PortWithDevice(portName, error.device);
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
    if (error.kind != SerialErrorKind::Other && !error.text.isEmpty())
        tip += QLatin1Char('\n') + SerialErrorText::tr("系统提示：%1").arg(error.text);
    return tip;
}
