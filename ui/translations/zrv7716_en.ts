<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>AloneOnLineQuestion</name>
    <message>
        <source>站号 0 会到达线上的每个模块。这个模块是线上唯一的模块吗？</source>
        <translation>Station 0 reaches every module on the line. Is this module alone on it?</translation>
    </message>
    <message>
        <source>未发送：站号 0 会写入线上的每个模块。请在主窗口的“地址”中输入这个模块的站号。</source>
        <translation>Nothing sent: station 0 would write to every module on the line. Type this module&apos;s own station into the main window&apos;s &quot;Address&quot;.</translation>
    </message>
</context>
<context>
    <name>AutoSearch</name>
    <message>
        <source>, 波特率 = </source>
        <translation>, baud rate = </translation>
    </message>
    <message>
        <source>开始检测: </source>
        <translation>Trying: </translation>
    </message>
    <message>
        <source>完成检测: </source>
        <translation>Tried: </translation>
    </message>
    <message>
        <source>通讯正常</source>
        <translation>answered</translation>
    </message>
    <message>
        <source>通讯超时</source>
        <translation>timed out</translation>
    </message>
    <message>
        <source>收到: </source>
        <translation>Received: </translation>
    </message>
    <message>
        <source>检测完成!</source>
        <translation>Search done!</translation>
    </message>
</context>
<context>
    <name>BusOverviewWindow</name>
    <message>
        <source>范围无效：起始站地址不能大于结束站地址（1~247）</source>
        <translation>Invalid range: the first station may not be above the last (1 to 247)</translation>
    </message>
    <message>
        <source>正在扫描…</source>
        <translation>Sweeping…</translation>
    </message>
    <message numerus="yes">
        <source>扫描完成：找到 %n 个模块。单击模块把它的站地址填入“地址”。</source>
        <translation>
            <numerusform>Sweep done: %n module found. Click a module to type its station into &quot;Address&quot;.</numerusform>
            <numerusform>Sweep done: %n modules found. Click a module to type its station into &quot;Address&quot;.</numerusform>
        </translation>
    </message>
    <message>
        <source>已取消</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>串口未打开：请先在主窗口打开串口</source>
        <translation>The serial port is not open: open it in the main window first</translation>
    </message>
    <message>
        <source>自动查找进行中，请稍后再试</source>
        <translation>The auto search is running; try again later</translation>
    </message>
    <message>
        <source>代码 %1</source>
        <translation>code %1</translation>
    </message>
    <message>
        <source>无校验</source>
        <translation>no parity</translation>
    </message>
    <message>
        <source>奇校验</source>
        <translation>odd</translation>
    </message>
    <message>
        <source>偶校验</source>
        <translation>even</translation>
    </message>
    <message>
        <source>应答损坏</source>
        <translation>damaged replies</translation>
    </message>
    <message>
        <source>拒绝请求</source>
        <translation>refuses requests</translation>
    </message>
    <message>
        <source>站 %1 的应答多次损坏：可能有两个模块使用同一站地址（或线路设置不符）。</source>
        <translation>The replies of station %1 came back damaged more than once: two modules may share this station address (or the line settings do not match).</translation>
    </message>
    <message>
        <source>线上有多个模块：站地址 00 的“读取所有”按钮只能在线上只有一个模块时使用。</source>
        <translation>There are several modules on the line: the &quot;Read all&quot; buttons of station 00 work only with one module alone on the line.</translation>
    </message>
    <message>
        <source>有校验</source>
        <translation>parity</translation>
    </message>
    <message>
        <source>站地址 %1 已填入“地址”：主窗口的按钮现在访问这个模块。</source>
        <translation>Station %1 is typed into &quot;Address&quot;: the main window&apos;s buttons now talk to this module.</translation>
    </message>
    <message>
        <source>模块总览</source>
        <translation>Modules on the line</translation>
    </message>
    <message>
        <source>扫描</source>
        <translation>Sweep</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>不刷新</source>
        <translation>no refresh</translation>
    </message>
    <message>
        <source> 秒</source>
        <translation> s</translation>
    </message>
    <message>
        <source>站地址范围</source>
        <translation>Stations</translation>
    </message>
    <message>
        <source>温度刷新间隔</source>
        <translation>Refresh temperatures every</translation>
    </message>
    <message>
        <source>站地址</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>CH1(℃)</source>
        <translation>CH1 (℃)</translation>
    </message>
    <message>
        <source>CH2(℃)</source>
        <translation>CH2 (℃)</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>停止位</source>
        <translation>Stop bits</translation>
    </message>
    <message>
        <source>校验</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>应答时间(ms)</source>
        <translation>Reply time (ms)</translation>
    </message>
    <message>
        <source>说明</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>单击模块把它的站地址填入主窗口的“地址”</source>
        <translation>Click a module to type its station into the main window&apos;s &quot;Address&quot;</translation>
    </message>
    <message>
        <source>串口设备已断开：请检查连接</source>
        <translation>The serial device has gone away: check the connection</translation>
    </message>
    <message>
        <source>实时曲线最多跟踪 %1 个模块；已选择 %2 个。</source>
        <translation>The live trend follows at most %1 modules; %2 are selected.</translation>
    </message>
    <message>
        <source>在实时曲线中跟踪所选的模块 (最多 %1 个；按住 Ctrl 或 Shift 选择多个)</source>
        <translation>Follow the selected modules in the live trend (at most %1; hold Ctrl or Shift to select several)</translation>
    </message>
    <message>
        <source>在实时曲线中跟踪</source>
        <translation>Follow in live trend</translation>
    </message>
    <message>
        <source>线路设置：%1，%2，%3 停止位</source>
        <translation>Line settings: %1 baud, %2, %3 stop bit(s)</translation>
    </message>
</context>
<context>
    <name>CalibrationWindow</name>
    <message>
        <source>校准</source>
        <translation>Calibration</translation>
    </message>
    <message>
        <source>例如 25.00</source>
        <translation>e.g. 25.00</translation>
    </message>
    <message>
        <source>开始校准</source>
        <translation>Calibrate</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>参考</source>
        <translation>Reference</translation>
    </message>
    <message>
        <source>通道</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>参考温度(℃)</source>
        <translation>Reference (℃)</translation>
    </message>
    <message>
        <source>读取次数</source>
        <translation>Readings</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>当前偏移值</source>
        <translation>Current offset</translation>
    </message>
    <message>
        <source>读数</source>
        <translation>Readings</translation>
    </message>
    <message>
        <source>平均值</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>波动(最大-最小)</source>
        <translation>Spread (max - min)</translation>
    </message>
    <message>
        <source>新偏移值</source>
        <translation>New offset</translation>
    </message>
    <message>
        <source>校准后读数</source>
        <translation>Reading after</translation>
    </message>
    <message>
        <source>已取消</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>校准完成：新偏移值 %1 已写入并读回确认</source>
        <translation>Calibrated: the new offset %1 is written and read back</translation>
    </message>
    <message>
        <source>正在读取偏移值…</source>
        <translation>Reading the offset…</translation>
    </message>
    <message>
        <source>正在读取温度…</source>
        <translation>Reading the temperature…</translation>
    </message>
    <message>
        <source>正在写入新偏移值…</source>
        <translation>Writing the new offset…</translation>
    </message>
    <message>
        <source>正在读回偏移值…</source>
        <translation>Reading the offset back…</translation>
    </message>
    <message>
        <source>正在读取校准后的温度…</source>
        <translation>Reading the temperature after calibration…</translation>
    </message>
    <message>
        <source>参考温度格式错误，应为数值，例如 25.00</source>
        <translation>Reference temperature format error: must be a number, e.g. 25.00</translation>
    </message>
    <message>
        <source>传感器错误，未写入</source>
        <translation>Sensor error; nothing written</translation>
    </message>
    <message>
        <source>新偏移值 %1 超出范围 -327.68~327.67，未写入</source>
        <translation>The new offset %1 is outside -327.68 to 327.67; nothing written</translation>
    </message>
    <message>
        <source>没有读数，未写入</source>
        <translation>No readings; nothing written</translation>
    </message>
    <message>
        <source>地址格式错误，应为0~255的整数</source>
        <translation>Address format error: must be a whole number from 0 to 255</translation>
    </message>
    <message>
        <source>串口未打开</source>
        <translation>The serial port is not open</translation>
    </message>
    <message>
        <source>自动查找进行中，请稍后再试</source>
        <translation>The auto search is running; try again later</translation>
    </message>
    <message>
        <source>模块没有回复</source>
        <translation>The module did not answer</translation>
    </message>
    <message>
        <source>模块回复无效</source>
        <translation>The module&apos;s answer is not valid</translation>
    </message>
    <message>
        <source>被主窗口的请求打断，请重试</source>
        <translation>Interrupted by a request of the main window; try again</translation>
    </message>
    <message>
        <source>读回的偏移值与写入的不一致</source>
        <translation>The offset read back is not the one written</translation>
    </message>
    <message>
        <source>设备已断开：请等它回来后再试</source>
        <translation>The device is gone: try again once it is back</translation>
    </message>
    <message>
        <source>一点校准（偏移值）</source>
        <translation>One point (offset)</translation>
    </message>
    <message>
        <source>两点校准（B值和偏移值）</source>
        <translation>Two points (B value and offset)</translation>
    </message>
    <message>
        <source>方式</source>
        <translation>Method</translation>
    </message>
    <message>
        <source>第一参考温度(℃)</source>
        <translation>First reference (℃)</translation>
    </message>
    <message>
        <source>第二参考温度(℃)</source>
        <translation>Second reference (℃)</translation>
    </message>
    <message>
        <source>容差(℃)</source>
        <translation>Tolerance (℃)</translation>
    </message>
    <message>
        <source>第一点电阻(Ω)</source>
        <translation>Resistance, 1st point (Ω)</translation>
    </message>
    <message>
        <source>第二点电阻(Ω)</source>
        <translation>Resistance, 2nd point (Ω)</translation>
    </message>
    <message>
        <source>原B值</source>
        <translation>B value before</translation>
    </message>
    <message>
        <source>新B值</source>
        <translation>New B value</translation>
    </message>
    <message>
        <source>检查结果</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>例如 0.00（冰水浴）</source>
        <translation>e.g. 0.00 (ice bath)</translation>
    </message>
    <message>
        <source>例如 60.00（温水浴）</source>
        <translation>e.g. 60.00 (warm bath)</translation>
    </message>
    <message>
        <source>取第一点</source>
        <translation>Take first point</translation>
    </message>
    <message>
        <source>取第二点并写入</source>
        <translation>Take second point and write</translation>
    </message>
    <message>
        <source>校准后检查</source>
        <translation>Check after calibrating</translation>
    </message>
    <message>
        <source>校准完成后读取两个通道：传感器正常、电阻合理、温度在参考温度的容差以内</source>
        <translation>After calibrating, reads both channels: sensors present, resistances plausible, temperatures within the tolerance of the reference</translation>
    </message>
    <message>
        <source>第一点已取（%1 ℃）。请把传感器放入第二参考温度的浴槽，等温度稳定后输入温度并点击“取第二点并写入”</source>
        <translation>First point taken (%1 ℃). Put the sensor in the second bath, let it settle, type its temperature and click “Take second point and write”</translation>
    </message>
    <message>
        <source>两点校准完成：B值 %1、偏移值 %2 已写入并读回确认</source>
        <translation>Calibrated: B value %1 and offset %2 are written and read back</translation>
    </message>
    <message>
        <source>检查未完成：%1</source>
        <translation>Check not finished: %1</translation>
    </message>
    <message>
        <source>正在检查…</source>
        <translation>Checking…</translation>
    </message>
    <message>
        <source>记录已保存</source>
        <translation>Record stored</translation>
    </message>
    <message>
        <source>记录未保存（%1），已放入本地队列，下次保存记录时发送</source>
        <translation>Record NOT stored (%1); it waits in the local queue and is sent with the next record</translation>
    </message>
    <message>
        <source>记录未保存：%1</source>
        <translation>Record NOT stored: %1</translation>
    </message>
    <message>
        <source>正在读取模块ID…</source>
        <translation>Reading the module&apos;s ID…</translation>
    </message>
    <message>
        <source>正在读取电阻…</source>
        <translation>Reading the resistance…</translation>
    </message>
    <message>
        <source>正在读取B值…</source>
        <translation>Reading the B value…</translation>
    </message>
    <message>
        <source>正在写入新B值…</source>
        <translation>Writing the new B value…</translation>
    </message>
    <message>
        <source>正在读回B值…</source>
        <translation>Reading the B value back…</translation>
    </message>
    <message>
        <source>请先在第一参考温度取第一点</source>
        <translation>Take the first point in the first bath first</translation>
    </message>
    <message>
        <source>这台模块（ID %1）不是取第一点的模块（ID %2），未写入</source>
        <translation>This module (ID %1) is not the one of the first point (ID %2); nothing written</translation>
    </message>
    <message>
        <source>%1；新B值可能已写入，请读取B值确认</source>
        <translation>%1; the new B value may have been written: read the B value to be sure</translation>
    </message>
    <message>
        <source>%1，未写入</source>
        <translation>%1; nothing written</translation>
    </message>
    <message>
        <source>读回的B值 %1 与写入的 %2 不一致</source>
        <translation>The B value read back, %1, is not the %2 written</translation>
    </message>
    <message>
        <source>B值 %1 已写入并读回确认；偏移值未完成：%2</source>
        <translation>B value %1 is written and read back; the offset is not done: %2</translation>
    </message>
    <message>
        <source>参考温度不能低于绝对零度（-273.15 ℃），未写入</source>
        <translation>A reference cannot be at or below absolute zero (-273.15 ℃); nothing written</translation>
    </message>
    <message>
        <source>两个参考温度相同，未写入：两点校准需要相差至少 %1 ℃ 的两个浴槽</source>
        <translation>Both references are the same; nothing written: two-point calibration needs two baths at least %1 ℃ apart</translation>
    </message>
    <message>
        <source>两个参考温度相差不到 %1 ℃，算出的B值主要是读数噪声，未写入</source>
        <translation>The references are less than %1 ℃ apart, so the B value would be mostly reading noise; nothing written</translation>
    </message>
    <message>
        <source>传感器错误（开路或超过 65534 Ω），未写入</source>
        <translation>Sensor error (open, or beyond 65534 Ω); nothing written</translation>
    </message>
    <message>
        <source>传感器短路（0 Ω），未写入</source>
        <translation>Sensor shorted (0 Ω); nothing written</translation>
    </message>
    <message>
        <source>两点的电阻相同，未写入：传感器是否在浴槽中？</source>
        <translation>The resistance is the same at both points; nothing written: is the sensor in the baths?</translation>
    </message>
    <message>
        <source>B值 %1 超出范围 %2~%3，未写入</source>
        <translation>B value %1 is outside %2 to %3; nothing written</translation>
    </message>
    <message>
        <source>%1 合格（%2 ℃，偏差 %3）</source>
        <translation>%1 passes (%2 ℃, off by %3)</translation>
    </message>
    <message>
        <source>%1 没有读数</source>
        <translation>%1 has no readings</translation>
    </message>
    <message>
        <source>%1 传感器错误</source>
        <translation>%1 sensor error</translation>
    </message>
    <message>
        <source>%1 电阻不在 %2~%3 Ω 之间</source>
        <translation>%1 resistance outside %2 to %3 Ω</translation>
    </message>
    <message>
        <source>%1 超出容差（%2 ℃，偏差 %3）</source>
        <translation>%1 outside the tolerance (%2 ℃, off by %3)</translation>
    </message>
    <message>
        <source>PASS：</source>
        <translation>PASS: </translation>
    </message>
    <message>
        <source>FAIL：</source>
        <translation>FAIL: </translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>正在保存记录…</source>
        <translation>Saving the record…</translation>
    </message>
</context>
<context>
    <name>FindModuleWindow</name>
    <message>
        <source>查找模块</source>
        <translation>Find module</translation>
    </message>
    <message>
        <source>%v / %m</source>
        <translation>%v / %m</translation>
    </message>
    <message>
        <source>尚未开始</source>
        <translation>Not started</translation>
    </message>
    <message>
        <source>串口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>设备</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>校验</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>停止位</source>
        <translation>Stop bits</translation>
    </message>
    <message>
        <source>站号</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>开始查找</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>%1：波特率 %2，%3 时收到无法识别的数据</source>
        <translation>%1: data that is not a reply at %2 baud, %3</translation>
    </message>
    <message numerus="yes">
        <source>查找完成：找到 %n 个模块</source>
        <translation>
            <numerusform>Search done: %n module found</numerusform>
            <numerusform>Search done: %n modules found</numerusform>
        </translation>
    </message>
    <message>
        <source>已取消</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>没有可查找的串口</source>
        <translation>No serial port to search</translation>
    </message>
    <message>
        <source>正在查找…</source>
        <translation>Searching…</translation>
    </message>
    <message>
        <source>无校验</source>
        <translation>no parity</translation>
    </message>
    <message>
        <source>奇校验</source>
        <translation>odd parity</translation>
    </message>
    <message>
        <source>偶校验</source>
        <translation>even parity</translation>
    </message>
    <message>
        <source>%1: 设备不存在</source>
        <translation>%1: the device is not there</translation>
    </message>
    <message>
        <source>%1: 查找中设备已断开</source>
        <translation>%1: the device went away during the search</translation>
    </message>
    <message>
        <source>%1: 没有权限打开 (请把用户加入 %2 组)</source>
        <translation>%1: no permission to open it (add the user to the group %2)</translation>
    </message>
    <message>
        <source>%1: 已被其他程序占用</source>
        <translation>%1: in use by another program</translation>
    </message>
    <message>
        <source>%1: 已被 %2 占用</source>
        <translation>%1: in use by %2</translation>
    </message>
    <message>
        <source>%1: 无法打开 (%2)</source>
        <translation>%1: does not open (%2)</translation>
    </message>
    <message>
        <source>正在检测：%1，波特率 %2，%3</source>
        <translation>Trying: %1, %2 baud, %3</translation>
    </message>
    <message>
        <source>%1 不在串口列表中</source>
        <translation>%1 is not in the port list</translation>
    </message>
    <message>
        <source>主窗口的列表中没有 COM%1 或 %2</source>
        <translation>The main window&apos;s lists hold no COM%1 or %2</translation>
    </message>
    <message>
        <source>在所有串口上以各种波特率、校验方式和停止位查找模块。单击找到的模块，在主窗口中选中它应答时的串口、波特率、停止位和校验，并填入它的地址。</source>
        <translation>Looks for modules on every serial port at every baud rate, parity and stop bits. Click a module found to select the port, baud rate, stop bits and parity it answered on in the main window, and to fill in its address.</translation>
    </message>
    <message>
        <source>%1（模块：%2）</source>
        <translation>%1 (module: %2)</translation>
    </message>
    <message>
        <source>应答用时 %1 ms</source>
        <translation>Answered in %1 ms</translation>
    </message>
    <message>
        <source>%1: 没有权限打开 (请让管理员开放读写权限)</source>
        <translation>%1: no permission to open it (ask an administrator to grant read and write access)</translation>
    </message>
    <message>
        <source>查找中遇到的问题（打不开的串口、无法识别的数据）：</source>
        <translation>Problems met while looking (ports that do not open, data not understood):</translation>
    </message>
</context>
<context>
    <name>HelpBoxes</name>
    <message>
        <source>使用说明</source>
        <translation>User guide</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
</context>
<context>
    <name>HelpTexts</name>
    <message>
        <source>&lt;h3&gt;ZRV7716 温度变送器工具&lt;/h3&gt;&lt;p&gt;版本 %1&lt;/p&gt;&lt;p&gt;本软件是自由软件：您可以按照自由软件基金会发布的 GNU 通用公共许可证（第 3 版或您选择的任何更高版本，GPL-3.0-or-later）重新发布和修改它。本软件不提供任何担保。&lt;/p&gt;&lt;p&gt;制造商网址：&lt;a href=&quot;http://%2&quot;&gt;%2&lt;/a&gt;&lt;/p&gt;</source>
        <translation>&lt;h3&gt;ZRV7716 Temperature Transmitter Tool&lt;/h3&gt;&lt;p&gt;Version %1&lt;/p&gt;&lt;p&gt;This program is free software: you can redistribute it and/or modify it under the terms of the GNU General Public License as published by the Free Software Foundation, either version 3 of the License, or (at your option) any later version (GPL-3.0-or-later). It comes with no warranty.&lt;/p&gt;&lt;p&gt;Maker&apos;s web site: &lt;a href=&quot;http://%2&quot;&gt;%2&lt;/a&gt;&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;h3&gt;使用说明&lt;/h3&gt;&lt;ol&gt;&lt;li&gt;在左上角选择串口和波特率（与模块一致，出厂一般为 9600），选择停止位和校验，按“打开”。打不开时，下方状态栏说明原因和解决办法。不知道模块的串口和设置时，先关闭串口，再用“串口 → 查找模块…”在各串口、波特率和校验上查找；单击找到的模块，即把它的串口、线路设置和站地址填入窗口。&lt;/li&gt;&lt;li&gt;“地址”框填写要访问的模块的站地址。地址为 0 时请求对线上所有模块广播，此时线上只能接一个模块。“站地址设置”一栏读写的是模块自己保存的站地址。&lt;/li&gt;&lt;li&gt;各框旁的“读取”按钮读出模块的参数，“设置”按钮把框中的值写入模块。&lt;/li&gt;&lt;li&gt;下方监视窗口显示每个发送和接收的帧，CLR 清空；可从“文件”菜单保存。&lt;/li&gt;&lt;li&gt;状态栏显示打开的串口、线路设置和计数（发送、接收、丢弃、异常、无应答），单击计数清零。请求没有应答时，请核对模块的波特率、校验、停止位和站地址。&lt;/li&gt;&lt;li&gt;串口列表只含能打开的串口；插入或拔出 USB 转串口后列表会自动更新，也可用“串口 → 刷新串口列表”。无法打开的设备及原因见“串口 → 串口详情…”。&lt;/li&gt;&lt;li&gt;“文件 → 保存参数…”把模块的全部设置保存为参数文件；“文件 → 载入参数…”检查文件，列出与模块不同的设置，确认后写入模块并读回。&lt;/li&gt;&lt;li&gt;“工具 → 实时曲线”按所选的间隔读取温度并画出曲线，可记录为 CSV 文件；“工具 → 校准…”按参考温度计算一个通道的新偏移值，写入并读回确认。&lt;/li&gt;&lt;li&gt;通过网络：串口服务器或 Modbus TCP 网关后面的线路可当作一个 COM 口使用：用“串口 → 网络串口…”为一个 COM 号填写地址（tcp://主机:端口、rfc2217://主机:端口 或 modbus-tcp://主机[:端口]），然后像本地串口一样选择并打开。&lt;/li&gt;&lt;li&gt;“语言 / Language”菜单在简体中文、繁体中文和英文之间切换，并记住选择。&lt;/li&gt;&lt;/ol&gt;</source>
        <translation>&lt;h3&gt;User guide&lt;/h3&gt;&lt;ol&gt;&lt;li&gt;At the top left, choose the serial port and the baud rate (the module&apos;s; 9600 as delivered), the stop bits and the parity, and press &quot;Open&quot;. If the port does not open, the status bar below says why and what to do. If you do not know the module&apos;s port and settings, close the port and use &quot;Port → Find module…&quot; to look on every port, baud rate and parity; a click on a module found puts its port, line settings and station address into the window.&lt;/li&gt;&lt;li&gt;Type the station address of the module to reach into the &quot;Address&quot; box. With address 0 a request reaches every module on the line, so only one module may be connected then. The &quot;Station address&quot; frame reads and writes the address the module itself keeps.&lt;/li&gt;&lt;li&gt;The &quot;Read&quot; buttons beside the boxes read the module&apos;s values; the &quot;Set&quot; buttons write the value in the box to the module.&lt;/li&gt;&lt;li&gt;The monitor log below shows every frame sent and received; CLR clears it, and the &quot;File&quot; menu saves it.&lt;/li&gt;&lt;li&gt;The status bar shows the open port, its line settings and the counters (sent, replies, dropped, exceptions, no reply); click the counters to reset them. When a request gets no reply, check the module&apos;s baud rate, parity, stop bits and station address.&lt;/li&gt;&lt;li&gt;The port list holds only ports that open; it follows USB serial adapters as they are plugged in or out, and &quot;Port → Refresh port list&quot; reads it again. Devices that do not open, and why, are listed under &quot;Port → Port details…&quot;.&lt;/li&gt;&lt;li&gt;&quot;File → Save parameters…&quot; saves the module&apos;s whole set-up as a parameter file; &quot;File → Load parameters…&quot; checks a file, lists the settings that differ from the module&apos;s, and after you confirm writes them to the module and reads them back.&lt;/li&gt;&lt;li&gt;&quot;Tools → Live trend&quot; reads the temperatures at the interval chosen and draws them, and can record them to a CSV file; &quot;Tools → Calibration…&quot; works out a channel&apos;s new offset from a reference temperature, writes it and reads it back.&lt;/li&gt;&lt;li&gt;Through the network: a line behind a serial device server or a Modbus TCP gateway is one more COM port: &quot;Port → Network ports…&quot; gives a COM number an address (tcp://host:port, rfc2217://host:port or modbus-tcp://host[:port]); then choose and open it as a local port.&lt;/li&gt;&lt;li&gt;The &quot;语言 / Language&quot; menu switches between Simplified Chinese, Traditional Chinese and English and keeps the choice.&lt;/li&gt;&lt;/ol&gt;</translation>
    </message>
</context>
<context>
    <name>Layout</name>
    <message>
        <source>不支持</source>
        <translation>N/A</translation>
    </message>
    <message>
        <source>不支持43000</source>
        <translation>43000 is not supported</translation>
    </message>
    <message>
        <source>设置范围为(-10.00~+10.00)</source>
        <translation>Range (-10.00 to +10.00)</translation>
    </message>
    <message>
        <source>设置范围为(-12.8~12.7)</source>
        <translation>Range (-12.8 to 12.7)</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>读取CH1</source>
        <translation>Read CH1</translation>
    </message>
    <message>
        <source>读取CH2</source>
        <translation>Read CH2</translation>
    </message>
    <message>
        <source>读取所有</source>
        <translation>Read all</translation>
    </message>
    <message>
        <source>设置所有</source>
        <translation>Set all</translation>
    </message>
    <message>
        <source>ZRV7716 调试软件</source>
        <translation>ZRV7716 Setup Tool</translation>
    </message>
    <message>
        <source>通迅口</source>
        <translation>Serial port</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>实时温度(℃)</source>
        <translation>Temp. (℃)</translation>
    </message>
    <message>
        <source>偏移值设置</source>
        <translation>Offset</translation>
    </message>
    <message>
        <source>传感器B值设置</source>
        <translation>Sensor B value</translation>
    </message>
    <message>
        <source>站地址设置</source>
        <translation>Station address</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>NTC阻值(Ω)</source>
        <translation>NTC resistance (Ω)</translation>
    </message>
    <message>
        <source>停止位</source>
        <translation>Stop bits</translation>
    </message>
    <message>
        <source>校验</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>模块温度</source>
        <translation>Module temperature</translation>
    </message>
    <message>
        <source>不支持1.5位</source>
        <translation>1.5 stop bits are not supported</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>自动查找</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>请先关闭串口</source>
        <translation>Close the serial port first</translation>
    </message>
    <message>
        <source>需要配置的设备的站地址</source>
        <translation>Station address of the device to configure</translation>
    </message>
    <message>
        <source>0.01度</source>
        <translation>0.01°C</translation>
    </message>
    <message>
        <source>PC端不支持1.5，可使用2.0停止位测试</source>
        <translation>The PC does not support 1.5; test with 2.0 stop bits</translation>
    </message>
    <message>
        <source>可设置为物理量或AD值显示</source>
        <translation>Can be set to show physical values or AD values</translation>
    </message>
    <message>
        <source>硬件随机编号</source>
        <translation>Random hardware number</translation>
    </message>
    <message>
        <source>版权信息</source>
        <translation>Copyright</translation>
    </message>
</context>
<context>
    <name>LineMonitorWindow</name>
    <message>
        <source>保存线路记录</source>
        <translation>Save the line record</translation>
    </message>
    <message>
        <source>文本文件 (*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <source>正常</source>
        <translation>ok</translation>
    </message>
    <message>
        <source>非法功能</source>
        <translation>illegal function</translation>
    </message>
    <message>
        <source>非法数据地址</source>
        <translation>illegal data address</translation>
    </message>
    <message>
        <source>非法数据值</source>
        <translation>illegal data value</translation>
    </message>
    <message>
        <source>从站设备故障</source>
        <translation>slave device failure</translation>
    </message>
    <message>
        <source>异常 %1</source>
        <translation>exception %1</translation>
    </message>
    <message>
        <source>异常 %1 %2</source>
        <translation>exception %1 %2</translation>
    </message>
    <message>
        <source>站地址不符</source>
        <translation>wrong station</translation>
    </message>
    <message>
        <source>功能码不符</source>
        <translation>wrong function</translation>
    </message>
    <message>
        <source>数量不符</source>
        <translation>wrong count</translation>
    </message>
    <message>
        <source>回送内容不符</source>
        <translation>wrong echo of the write</translation>
    </message>
    <message>
        <source>CRC错误</source>
        <translation>bad CRC</translation>
    </message>
    <message>
        <source>不完整</source>
        <translation>cut short</translation>
    </message>
    <message>
        <source>回波(请求的副本)</source>
        <translation>echo (a copy of the request)</translation>
    </message>
    <message>
        <source>未请求的数据</source>
        <translation>unasked data</translation>
    </message>
    <message>
        <source>站 %1 无应答</source>
        <translation>no reply from station %1</translation>
    </message>
    <message>
        <source>已保存：%1</source>
        <translation>Saved: %1</translation>
    </message>
    <message>
        <source>保存失败：%1</source>
        <translation>Could not save: %1</translation>
    </message>
    <message>
        <source>线路监视</source>
        <translation>Line monitor</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>保存…</source>
        <translation>Save…</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>all</translation>
    </message>
    <message>
        <source>站地址</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>请求</source>
        <translation>Requests</translation>
    </message>
    <message>
        <source>应答</source>
        <translation>Replies</translation>
    </message>
    <message>
        <source>无应答</source>
        <translation>No reply</translation>
    </message>
    <message>
        <source>损坏</source>
        <translation>Damaged</translation>
    </message>
    <message>
        <source>异常</source>
        <translation>Exceptions</translation>
    </message>
    <message>
        <source>最短(ms)</source>
        <translation>Min (ms)</translation>
    </message>
    <message>
        <source>平均(ms)</source>
        <translation>Mean (ms)</translation>
    </message>
    <message>
        <source>最长(ms)</source>
        <translation>Max (ms)</translation>
    </message>
    <message>
        <source>时间  方向  字节(|n ms| 为字节间的静默)  应答时间  判定</source>
        <translation>Time  direction  bytes (|n ms| marks a silence between bytes)  reply time  verdict</translation>
    </message>
    <message>
        <source>回波或应答(无法区分)</source>
        <translation>echo or reply (cannot tell)</translation>
    </message>
</context>
<context>
    <name>MainMenuBar</name>
    <message>
        <source>文件(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>保存监视记录(&amp;S)…</source>
        <translation>&amp;Save monitor log…</translation>
    </message>
    <message>
        <source>退出(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>串口(&amp;P)</source>
        <translation>&amp;Port</translation>
    </message>
    <message>
        <source>刷新串口列表(&amp;R)</source>
        <translation>&amp;Refresh port list</translation>
    </message>
    <message>
        <source>串口详情(&amp;D)…</source>
        <translation>Port &amp;details…</translation>
    </message>
    <message>
        <source>帮助(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>使用说明(&amp;G)</source>
        <translation>User &amp;guide</translation>
    </message>
    <message>
        <source>关于(&amp;A)</source>
        <translation>&amp;About</translation>
    </message>
    <message>
        <source>工具(&amp;T)</source>
        <translation>&amp;Tools</translation>
    </message>
    <message>
        <source>网络串口(&amp;N)…</source>
        <translation>&amp;Network ports…</translation>
    </message>
</context>
<context>
    <name>MainStatusBar</name>
    <message>
        <source>记录只在本地排队，直到设置文件修好：%1</source>
        <translation>Records wait in the local queue only, until the settings file is mended: %1</translation>
    </message>
    <message>
        <source>单击此处表示已看到。</source>
        <translation>Click here once you have seen it.</translation>
    </message>
    <message>
        <source>自打开串口以来：发送的帧、接受的应答、丢弃的帧（CRC 错误或太短）、异常应答、无应答的请求。单击清零。</source>
        <translation>Since the port was opened: frames sent, replies accepted, frames dropped (bad CRC or too short), exception replies, requests without a reply. Click to reset.</translation>
    </message>
    <message>
        <source>串口已关闭</source>
        <translation>Port closed</translation>
    </message>
    <message>
        <source>发送 %1  应答 %2  丢弃 %3  异常 %4  无应答 %5</source>
        <translation>Sent %1  Replies %2  Dropped %3  Exceptions %4  No reply %5</translation>
    </message>
    <message>
        <source>没有应答：请核对模块的波特率、校验、停止位和站地址是否与面板一致；用站地址 0 的按钮时，线上只能接一个模块。</source>
        <translation>No reply: check that the module&apos;s baud rate, parity, stop bits and station address match the panel; with the station-0 buttons only one module may be on the line.</translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source>请先选择
</source>
        <translation>Please make a selection first
</translation>
    </message>
    <message>
        <source>地址格式错误，应为0~255的整数</source>
        <translation>Address format error: must be a whole number from 0 to 255</translation>
    </message>
    <message>
        <source>站地址设置格式错误，应为0~65535的整数</source>
        <translation>Station address format error: must be a whole number from 0 to 65535</translation>
    </message>
    <message>
        <source>偏移值设置CH1格式错误，应为-327.68~327.67的数值</source>
        <translation>CH1 offset format error: must be a number from -327.68 to 327.67</translation>
    </message>
    <message>
        <source>偏移值设置CH2格式错误，应为-327.68~327.67的数值</source>
        <translation>CH2 offset format error: must be a number from -327.68 to 327.67</translation>
    </message>
    <message>
        <source>传感器B值设置CH1格式错误，应为-32768~32767的数值</source>
        <translation>CH1 sensor B value format error: must be a number from -32768 to 32767</translation>
    </message>
    <message>
        <source>传感器B值设置CH2格式错误，应为-32768~32767的数值</source>
        <translation>CH2 sensor B value format error: must be a number from -32768 to 32767</translation>
    </message>
    <message>
        <source>格式错误</source>
        <translation>Format error</translation>
    </message>
    <message>
        <source>温度测试仪数据读</source>
        <translation>Temperature Tester Data Reader</translation>
    </message>
    <message>
        <source>串口未打开!</source>
        <translation>The serial port is not open!</translation>
    </message>
    <message>
        <source>未发现串口!</source>
        <translation>No serial port found!</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
</context>
<context>
    <name>Monitor</name>
    <message>
        <source>发送: </source>
        <translation>Sent: </translation>
    </message>
    <message>
        <source>接收: </source>
        <translation>Received: </translation>
    </message>
</context>
<context>
    <name>MonitorLogFile</name>
    <message>
        <source>监视记录未保存到 %1：%2</source>
        <translation>The monitor log was not saved to %1: %2</translation>
    </message>
</context>
<context>
    <name>MonitorLogSaving</name>
    <message>
        <source>监视记录已保存到 %1</source>
        <translation>Monitor log saved to %1</translation>
    </message>
    <message>
        <source>监视记录-%1.txt</source>
        <translation>monitor-log-%1.txt</translation>
    </message>
    <message>
        <source>保存监视记录</source>
        <translation>Save monitor log</translation>
    </message>
    <message>
        <source>文本文件 (*.txt);;所有文件 (*)</source>
        <translation>Text files (*.txt);;All files (*)</translation>
    </message>
</context>
<context>
    <name>NetworkPorts</name>
    <message>
        <source>串口号须在 1 到 %1 之间。</source>
        <translation>The port number must be from 1 to %1.</translation>
    </message>
    <message>
        <source>地址“%1”无效：%2。可用的写法：tcp://主机:端口、rfc2217://主机:端口、modbus-tcp://主机[:端口]。</source>
        <translation>The address &quot;%1&quot; is not valid: %2. Write it as tcp://host:port, rfc2217://host:port or modbus-tcp://host[:port].</translation>
    </message>
    <message>
        <source>%1 已设为 %2：请先删除它，或换一个串口号。</source>
        <translation>%1 is already set to %2: remove it first, or choose another port number.</translation>
    </message>
    <message>
        <source>%1 已用于 %2：请换一个串口号。</source>
        <translation>%1 is already used by %2: choose another port number.</translation>
    </message>
    <message>
        <source>已添加 %1 → %2。</source>
        <translation>Added %1 → %2.</translation>
    </message>
    <message>
        <source>COM%1 不是网络串口。</source>
        <translation>COM%1 is not a network port.</translation>
    </message>
    <message>
        <source>已删除 COM%1。</source>
        <translation>Removed COM%1.</translation>
    </message>
    <message>
        <source>设置无法保存到 %1：请检查该文件及其文件夹的权限。</source>
        <translation>The settings could not be saved to %1: check the permissions of the file and its folder.</translation>
    </message>
    <message>
        <source>地址“%1”无效：%2。</source>
        <translation>The address &quot;%1&quot; is not valid: %2.</translation>
    </message>
    <message>
        <source>已连接到 %1。</source>
        <translation>Connected to %1.</translation>
    </message>
    <message>
        <source>无法连接到 %1：%2。</source>
        <translation>Could not connect to %1: %2.</translation>
    </message>
</context>
<context>
    <name>NetworkPortsDialog</name>
    <message>
        <source>网络串口</source>
        <translation>Network ports</translation>
    </message>
    <message>
        <source>串口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>串口号：</source>
        <translation>Port number:</translation>
    </message>
    <message>
        <source>地址：</source>
        <translation>Address:</translation>
    </message>
    <message>
        <source>tcp://主机:端口 串口服务器（透明传输）
rfc2217://主机:端口 可设置波特率的串口服务器（RFC 2217）
modbus-tcp://主机[:端口] Modbus TCP 网关（默认端口 502）</source>
        <translation>tcp://host:port  a serial device server (raw mode)
rfc2217://host:port  a device server that takes the line settings (RFC 2217)
modbus-tcp://host[:port]  a Modbus TCP gateway (port 502 by default)</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>测试</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>正在连接……</source>
        <translation>Connecting…</translation>
    </message>
</context>
<context>
    <name>ParameterFilesMenu</name>
    <message>
        <source>把模块的全部设置保存为参数文件（与 zrv7716-cli backup 相同）</source>
        <translation>Save the module&apos;s whole set-up as a parameter file (as zrv7716-cli backup does)</translation>
    </message>
    <message>
        <source>检查参数文件，显示改动，确认后写入模块并读回</source>
        <translation>Check a parameter file, show the changes, and on confirmation write them to the module and read back</translation>
    </message>
</context>
<context>
    <name>ParameterFilesWindow</name>
    <message>
        <source>无法读取这个文件。</source>
        <translation>The file cannot be read.</translation>
    </message>
    <message>
        <source>文件太大，不是参数文件。</source>
        <translation>The file is too large to be a parameter file.</translation>
    </message>
    <message>
        <source>文件不是完整的 JSON。</source>
        <translation>The file is not complete JSON.</translation>
    </message>
    <message>
        <source>文件中没有 JSON 对象。</source>
        <translation>The file holds no JSON object.</translation>
    </message>
    <message>
        <source>键“%1”不对：这不是本程序的参数文件。</source>
        <translation>The key &quot;%1&quot; is wrong: this is not a parameter file of this program.</translation>
    </message>
    <message>
        <source>键“%1”不是参数文件的键。</source>
        <translation>The key &quot;%1&quot; is not a key of a parameter file.</translation>
    </message>
    <message>
        <source>缺少键“%1”。</source>
        <translation>The key &quot;%1&quot; is missing.</translation>
    </message>
    <message>
        <source>键“%1”的值类型不对。</source>
        <translation>The key &quot;%1&quot; holds the wrong kind of value.</translation>
    </message>
    <message>
        <source>键“%1”的值超出范围。</source>
        <translation>The value of the key &quot;%1&quot; is out of range.</translation>
    </message>
    <message>
        <source>没有向模块发送任何内容。</source>
        <translation>Nothing was sent to the module.</translation>
    </message>
    <message>
        <source>保存模块的设置到文件，或从文件载入设置。</source>
        <translation>Save the module&apos;s set-up to a file, or load a set-up from a file.</translation>
    </message>
    <message>
        <source>参数文件</source>
        <translation>Parameter files</translation>
    </message>
    <message>
        <source>保存参数…</source>
        <translation>Save parameters…</translation>
    </message>
    <message>
        <source>载入参数…</source>
        <translation>Load parameters…</translation>
    </message>
    <message>
        <source>写入模块</source>
        <translation>Write to module</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>保留模块的站地址</source>
        <translation>Keep the module&apos;s station address</translation>
    </message>
    <message>
        <source>不改写模块的站地址，只写入其余的设置</source>
        <translation>Leave the module&apos;s station address as it is; write the rest of the set-up</translation>
    </message>
    <message>
        <source>参数</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>模块</source>
        <translation>Module</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>读回</source>
        <translation>Read back</translation>
    </message>
    <message>
        <source>文件：（未选择）</source>
        <translation>File: (none chosen)</translation>
    </message>
    <message>
        <source>文件：%1</source>
        <translation>File: %1</translation>
    </message>
    <message>
        <source>保存参数</source>
        <translation>Save parameters</translation>
    </message>
    <message>
        <source>正在读取模块的设置…</source>
        <translation>Reading the module&apos;s set-up…</translation>
    </message>
    <message>
        <source>载入参数</source>
        <translation>Load parameters</translation>
    </message>
    <message>
        <source>文件无误。正在读取模块现在的设置…</source>
        <translation>The file is good. Reading what the module holds now…</translation>
    </message>
    <message>
        <source>正在写入模块…</source>
        <translation>Writing to the module…</translation>
    </message>
    <message>
        <source>已把模块的设置保存到 %1。</source>
        <translation>The module&apos;s set-up is saved in %1.</translation>
    </message>
    <message>
        <source>无法写入文件。</source>
        <translation>The file cannot be written.</translation>
    </message>
    <message>
        <source>模块的设置已与文件一致，无需写入。</source>
        <translation>The module already holds the set-up of the file; nothing to write.</translation>
    </message>
    <message>
        <source>粗体的行将被改写。确认后请按“写入模块”。</source>
        <translation>The rows in bold will be changed. To go ahead, press &quot;Write to module&quot;.</translation>
    </message>
    <message>
        <source>写入完成，读回的设置与文件一致。模块现在的站地址为 %1。</source>
        <translation>Written; the set-up read back is the file&apos;s. The module now answers at station %1.</translation>
    </message>
    <message>
        <source>写入后读回的设置与文件不一致（红色的值）。</source>
        <translation>After the writes the module holds another set-up than the file (the values in red).</translation>
    </message>
    <message>
        <source>写入未完成：</source>
        <translation>Writing stopped: </translation>
    </message>
    <message>
        <source>读取未完成：</source>
        <translation>Reading stopped: </translation>
    </message>
    <message>
        <source>键“%1”出现了不止一次。</source>
        <translation>The key &quot;%1&quot; is given more than once.</translation>
    </message>
    <message>
        <source>它应为%1。</source>
        <translation>It must be %1.</translation>
    </message>
    <message>
        <source>文件中的值为 %1。</source>
        <translation>The file holds %1.</translation>
    </message>
    <message>
        <source>系统提示：%1</source>
        <translation>The system says: %1</translation>
    </message>
    <message>
        <source>0~65535 的整数</source>
        <translation>a whole number from 0 to 65535</translation>
    </message>
    <message>
        <source>1~11 中串口能运行的波特率代码（不能是 8，即 43000 bit/s，也不能是 9，即 56000 bit/s）</source>
        <translation>a baud code from 1 to 11 whose rate the serial line can run (not 8, 43000 bit/s, nor 9, 56000 bit/s)</translation>
    </message>
    <message>
        <source>0（1.0）、1（1.5）或 2（2.0）</source>
        <translation>0 (1.0), 1 (1.5) or 2 (2.0)</translation>
    </message>
    <message>
        <source>0（NONE）、1（ODD）或 2（EVEN）</source>
        <translation>0 (NONE), 1 (ODD) or 2 (EVEN)</translation>
    </message>
    <message>
        <source>-327.68~327.67 的数值，最多两位小数</source>
        <translation>a number from -327.68 to 327.67 with at most two decimals</translation>
    </message>
    <message>
        <source>-32768~32767 的整数</source>
        <translation>a whole number from -32768 to 32767</translation>
    </message>
    <message>
        <source>不超过 200 个字符的文本</source>
        <translation>a text of at most 200 characters</translation>
    </message>
    <message>
        <source>正在保存记录…</source>
        <translation>Saving the record…</translation>
    </message>
</context>
<context>
    <name>PortDetailsWindow</name>
    <message>
        <source>串口详情</source>
        <translation>Port details</translation>
    </message>
    <message>
        <source>刷新(&amp;R)</source>
        <translation>&amp;Refresh</translation>
    </message>
    <message>
        <source>复制(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>把全部内容复制到剪贴板，可粘贴到技术支持邮件中</source>
        <translation>Copy everything to the clipboard, to paste into a support e-mail</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>PortSurveyText</name>
    <message>
        <source>本程序已打开</source>
        <translation>Open in this program</translation>
    </message>
    <message>
        <source>可以打开</source>
        <translation>Opens</translation>
    </message>
    <message>
        <source>没有串口号</source>
        <translation>No COM number</translation>
    </message>
    <message>
        <source>无权限</source>
        <translation>No permission</translation>
    </message>
    <message>
        <source>被占用</source>
        <translation>Busy</translation>
    </message>
    <message>
        <source>不存在</source>
        <translation>Not present</translation>
    </message>
    <message>
        <source>拒绝设置</source>
        <translation>Refuses the settings</translation>
    </message>
    <message>
        <source>已断开</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <source>无线路代码</source>
        <translation>No line code</translation>
    </message>
    <message>
        <source>无法打开</source>
        <translation>Does not open</translation>
    </message>
    <message>
        <source>%1 没有串口号：请在设置文件的 [Ports] 组或 ZRV7716_PORTS 中给它一个。</source>
        <translation>%1 has no COM number: give it one in the [Ports] group of the settings file or in ZRV7716_PORTS.</translation>
    </message>
    <message>
        <source>未列出 1 个打不开的串口：%1</source>
        <translation>1 port that does not open is not listed: %1</translation>
    </message>
    <message>
        <source>未列出 %1 个打不开的串口（见“串口详情”），第一个：%2</source>
        <translation>%1 ports that do not open are not listed (see &quot;Port details&quot;); the first: %2</translation>
    </message>
    <message>
        <source>串口号</source>
        <translation>COM number</translation>
    </message>
    <message>
        <source>设备</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>by-id 名称</source>
        <translation>by-id name</translation>
    </message>
    <message>
        <source>USB 厂商:产品</source>
        <translation>USB vendor:product</translation>
    </message>
    <message>
        <source>序列号</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>说明</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>能否打开</source>
        <translation>Opens?</translation>
    </message>
    <message>
        <source>原因</source>
        <translation>Reason</translation>
    </message>
</context>
<context>
    <name>PortWatch</name>
    <message numerus="yes">
        <source>%1 现在可以打开了：占用它的程序已经退出，已列入串口列表。</source>
        <translation>
            <numerusform>%1 opens now: the program holding it has quit; it is in the port list.</numerusform>
            <numerusform>%1 open now: the programs holding them have quit; they are in the port list.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 的设备已回来：串口已按原来的设置重新打开。</source>
        <translation>The device of %1 is back: the port was opened again with its settings.</translation>
    </message>
</context>
<context>
    <name>RecordsTableModel</name>
    <message>
        <source>模块 ID 须是整数（如 14975），或留空以列出所有模块的记录。</source>
        <translation>The module ID must be a whole number (such as 14975), or empty to list the records of all modules.</translation>
    </message>
    <message>
        <source>时间 (UTC)</source>
        <translation>Time (UTC)</translation>
    </message>
    <message>
        <source>模块 ID</source>
        <translation>Module ID</translation>
    </message>
    <message>
        <source>站地址</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>作业</source>
        <translation>Job</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>原因</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>改动</source>
        <translation>Changes</translation>
    </message>
    <message>
        <source>工具</source>
        <translation>Tool</translation>
    </message>
    <message>
        <source>操作员</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>主机</source>
        <translation>Host</translation>
    </message>
    <message>
        <source>线路</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>批次</source>
        <translation>Batch</translation>
    </message>
</context>
<context>
    <name>RecordsWindow</name>
    <message>
        <source>按“刷新”列出记录。</source>
        <translation>Press “Refresh” to list the records.</translation>
    </message>
    <message>
        <source>记录</source>
        <translation>Records</translation>
    </message>
    <message>
        <source>模块 ID</source>
        <translation>Module ID</translation>
    </message>
    <message>
        <source>留空：所有模块</source>
        <translation>empty: all modules</translation>
    </message>
    <message>
        <source>读取当前模块</source>
        <translation>Read module at hand</translation>
    </message>
    <message>
        <source>在主窗口的地址上读取模块的 ID，并列出它的记录</source>
        <translation>Reads the ID of the module at the main window&apos;s address and lists its records</translation>
    </message>
    <message>
        <source>工具</source>
        <translation>Tool</translation>
    </message>
    <message>
        <source>如 zrv7716-cli</source>
        <translation>such as zrv7716-cli</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>文本</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>主机、操作员、原因、数值…</source>
        <translation>host, operator, reason, values…</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>无法打开记录数据库 %1：%2</source>
        <translation>Cannot open the records database %1: %2</translation>
    </message>
    <message>
        <source>所有模块</source>
        <translation>All modules</translation>
    </message>
    <message>
        <source>模块 %1</source>
        <translation>Module %1</translation>
    </message>
    <message numerus="yes">
        <source>%1：%n 条记录，来自 %2。</source>
        <translation>
            <numerusform>%1: %n record from %2.</numerusform>
            <numerusform>%1: %n records from %2.</numerusform>
        </translation>
    </message>
    <message>
        <source>只列出最新的 %1 条；请缩小筛选范围。</source>
        <translation>Only the newest %1 are listed; narrow the filter.</translation>
    </message>
    <message>
        <source>线路正忙，请稍后再读。</source>
        <translation>The line is busy; read again in a moment.</translation>
    </message>
    <message>
        <source>主窗口的“地址”不是有效的站地址，未发送请求。</source>
        <translation>The main window&apos;s “Address” is not a valid station; nothing was sent.</translation>
    </message>
    <message>
        <source>正在读取模块的 ID…</source>
        <translation>Reading the module&apos;s ID…</translation>
    </message>
    <message>
        <source>串口未打开：请先在主窗口打开串口，或输入模块 ID。</source>
        <translation>The port is not open: open it in the main window first, or type the module ID.</translation>
    </message>
    <message>
        <source>串口的设备已不在，未能读取 ID。</source>
        <translation>The port&apos;s device has gone away; the ID was not read.</translation>
    </message>
    <message>
        <source>自动搜索正在进行，未能读取 ID。</source>
        <translation>An automatic search holds the line; the ID was not read.</translation>
    </message>
    <message>
        <source>站地址 %1 的模块没有回答。</source>
        <translation>The module at station %1 did not answer.</translation>
    </message>
    <message>
        <source>模块的回答不完整，请再读一次。</source>
        <translation>The module&apos;s reply was not whole; read again.</translation>
    </message>
    <message>
        <source>模块的回答不是一个 ID，请再读一次。</source>
        <translation>The module&apos;s reply was not an ID; read again.</translation>
    </message>
    <message>
        <source>正在读取记录…</source>
        <translation>Reading the records…</translation>
    </message>
</context>
<context>
    <name>ReplyDecoder</name>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>SerialErrorText</name>
    <message>
        <source>请让管理员开放该设备的读写权限（ls -l %1 可查看）。</source>
        <translation>Ask the administrator to allow reading and writing the device (ls -l %1 shows who may).</translation>
    </message>
    <message>
        <source>请执行 sudo adduser $USER %1 后重新登录（设备属于 %1 组）。</source>
        <translation>Run sudo adduser $USER %1 and log in again (the device belongs to the group %1).</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>无权打开 %1：</source>
        <translation>No permission to open %1: </translation>
    </message>
    <message>
        <source>%1正被 %2 占用：请先关闭该程序，再按“打开”。</source>
        <translation>%1 is in use by %2: close that program first, then press &quot;Open&quot;.</translation>
    </message>
    <message>
        <source>%1正被其他程序占用（如 ModemManager 或串口终端）：请先关闭它，再按“打开”。</source>
        <translation>%1 is in use by another program (such as ModemManager or a serial terminal): close it first, then press &quot;Open&quot;.</translation>
    </message>
    <message>
        <source>%1不存在，设备可能已拔出：请插好设备，再用“串口”菜单刷新串口列表。</source>
        <translation>%1 is not there; the device may be unplugged: plug it in, then refresh the port list from the &quot;Port&quot; menu.</translation>
    </message>
    <message>
        <source>%1不接受波特率 %2 或所选的校验、停止位：请换一种设置再打开。</source>
        <translation>%1 does not take %2 baud or the chosen parity and stop bits: choose other settings and open again.</translation>
    </message>
    <message>
        <source>波特率 %1 在串口库中没有线路代码，串口无法以此速率打开：请选择其他波特率。</source>
        <translation>%1 baud has no line code in the serial library, so the port cannot open at that rate: choose another baud rate.</translation>
    </message>
    <message>
        <source>%1已断开，设备在使用中消失：请检查连接，关闭串口后重新打开。</source>
        <translation>%1 is disconnected; the device went away while in use: check the connection, close the port and open it again.</translation>
    </message>
    <message>
        <source>%1无法打开。</source>
        <translation>%1 does not open.</translation>
    </message>
    <message>
        <source>%1无法打开：%2。</source>
        <translation>%1 does not open: %2.</translation>
    </message>
    <message>
        <source>系统提示：%1</source>
        <translation>The system says: %1</translation>
    </message>
    <message>
        <source>请检查该设备及其所在文件夹的权限（ls -l %1）；若设备属于 dialout 组，请执行 sudo adduser $USER dialout 后重新登录。</source>
        <translation>Check the permissions of the device and of its folder (ls -l %1); if the device belongs to the group dialout, run sudo adduser $USER dialout and log in again.</translation>
    </message>
    <message>
        <source>连接被拒绝，该端口上没有服务在监听（请检查地址、端口，以及服务器是否已开启）</source>
        <translation>the connection was refused, nothing listens on that port (check the address, the port and that the server is running)</translation>
    </message>
    <message>
        <source>没有通往该主机的网络路由（请检查网络连接和主机地址）</source>
        <translation>there is no route to that host (check the network connection and the host address)</translation>
    </message>
    <message>
        <source>连接超时，主机没有应答（请检查主机地址、网络和防火墙）</source>
        <translation>the connection timed out, the host did not answer (check the host address, the network and the firewall)</translation>
    </message>
    <message>
        <source>找不到主机名 %1（请检查拼写，或改用 IP 地址）</source>
        <translation>the host name %1 was not found (check its spelling, or give an IP address)</translation>
    </message>
    <message>
        <source>原因不明</source>
        <translation>reason unknown</translation>
    </message>
    <message>
        <source>%1无法连接：%2。</source>
        <translation>%1 does not connect: %2.</translation>
    </message>
    <message>
        <source>%1的网络连接已断开，服务器关闭了连接或网络中断：请检查服务器和网络，关闭串口后重新打开。</source>
        <translation>%1's network connection broke, the server closed it or the network failed: check the server and the network, then close the port and open it again.</translation>
    </message>
</context>
<context>
    <name>SetupTransfer</name>
    <message>
        <source>已取消。</source>
        <translation>Cancelled.</translation>
    </message>
    <message>
        <source>无法生成请求。</source>
        <translation>The request cannot be made.</translation>
    </message>
    <message>
        <source>模块拒绝了请求（%1），异常码 %2。</source>
        <translation>The module refused the request (%1), exception code %2.</translation>
    </message>
    <message>
        <source>模块的回答不符合请求（%1）。</source>
        <translation>The module&apos;s answer does not fit the request (%1).</translation>
    </message>
    <message>
        <source>模块已改用新的通讯设置，本机串口无法跟随（%1）。</source>
        <translation>The module now uses new line settings that this PC&apos;s port cannot follow (%1).</translation>
    </message>
    <message>
        <source>模块没有回答（%1）。</source>
        <translation>The module did not answer (%1).</translation>
    </message>
    <message>
        <source>自动查找进行中，请稍后再试</source>
        <translation>The auto search is running; try again later</translation>
    </message>
    <message>
        <source>被主窗口的请求打断，请重试</source>
        <translation>Interrupted by a request of the main window; try again</translation>
    </message>
    <message>
        <source>设备已断开：请等它回来后再试。</source>
        <translation>The device is gone: try again once it is back.</translation>
    </message>
</context>
<context>
    <name>SplashPicture</name>
    <message>
        <source>温度变送器</source>
        <translation>Temperature Transmitter</translation>
    </message>
    <message>
        <source>工具</source>
        <translation>Tool</translation>
    </message>
    <message>
        <source>双通道 NTC  ·  0.1 ℃ / 0.01 ℃</source>
        <translation>Two-channel NTC  ·  0.1 ℃ / 0.01 ℃</translation>
    </message>
</context>
<context>
    <name>ToolWindows</name>
    <message>
        <source>线路监视…</source>
        <translation>Line monitor…</translation>
    </message>
    <message>
        <source>模块总览…</source>
        <translation>Modules on the line…</translation>
    </message>
    <message>
        <source>记录…</source>
        <translation>Records…</translation>
    </message>
</context>
<context>
    <name>TrendWindow</name>
    <message>
        <source>实时曲线</source>
        <translation>Live trend</translation>
    </message>
    <message>
        <source>记录到CSV文件</source>
        <translation>Record to a CSV file</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>温度(℃)</source>
        <translation>Temperature (℃)</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>记录到CSV…</source>
        <translation>Record to CSV…</translation>
    </message>
    <message>
        <source> 秒</source>
        <translation> s</translation>
    </message>
    <message numerus="yes">
        <source>%n 分钟</source>
        <translation>
            <numerusform>%n minute</numerusform>
            <numerusform>%n minutes</numerusform>
        </translation>
    </message>
    <message>
        <source>模块温度</source>
        <translation>Module temperature</translation>
    </message>
    <message>
        <source>NTC阻值</source>
        <translation>NTC resistance</translation>
    </message>
    <message>
        <source>当前</source>
        <translation>Now</translation>
    </message>
    <message>
        <source>最小</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>最大</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>平均</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>CH1(℃)</source>
        <translation>CH1 (℃)</translation>
    </message>
    <message>
        <source>CH2(℃)</source>
        <translation>CH2 (℃)</translation>
    </message>
    <message>
        <source>模块温度(℃)</source>
        <translation>Module (℃)</translation>
    </message>
    <message>
        <source>CH1阻值(Ω)</source>
        <translation>CH1 (Ω)</translation>
    </message>
    <message>
        <source>CH2阻值(Ω)</source>
        <translation>CH2 (Ω)</translation>
    </message>
    <message>
        <source>间隔</source>
        <translation>Interval</translation>
    </message>
    <message>
        <source>显示</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>最近读取：%1</source>
        <translation>Last read: %1</translation>
    </message>
    <message>
        <source>写入CSV文件失败，记录已停止：%1</source>
        <translation>Writing the CSV file failed; recording stopped: %1</translation>
    </message>
    <message>
        <source>模块没有回复（曲线在此中断）</source>
        <translation>The module did not answer (a gap in the trend)</translation>
    </message>
    <message>
        <source>回复无效（曲线在此中断）</source>
        <translation>The answer is not valid (a gap in the trend)</translation>
    </message>
    <message>
        <source>读取被主窗口的请求打断（曲线在此中断）</source>
        <translation>Interrupted by a request of the main window (a gap in the trend)</translation>
    </message>
    <message>
        <source>串口未打开</source>
        <translation>The serial port is not open</translation>
    </message>
    <message>
        <source>自动查找进行中，暂不读取</source>
        <translation>The auto search is running; not reading for now</translation>
    </message>
    <message>
        <source>记录已停止：%1</source>
        <translation>Recording stopped: %1</translation>
    </message>
    <message>
        <source>无法记录到该文件：%1</source>
        <translation>Cannot record to this file: %1</translation>
    </message>
    <message>
        <source>停止记录</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>正在记录到 %1</source>
        <translation>Recording to %1</translation>
    </message>
    <message>
        <source>实时曲线-%1.csv</source>
        <translation>trend-%1.csv</translation>
    </message>
    <message>
        <source>（实际 %1 秒）</source>
        <translation>(reached %1 s)</translation>
    </message>
    <message>
        <source>每次读取都要等待模块的回复；所选的数据越多，一轮读取所需的时间越长。</source>
        <translation>Each read waits for the module&apos;s reply; the more quantities are ticked, the longer a round of reads takes.</translation>
    </message>
    <message>
        <source>设备已断开，等它回来后继续读取（曲线在此中断）</source>
        <translation>The device is gone; reading goes on once it is back (the line breaks here)</translation>
    </message>
    <message>
        <source>站 %1 %2</source>
        <translation>Station %1 %2</translation>
    </message>
    <message>
        <source>改回“地址”的站</source>
        <translation>Back to the station in &quot;Address&quot;</translation>
    </message>
    <message>
        <source>不再跟踪这些模块，改为跟踪主窗口“地址”中的站</source>
        <translation>Stop following these modules and follow the station in the main window&apos;s &quot;Address&quot; again</translation>
    </message>
    <message numerus="yes">
        <source>跟踪 %n 个模块：站 %1</source>
        <translation>
            <numerusform>Following %n module: station %1</numerusform>
            <numerusform>Following %n modules: stations %1</numerusform>
        </translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>记录已停止：跟踪的模块已改变，记录文件的列随之改变。</source>
        <translation>Recording stopped: the modules followed have changed, and with them the file&apos;s columns.</translation>
    </message>
    <message>
        <source>站 %1：%2</source>
        <translation>Station %1: %2</translation>
    </message>
    <message>
        <source>；</source>
        <translation>. </translation>
    </message>
</context>
<context>
    <name>WindowRecords</name>
    <message>
        <source>（设置中的记录数据库有误）</source>
        <translation>(the records database in the settings is wrong)</translation>
    </message>
    <message numerus="yes">
        <source>（另有 %n 条排队的记录已送出）</source>
        <translation>
            <numerusform> (and %n queued record sent)</numerusform>
            <numerusform> (and %n queued records sent)</numerusform>
        </translation>
    </message>
    <message>
        <source>记录已存入 %1%2。</source>
        <translation>Record stored in %1%2.</translation>
    </message>
    <message>
        <source>记录未存入 %1：%2；它在 %3 中排队，随下一条记录送出。</source>
        <translation>Record NOT stored in %1: %2; it waits in %3 and is sent with the next record.</translation>
    </message>
    <message>
        <source>记录未存入 %1，也未能排队：%2。</source>
        <translation>Record NOT stored in %1, nor queued: %2.</translation>
    </message>
    <message>
        <source>窗口正在关闭</source>
        <translation>the window is closing</translation>
    </message>
</context>
<context>
    <name>frmMain</name>
    <message>
        <source>ZRV7716 热敏电阻变送器 调试软件 </source>
        <translation>ZRV7716 Thermistor Transmitter Setup Tool </translation>
    </message>
    <message>
        <source>本软件不支持43000波特率</source>
        <translation>This tool does not support 43000 baud</translation>
    </message>
    <message>
        <source>自动查找功能只能接一个设备</source>
        <translation>Auto search works with one device only</translation>
    </message>
    <message>
        <source>传感器B值可随便设置正负温测量，</source>
        <translation>The sensor B value can be set freely for temperatures above and below zero,</translation>
    </message>
    <message>
        <source>温度精确到一位小数点</source>
        <translation>temperatures to one decimal place</translation>
    </message>
    <message>
        <source>查找模块…</source>
        <translation>Find module…</translation>
    </message>
    <message>
        <source>实时曲线</source>
        <translation>Live trend</translation>
    </message>
    <message>
        <source>校准…</source>
        <translation>Calibration…</translation>
    </message>
</context>
<context>
    <name>frmSplash</name>
    <message>
        <source>ZRV7716 温度变送模块调试软件 Velquor</source>
        <translation>ZRV7716 Temperature Transmitter Tool Velquor</translation>
    </message>
</context>
</TS>
