#include "HelpTexts.h"

#include "MakerAddress.h"

#include <QCoreApplication>

namespace {
// The context the translation files these texts under (lupdate reads the qualified calls).
struct HelpTexts
{
    Q_DECLARE_TR_FUNCTIONS(HelpTexts)
};
} // namespace

QString GuideText()
{
    return HelpTexts::tr("<h3>使用说明</h3>"
                         "<ol>"
                         "<li>在左上角选择串口和波特率（与模块一致，出厂一般为 9600），选择停止位和校验，按“打开”。"
                         "打不开时，下方状态栏说明原因和解决办法。</li>"
                         "<li>“站地址”框填写要访问的模块站地址。站地址为 0 的按钮对线上所有模块广播，"
                         "此时线上只能接一个模块。</li>"
                         "<li>各框旁的“读取”按钮读出模块的参数，“设置”按钮把框中的值写入模块。</li>"
                         "<li>下方监视窗口显示每个发送和接收的帧，CLR 清空；可从“文件”菜单保存。</li>"
                         "<li>状态栏显示打开的串口、线路设置和计数（发送、接收、丢弃、异常、无应答），单击计数清零。"
                         "请求没有应答时，请核对模块的波特率、校验、停止位和站地址。</li>"
                         "<li>串口列表只含能打开的串口；插入或拔出 USB 转串口后列表会自动更新，"
                         "也可用“串口 → 刷新串口列表”。无法打开的设备及原因见“串口 → 串口详情…”。</li>"
                         "</ol>");
}

QString AboutText(const QString& version)
{
    return HelpTexts::tr("<h3>ZRV7716 热敏电阻变送器 调试软件</h3>"
                         "<p>版本 %1</p>"
                         "<p>本软件是自由软件：您可以按照自由软件基金会发布的 GNU 通用公共许可证"
                         "（第 3 版或您选择的任何更高版本，GPL-3.0-or-later）重新发布和修改它。"
                         "本软件不提供任何担保。</p>"
                         "<p>制造商网址：<a href=\"http://%2\">%2</a></p>")
        .arg(version, kMakerWebAddress);
}
