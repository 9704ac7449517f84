#include "PortSurveyText.h"

#include "SerialErrorText.h"

#include <QCoreApplication>

namespace {
QString tr(const char* text) { return QCoreApplication::translate("PortSurveyText", text); }
} // namespace

QString PortNumberText(const SurveyedPort& port)
{
    return port.number > 0 ? QStringLiteral("COM%1").arg(port.number) : QStringLiteral("—");
}

QString UsbIdText(const SurveyedPort& port)
{
    if (!port.vendorId && !port.productId)
        return {};
    auto hex = [](const std::optional<quint16>& id) {
        return id ? QStringLiteral("%1").arg(*id, 4, 16, QLatin1Char('0')) : QStringLiteral("????");
    };
    return hex(port.vendorId) + QLatin1Char(':') + hex(port.productId);
}

QString OpenabilityText(const SurveyedPort& port)
{
    if (port.ours)
        return tr("本程序已打开");
    if (port.opens)
        return tr("可以打开");
    if (port.number <= 0)
        return tr("没有串口号");
    switch (port.why.kind) {
    case SerialErrorKind::PermissionDenied: return tr("无权限");
    case SerialErrorKind::Busy: return tr("被占用");
    case SerialErrorKind::Absent: return tr("不存在");
    case SerialErrorKind::SettingsRefused: return tr("拒绝设置");
    case SerialErrorKind::LineVanished: return tr("已断开");
    case SerialErrorKind::NoLineCode: return tr("无线路代码");
    case SerialErrorKind::None:
    case SerialErrorKind::Other: break;
    }
    return tr("无法打开");
}

QString OpenabilityReason(const SurveyedPort& port)
{
    if (port.opens)
        return {};
    if (port.number <= 0)
        return tr("%1 没有串口号：请在设置文件的 [Ports] 组或 ZRV7716_PORTS 中给它一个。").arg(port.device);
    SerialError why = port.why;
    if (why.device.isEmpty())
        why.device = port.device;
    return SerialErrorStatus(why, PortNumberText(port), 0);
}

QString UnopenableSummary(const QList<SurveyedPort>& survey)
{
    const QList<SurveyedPort> closed = Unopenable(survey);
    if (closed.isEmpty())
        return {};
    const QString first = OpenabilityReason(closed.first());
    if (closed.size() == 1)
        return tr("未列出 1 个打不开的串口：%1").arg(first);
    return tr("未列出 %1 个打不开的串口（见“串口详情”），第一个：%2").arg(closed.size()).arg(first);
}

QStringList PortDetailsHeader()
{
    return {tr("串口号"), tr("设备"), tr("by-id 名称"), tr("USB 厂商:产品"),
            tr("序列号"), tr("说明"), tr("能否打开"),   tr("原因")};
}

QStringList PortDetailsRow(const SurveyedPort& port)
{
    QString description = port.description;
    if (!port.manufacturer.isEmpty())
        description = description.isEmpty() ? port.manufacturer : port.manufacturer + QLatin1Char(' ') + description;
    return {PortNumberText(port),
            port.device,
            port.byId,
            UsbIdText(port),
            port.serialNumber,
            description,
            OpenabilityText(port),
            OpenabilityReason(port)};
}

QString PortDetailsText(const QList<SurveyedPort>& survey)
{
    const QString crlf = QStringLiteral("\r\n");
    QString text = PortDetailsHeader().join(QLatin1Char('\t')) + crlf;
    for (const SurveyedPort& port : survey)
        text += PortDetailsRow(port).join(QLatin1Char('\t')) + crlf;
    return text;
}
