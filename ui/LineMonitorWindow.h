#pragma once
// "线路监视": a second view of the traffic the main window's request cycle
// sends and reads (the monitor log stays as it is): each frame with its time of
// day to the millisecond, its direction, its bytes with certain silences
// marked, the reply time and the verdict of the one reply check; per station
// the requests, replies, missing and damaged replies, refusals and the reply
// times. Pause, clear, a station filter and saving the shown lines as text.

#include "LineMonitor.h"
#include "Seams.h"
#include "TimeSeams.h"
#include "ToolSources.h"
#include "cComm.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class RequestCycle;

class LineMonitorWindow : public QWidget
{
    Q_OBJECT
public:
    // Takes the seams and the line's shape from the sources; hears the cycle's traffic.
    LineMonitorWindow(const ToolSources& sources, RequestCycle& cycle, QWidget* parent = nullptr);
    ~LineMonitorWindow() override;

    // Asks where to save; empty for nothing. A file dialog unless a test sets another.
    std::function<QString()> chooseSavePath;

    const LineMonitor& Monitor() const { return monitor; }
    // The verdict's word in the current language ("正常", "CRC错误", "异常 02 非法数据地址" ...).
    static QString VerdictWord(const LineEntry& entry);
    // Writes the shown lines to path as UTF-8, atomically; false (and why) when it could not.
    bool SaveShown(const QString& path, QString* why = nullptr) const;

    QPushButton* pauseButton = nullptr;
    QPushButton* clearButton = nullptr;
    QPushButton* saveButton = nullptr;
    QSpinBox* stationFilter = nullptr; // -1: every station
    QPlainTextEdit* view = nullptr;
    QTableWidget* statsTable = nullptr;
    QLabel* statusLabel = nullptr;

protected:
    void changeEvent(QEvent* event) override;

private:
    void OnSent(const QByteArray& frame);
    void OnBytes(const QByteArray& bytes, uint32_t tick);
    void OnIdle();
    void ShowAdded();
    void Rebuild();
    void ShowStats();
    bool Shown(const LineEntry& entry) const;
    QString TextOf(const LineEntry& entry) const;
    void TranslateTexts();
    void Save();

    const Seams seams;
    RequestCycle& cycle;
    PortOpening echoesLearntOn; // the opening the monitor's echo knowledge is of
    std::function<LineShape()> lineShape;
    LineMonitor monitor;
    std::unique_ptr<ITimer> idleTimer;
    uint32_t originTick = 0;
    qint64 originMsOfDay = 0;
    bool statsDirty = false;
    std::function<QString()> statusText; // written again in a new language
};
