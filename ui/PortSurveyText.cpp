/*
 * Turns surveyed ports into the words shown to the operator: single cells, whole rows, a one-line
 * summary and a text for copying. The small functions each word one property, PortDetailsRow puts
 * them together, and PortDetailsText joins the header and the rows. Nothing is stored here, so
 * each call uses the language active at that moment.
 */
#include "PortSurveyText.h"

#include "SerialErrorText.h"

#include <QCoreApplication>

namespace {
// The context the translation files these texts under (lupdate reads the qualified calls).
struct PortSurveyText
{
    Q_DECLARE_TR_FUNCTIONS(PortSurveyText)
};
} // namespace

// Number 3 gives "COM3"; zero or a negative number means the port has none and gives a dash.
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

// The order of the tests matters: a port this program holds is named as such first, and a missing
// number is reported before the error kind is looked at.
QString OpenabilityText(const SurveyedPort& port)
{
    if (port.ours)
        return PortSurveyText::tr("本程序已打开");
    if (port.opens)
        return PortSurveyText::tr("可以打开");
    if (port.number <= 0)
        return PortSurveyText::tr("没有串口号");
    switch (port.why.kind) {
    case SerialErrorKind::PermissionDenied: return PortSurveyText::tr("无权限");
    case SerialErrorKind::Busy: return PortSurveyText::tr("被占用");
    case SerialErrorKind::Absent: return PortSurveyText::tr("不存在");
    case SerialErrorKind::SettingsRefused: return PortSurveyText::tr("拒绝设置");
    case SerialErrorKind::LineVanished: return PortSurveyText::tr("已断开");
    case SerialErrorKind::NoLineCode: return PortSurveyText::tr("无线路代码");
    case SerialErrorKind::None:
    case SerialErrorKind::Other: break;
    }
    return PortSurveyText::tr("无法打开");
}

QString OpenabilityReason(const SurveyedPort& port)
{
    if (port.opens)
        return {};
    if (port.number <= 0)
        return PortSurveyText::tr("%1 没有串口号：请在设置文件的 [Ports] 组或 ZRV7716_PORTS 中给它一个。")
            .arg(port.device);
    // Works on a copy, so the device name can be filled in for the message without changing the
    // survey.
    SerialError why = port.why;
    if (why.device.isEmpty())
        why.device = port.device;
    return SerialErrorStatus(why, PortNumberText(port), 0);
}

// Gives the count and the reason for the first port only: with three unopenable ports it says 3
// and explains the first. An empty result means there is nothing to report.
QString UnopenableSummary(const QList<SurveyedPort>& survey)
{
    const QList<SurveyedPort> closed = Unopenable(survey);
    if (closed.isEmpty())
        return {};
    const QString first = OpenabilityReason(closed.first());
    if (closed.size() == 1)
        return PortSurveyText::tr("未列出 1 个打不开的串口：%1").arg(first);
    // The count is filled in before the reason, so a percent sign with a digit inside the reason
    // is not taken for a place marker.
    return PortSurveyText::tr("未列出 %1 个打不开的串口（见“串口详情”），第一个：%2").arg(closed.size()).arg(first);
}

QStringList PortDetailsHeader()
{
    return {PortSurveyText::tr("串口号"),        PortSurveyText::tr("设备"),   PortSurveyText::tr("by-id 名称"),
            PortSurveyText::tr("USB 厂商:产品"), PortSurveyText::tr("序列号"), PortSurveyText::tr("说明"),
            PortSurveyText::tr("能否打开"),      PortSurveyText::tr("原因")};
}

// The cells must stay in the order of PortDetailsHeader, since the table and the copied text match
// them by position alone. Manufacturer and description share one cell, joined by a space only when
// both are present.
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

// Tabs between cells and a line end after every row let the text be pasted into a spreadsheet. An
// empty survey still gives the header line.
QString PortDetailsText(const QList<SurveyedPort>& survey)
{
    const QString crlf = QStringLiteral("\r\n");
    QString text = PortDetailsHeader().join(QLatin1Char('\t')) + crlf;
    for (const SurveyedPort& port : survey)
        text += PortDetailsRow(port).join(QLatin1Char('\t')) + crlf;
    return text;
}
