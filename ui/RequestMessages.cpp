#include "RequestMessages.h"

#include <QtGlobal>

QString SelectionMessage() { return QStringLiteral(QT_TRANSLATE_NOOP("Messages", "请先选择\n")); }

QString EncodingErrorMessage(Field field)
{
    switch (field) {
    case Field::Slaveaddr: return QStringLiteral(QT_TRANSLATE_NOOP("Messages", "地址格式错误，应为0~255的整数"));
    case Field::fhGPRSaddr:
        return QStringLiteral(QT_TRANSLATE_NOOP("Messages", "站地址设置格式错误，应为0~65535的整数"));
    case Field::just1:
        return QStringLiteral(QT_TRANSLATE_NOOP("Messages", "偏移值设置CH1格式错误，应为-327.68~327.67的数值"));
    case Field::just2:
        return QStringLiteral(QT_TRANSLATE_NOOP("Messages", "偏移值设置CH2格式错误，应为-327.68~327.67的数值"));
    case Field::Array_type_CH1:
        return QStringLiteral(QT_TRANSLATE_NOOP("Messages", "传感器B值设置CH1格式错误，应为-32768~32767的数值"));
    case Field::Array_type_CH2:
        return QStringLiteral(QT_TRANSLATE_NOOP("Messages", "传感器B值设置CH2格式错误，应为-32768~32767的数值"));
    default: return QStringLiteral(QT_TRANSLATE_NOOP("Messages", "格式错误"));
    }
}

QString RefusalText(const OperatorMessage& message)
{
    if (message.kind == RefusalKind::NoSelection || !message.field)
        return SelectionMessage();
    return EncodingErrorMessage(*message.field);
}
