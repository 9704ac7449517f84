#include "SerialError.h"

SerialError DiagnoseOpenFailure(const QString& device, QSerialPort::SerialPortError, const QString& qtText)
{
    return {SerialErrorKind::Other, device, qtText, {}, {}};
}

QString SerialErrorKindName(SerialErrorKind kind)
{
    switch (kind) {
    case SerialErrorKind::None: return QStringLiteral("none");
    case SerialErrorKind::Absent: return QStringLiteral("absent");
    case SerialErrorKind::PermissionDenied: return QStringLiteral("permission");
    case SerialErrorKind::Busy: return QStringLiteral("busy");
    case SerialErrorKind::SettingsRefused: return QStringLiteral("settings");
    case SerialErrorKind::LineVanished: return QStringLiteral("vanished");
    case SerialErrorKind::NoLineCode: return QStringLiteral("no-line-code");
    case SerialErrorKind::Other: return QStringLiteral("other");
    }
    return QStringLiteral("other");
}
