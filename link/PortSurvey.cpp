/*
 * Joins the port map, the system's report and the by-id links into one list of devices and probes
 * the numbered ones. SurveyNow gathers the three sources from the machine and hands them, with a
 * probe over the serial library, to SurveyPorts, which matches them by canonical path. Unopenable
 * then filters such a list.
 */
#include "PortSurvey.h"

#include "PComm.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

QString CanonicalDevice(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

QList<SurveyedPort> SurveyPorts(const QMap<int, QString>& numbered, const QList<SystemPort>& system,
                                const QMap<QString, QString>& byIdOf, const TryOpen& tryOpen, int heldOpen)
{
    // Holds pointers into `system`, which outlives the call. A path that does not resolve is kept
    // as given, and describe builds its key the same way, so both sides still meet.
    QMap<QString, const SystemPort*> systemOf; // canonical (or given) path -> report
    for (const SystemPort& s : system) {
        const QString canonical = CanonicalDevice(s.path);
        systemOf.insert(canonical.isEmpty() ? s.path : canonical, &s);
    }

    QList<SurveyedPort> survey;
    auto describe = [&](SurveyedPort& p) {
        p.canonical = CanonicalDevice(p.device);
        const QString key = p.canonical.isEmpty() ? p.device : p.canonical;
        p.byId = byIdOf.value(key);
        // take() removes the match, so what remains after the numbered loop is the devices without
        // a number.
        if (const SystemPort* s = systemOf.take(key)) {
            p.description = s->description;
            p.manufacturer = s->manufacturer;
            p.serialNumber = s->serialNumber;
            p.vendorId = s->vendorId;
            p.productId = s->productId;
        }
    };

    for (auto it = numbered.cbegin(); it != numbered.cend(); ++it) {
        SurveyedPort p;
        p.number = it.key();
        p.device = it.value();
        describe(p);
        // Counted as opening, so Unopenable passes over it.
        if (p.number == heldOpen) {
            p.ours = p.opens = true;
        } else {
            p.why = tryOpen(p.number);
            p.opens = p.why.ok();
            if (p.why.device.isEmpty() && !p.opens)
                p.why.device = p.device;
        }
        survey.append(p);
    }
    // A separate list of the pointers, because describe takes entries out of systemOf while this
    // loop runs.
    const QList<const SystemPort*> unnumbered = systemOf.values();
    for (const SystemPort* s : unnumbered) {
        SurveyedPort p;
        p.device = s->path;
        describe(p);
        p.why = SerialError::Other(p.device, QStringLiteral("no COM number"));
        survey.append(p);
    }
    return survey;
}

// A busy COM3 whose device resolves is kept; a COM3 with kind Absent and an empty canonical path
// is left out.
QList<SurveyedPort> Unopenable(const QList<SurveyedPort>& survey)
{
    QList<SurveyedPort> closed;
    for (const SurveyedPort& p : survey) {
        // A name in the map whose device does not exist is no device the operator
        // could miss; an adapter unplugged since counts once it is back. A device
        // without a number was not tried (only a backend without the port map has them).
        if (!p.opens && p.number > 0 && !(p.why.kind == SerialErrorKind::Absent && p.canonical.isEmpty()))
            closed.append(p);
    }
    return closed;
}

QList<SystemPort> SystemPorts()
{
    QList<SystemPort> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        SystemPort p;
        p.path = info.systemLocation();
        p.description = info.description();
        p.manufacturer = info.manufacturer();
        p.serialNumber = info.serialNumber();
        // Without the check a device that has no identifier would report 0 as if it were one; this
        // way the optional stays empty.
        if (info.hasVendorIdentifier())
            p.vendorId = info.vendorIdentifier();
        if (info.hasProductIdentifier())
            p.productId = info.productIdentifier();
        ports.append(p);
    }
    return ports;
}

QMap<QString, QString> ByIdLinks(const QString& folder)
{
    QMap<QString, QString> links;
    const QDir dir(folder);
    // QDir::System is needed because these links lead to device nodes, not regular files. It also
    // lists broken links, which the empty canonical path below weeds out.
    for (const QFileInfo& link : dir.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const QString target = link.canonicalFilePath();
        if (!target.isEmpty())
            links.insert(target, link.absoluteFilePath());
    }
    return links;
}

QList<SurveyedPort> SurveyNow(int heldOpen)
{
    PComm::Backend& serial = PComm::CurrentBackend();
    QMap<int, QString> numbered;
    for (int n : serial.PortNumbers())
        numbered.insert(n, serial.DeviceName(n));
    const TryOpen tryOpen = [](int n) {
        SerialError why;
        if (sio_open(n) != PComm::SIO_OK) {
            why = PComm::LastError(n);
            if (why.ok())
                why.kind = SerialErrorKind::Other; // a backend that keeps no reason
        }
        sio_close(n);
        return why;
    };
    return SurveyPorts(numbered, SystemPorts(), ByIdLinks(), tryOpen, heldOpen);
}
