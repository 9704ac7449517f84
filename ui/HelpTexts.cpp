/*
 * Supplies the guide and the about text as HTML, looked up in the installed translation on each
 * call. A text fetched after a language switch is therefore in the new language, while a string
 * already handed out stays as it was.
 */
#include "HelpTexts.h"

#include "MakerAddress.h"

#include <QCoreApplication>

namespace {
// The context the translation files these texts under (lupdate reads the qualified calls).
struct HelpTexts
{
    // Gives the plain struct a static tr() with the context "HelpTexts", without a QObject.
    // Another name here would no longer match the entries in the translation files.
    Q_DECLARE_TR_FUNCTIONS(HelpTexts)
};
} // namespace

QString GuideText()
{
    // The joined pieces form a single message, which is also its lookup key: after an edit
    // anywhere in it, the Chinese text shows until the translations carry the new source.
    return HelpTexts::tr("<h3>使用说明</h3>"
                         "<ol>"
                         "<li>在左上角选择串口和波特率（与模块一致，出厂一般为 9600），选择停止位和校验，按“打开”。"
                         "打不开时，下方状态栏说明原因和解决办法。不知道模块的串口和设置时，"
                         "先关闭串口，再用“串口 → 查找模块…”在各串口、波特率和校验上查找；"
                         "单击找到的模块，即把它的串口、线路设置和站地址填入窗口。</li>"
                         "<li>“地址”框填写要访问的模块的站地址。地址为 0 时请求对线上所有模块广播，"
                         "此时线上只能接一个模块。“站地址设置”一栏读写的是模块自己保存的站地址。</li>"
                         "<li>各框旁的“读取”按钮读出模块的参数，“设置”按钮把框中的值写入模块。</li>"
                         "<li>下方监视窗口显示每个发送和接收的帧，CLR 清空；可从“文件”菜单保存。</li>"
                         "<li>状态栏显示打开的串口、线路设置和计数（发送、接收、丢弃、异常、无应答），单击计数清零。"
                         "请求没有应答时，请核对模块的波特率、校验、停止位和站地址。</li>"
                         "<li>串口列表只含能打开的串口；插入或拔出 USB 转串口后列表会自动更新，"
                         "也可用“串口 → 刷新串口列表”。无法打开的设备及原因见“串口 → 串口详情…”。</li>"
                         "<li>“文件 → 保存参数…”把模块的全部设置保存为参数文件；“文件 → 载入参数…”检查文件，"
                         "列出与模块不同的设置，确认后写入模块并读回。</li>"
                         "<li>“工具 → 实时曲线”按所选的间隔读取温度并画出曲线，可记录为 CSV 文件；"
                         "“工具 → 校准…”按参考温度计算一个通道的新偏移值，写入并读回确认。</li>"
                         "<li>通过网络：串口服务器或 Modbus TCP 网关后面的线路可当作一个 COM 口使用：用“串口 → 网络串口…”为一个 COM 号填写地址（tcp://主机:端口、rfc2217://主机:端口 或 modbus-tcp://主机[:端口]），然后像本地串口一样选择并打开。</li>"
                         "<li>“语言 / Language”菜单在简体中文、繁体中文和英文之间切换，并记住选择。</li>"
                         "</ol>");
}

QString AboutText(const QString& version)
{
    // The address fills both %2 places, the link's target and its visible text; version "1.0"
    // gives "版本 1.0".
    return HelpTexts::tr("<h3>ZRV7716 温度变送器工具</h3>"
                         "<p>版本 %1</p>"
                         "<p>本软件是自由软件：您可以按照自由软件基金会发布的 GNU 通用公共许可证"
                         "（第 3 版或您选择的任何更高版本，GPL-3.0-or-later）重新发布和修改它。"
                         "本软件不提供任何担保。</p>"
                         "<p>制造商网址：<a href=\"http://%2\">%2</a></p>")
        .arg(version, kMakerWebAddress);
}
