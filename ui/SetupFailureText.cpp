#include "SetupFailureText.h"

#include "RegisterMap.h"
#include "RequestCycle.h"
#include "RequestMessages.h"
#include "TranslatingPrompt.h"

#include <QCoreApplication>

namespace {

// What a step reads or writes, named as the main window's frame that shows it.
QString StepName(uint16_t address)
{
    const char* caption = "ID";
    switch (address) {
    case Reg::Station: caption = QT_TRANSLATE_NOOP("Layout", "站地址设置"); break;
    case Reg::BaudCode: caption = QT_TRANSLATE_NOOP("Layout", "波特率"); break;
    case Reg::StopCode: caption = QT_TRANSLATE_NOOP("Layout", "停止位"); break;
    case Reg::ParityCode: caption = QT_TRANSLATE_NOOP("Layout", "校验"); break;
    case Reg::Offset1:
    case Reg::Offset2: caption = QT_TRANSLATE_NOOP("Layout", "偏移值设置"); break;
    case Reg::BValue1:
    case Reg::BValue2: caption = QT_TRANSLATE_NOOP("Layout", "传感器B值设置"); break;
    default: break;
    }
    return QCoreApplication::translate("Layout", caption);
}

} // namespace

// The texts keep the context "SetupTransfer" that their translations have.
QString SetupFailureText(const SetupFailure& f)
{
    using Kind = SetupFailure::Kind;
    switch (f.kind) {
    case Kind::Cancelled: return QCoreApplication::translate("SetupTransfer", "已取消。");
    case Kind::Refused:
        return f.refusal ? TranslatedMessage(RefusalText(*f.refusal))
                         : QCoreApplication::translate("SetupTransfer", "无法生成请求。");
    case Kind::NoRequest: return QCoreApplication::translate("SetupTransfer", "无法生成请求。");
    case Kind::PortClosed: return TranslatedMessage(RequestCycle::PortClosedMessage);
    case Kind::DeviceGone: return QCoreApplication::translate("SetupTransfer", "设备已断开：请等它回来后再试。");
    case Kind::SearchRunning: return QCoreApplication::translate("SetupTransfer", "自动查找进行中，请稍后再试");
    case Kind::NoReply:
        return QCoreApplication::translate("SetupTransfer", "模块没有回答（%1）。").arg(StepName(f.address));
    case Kind::Interrupted: return QCoreApplication::translate("SetupTransfer", "被主窗口的请求打断，请重试");
    case Kind::WrongReply:
        return QCoreApplication::translate("SetupTransfer", "模块的回答不符合请求（%1）。").arg(StepName(f.address));
    case Kind::Exception:
        return QCoreApplication::translate("SetupTransfer", "模块拒绝了请求（%1），异常码 %2。")
            .arg(StepName(f.address))
            .arg(f.exceptionCode);
    case Kind::LineNotFollowed:
        return QCoreApplication::translate("SetupTransfer", "模块已改用新的通讯设置，本机串口无法跟随（%1）。")
            .arg(StepName(f.address));
    }
    return QString();
}
