/*
 * Translates the module's line codes into Qt Serial Port settings, and a port's settings into the
 * shape the timing counts with. A numeric code goes through LineCode's lookup first and through
 * the enum mapping second, so a code the lookup rejects comes out as nullopt and not as a default
 * setting.
 */
#include "SerialLineCodes.h"

QSerialPort::Parity SerialParity(LineCode::Parity parity)
{
    switch (parity) {
    case LineCode::Parity::Odd: return QSerialPort::OddParity;
    case LineCode::Parity::Even: return QSerialPort::EvenParity;
    case LineCode::Parity::None: break;
    }
    // None leaves the switch by its break, so the function has a result for a value outside the
    // enum too.
    return QSerialPort::NoParity;
}

QSerialPort::StopBits SerialStopBits(LineCode::StopBits stopBits)
{
    switch (stopBits) {
    case LineCode::StopBits::OneAndHalf: return QSerialPort::OneAndHalfStop;
    case LineCode::StopBits::Two: return QSerialPort::TwoStop;
    case LineCode::StopBits::One: break;
    }
    return QSerialPort::OneStop;
}

std::optional<QSerialPort::Parity> SerialParityOfCode(int code)
{
    const std::optional<LineCode::Parity> p = LineCode::ParityOfCode(code);
    return p ? std::optional<QSerialPort::Parity>(SerialParity(*p)) : std::nullopt;
}

std::optional<QSerialPort::StopBits> SerialStopBitsOfCode(int code)
{
    const std::optional<LineCode::StopBits> s = LineCode::StopBitsOfCode(code);
    return s ? std::optional<QSerialPort::StopBits>(SerialStopBits(*s)) : std::nullopt;
}

LineShape ShapeOf(int baud, QSerialPort::Parity parity, QSerialPort::StopBits stopBits)
{
    const LineCode::StopBits stop = stopBits == QSerialPort::TwoStop          ? LineCode::StopBits::Two
                                    : stopBits == QSerialPort::OneAndHalfStop ? LineCode::StopBits::OneAndHalf
                                                                              : LineCode::StopBits::One;
    // The shape keeps only whether there is a parity bit: odd and even take the same time on the
    // line.
    return LineShape{baud, parity != QSerialPort::NoParity, stop};
}
