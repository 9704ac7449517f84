#include "ModuleSetupIo.h"

std::optional<ModuleSetup> ReadModuleSetup(ModuleSession& session, QString& error)
{
    const QList<uint16_t> addresses = {Reg::Station, Reg::BaudCode, Reg::StopCode, Reg::ParityCode, Reg::HardwareId,
                                       Reg::Offset1, Reg::Offset2,  Reg::BValue1,  Reg::BValue2};
    RtuReply failure;
    const std::optional<QMap<uint16_t, uint16_t>> v = session.Read(addresses, failure);
    if (!v) {
        error = QStringLiteral("Reading the set-up at %1 failed: %2.").arg(session.Where(), ReplyFailureText(failure));
        return std::nullopt;
    }
    ModuleSetup s;
    s.station = v->value(Reg::Station);
    s.baudCode = v->value(Reg::BaudCode);
    s.stopCode = v->value(Reg::StopCode);
    s.parityCode = v->value(Reg::ParityCode);
    s.offset1 = static_cast<int16_t>(v->value(Reg::Offset1));
    s.offset2 = static_cast<int16_t>(v->value(Reg::Offset2));
    // B values are kept as the window writes them: the 16 bits in two's complement.
    s.b1 = static_cast<int16_t>(v->value(Reg::BValue1));
    s.b2 = static_cast<int16_t>(v->value(Reg::BValue2));
    s.id = v->value(Reg::HardwareId);
    return s;
}

std::optional<QString> SetupRefusal(const ModuleSetup& setup, bool checkStation)
{
    if (checkStation && (setup.station < 1 || setup.station > kHighestStation))
        return QStringLiteral("The key \"station\" holds %1; on the command line a station is 1 to 247.")
            .arg(setup.station);
    if (setup.stopCode == 1)
        return QStringLiteral("The key \"stop-code\" holds 1 (1.5 stop bits), which the serial line here cannot "
                              "run; it must be 0 (1 stop bit) or 2 (2 stop bits).");
    return std::nullopt;
}
