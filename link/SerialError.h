#pragma once
// Why a serial call failed, kept so that the fronts can tell the operator what
// to do: the window's status bar and port details, the command line's messages.

#include <QSerialPort>
#include <QString>

enum class SerialErrorKind {
    None,             // the last call succeeded
    Absent,           // no such device (unplugged, wrong path)
    PermissionDenied, // the device exists, this user may not open it (see group)
    Busy,             // another program holds the port (an exclusive open or a lock file; see holder)
    SettingsRefused,  // the line refused a rate, parity, stop bits or data bits
    LineVanished,     // the device went away while open (a read or write failed)
    NoLineCode,       // the rate has no code in the serial library (43000, 56000)
    Other,
};

struct SerialError
{
    SerialErrorKind kind = SerialErrorKind::None;
    QString device; // the device path the call was about
    QString text;   // the system's own words (Qt's errorString() or strerror)
    QString holder; // Busy: the program holding the port, e.g. "minicom (pid 4711)", when the system tells;
                    // PermissionDenied: the user owning the device, who may open it when the group may not
    QString group;  // PermissionDenied: the device's group when its members may read and write it, e.g.
                    // "dialout"; empty when joining its group would not help

    // By kind, so that no call site fills the fields by position.
    static SerialError Ok(const QString& device) { return {SerialErrorKind::None, device, {}, {}, {}}; }
    static SerialError Absent(const QString& device, const QString& text)
    {
        return Of(SerialErrorKind::Absent, device, text);
    }
    static SerialError PermissionDenied(const QString& device, const QString& text, const QString& group = {})
    {
        return {SerialErrorKind::PermissionDenied, device, text, {}, group};
    }
    static SerialError Busy(const QString& device, const QString& text, const QString& holder = {})
    {
        return {SerialErrorKind::Busy, device, text, holder, {}};
    }
    static SerialError SettingsRefused(const QString& device, const QString& text)
    {
        return Of(SerialErrorKind::SettingsRefused, device, text);
    }
    static SerialError LineVanished(const QString& device, const QString& text)
    {
        return Of(SerialErrorKind::LineVanished, device, text);
    }
    static SerialError NoLineCode(const QString& device, const QString& text = {})
    {
        return Of(SerialErrorKind::NoLineCode, device, text);
    }
    static SerialError Other(const QString& device, const QString& text)
    {
        return Of(SerialErrorKind::Other, device, text);
    }
    // A kind that carries neither holder nor group.
    static SerialError Of(SerialErrorKind kind, const QString& device, const QString& text)
    {
        return {kind, device, text, {}, {}};
    }

    bool ok() const { return kind == SerialErrorKind::None; }
    bool operator==(const SerialError&) const = default;
};

// Why opening device failed, told apart as far as the system lets us: Qt reports
// "no permission" and "held by another program" both as PermissionError, so this
// looks at the device's mode and group, the processes that have it open
// (/proc/*/fd, where readable) and the lock file's owner.
SerialError DiagnoseOpenFailure(const QString& device, QSerialPort::SerialPortError qtError, const QString& qtText);

// The same for an open that failed with a plain errno (open(2), libmodbus's modbus_connect).
SerialError DiagnoseOpenErrno(const QString& device, int error);

// A short English name of the kind, for logs and the command line's --json output.
QString SerialErrorKindName(SerialErrorKind kind);
