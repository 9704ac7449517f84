<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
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
        <source>文件: (未选择)</source>
        <translation>File: (none chosen)</translation>
    </message>
    <message>
        <source>文件: %1</source>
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
</context>
<context>
    <name>ReplyDecoder</name>
    <message>
        <source>错误</source>
        <translation>Error</translation>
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
</context>
<context>
    <name>SplashPicture</name>
    <message>
        <source>热敏电阻温度变送器</source>
        <translation>Thermistor Transmitter</translation>
    </message>
    <message>
        <source>调试软件</source>
        <translation>Setup Tool</translation>
    </message>
    <message>
        <source>双通道 NTC  ·  0.1 ℃ / 0.01 ℃</source>
        <translation>Two-channel NTC  ·  0.1 ℃ / 0.01 ℃</translation>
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
</context>
<context>
    <name>frmSplash</name>
    <message>
        <source>ZRV7716 温度变送模块调试软件 Velquor</source>
        <translation>ZRV7716 Temperature Transmitter Setup Tool Velquor</translation>
    </message>
</context>
</TS>
