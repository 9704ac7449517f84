/*
 * Turns readings and values in hundredths into text; the sensor fault is tested first, so a failed
 * sensor gives the word and its raw number is not shown.
 */
#include "ReadingText.h"

#include "ReplyDecoder.h"
#include "ScaledText.h"

#include <QCoreApplication>

QString ShownText(const Reading& reading)
{
    if (reading.sensorFault)
        return QCoreApplication::translate("ReplyDecoder", "错误");
    return ReadingDigits(reading);
}

QString ToolText(const Reading& reading)
{
    if (reading.sensorFault)
        return QCoreApplication::translate("ReplyDecoder", "错误");
    return FixedScaledText(reading.raw, reading.divisor);
}

QString HundredthsText(int64_t hundredths) { return FixedScaledText(hundredths, 100); }
