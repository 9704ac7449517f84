#include "ReadingText.h"

#include "ReplyDecoder.h"

#include <QCoreApplication>

QString ShownText(const Reading& reading)
{
    if (reading.sensorFault)
        return QCoreApplication::translate("ReplyDecoder", "错误");
    return ReadingDigits(reading);
}
