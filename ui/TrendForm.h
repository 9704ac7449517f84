#pragma once
// The live trend's controls ("实时曲线"), made and laid out: the buttons, the
// options (interval, span shown, the extra quantities), the row of the modules
// followed (hidden until a list is followed), the chart with its time and
// temperature axes, the summary table and the status line.

class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QDateTimeAxis;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QValueAxis;
class QWidget;
class StatusLine;

struct TrendForm
{
    QPushButton* startButton = nullptr;
    QPushButton* pauseButton = nullptr;
    QPushButton* stopButton = nullptr;
    QPushButton* clearButton = nullptr;
    QPushButton* recordButton = nullptr;

    QDoubleSpinBox* intervalBox = nullptr; // seconds
    // Beside the interval: the interval the rounds reach when they cannot keep the one asked for.
    QLabel* reachedLabel = nullptr;
    QComboBox* spanBox = nullptr; // each entry's data: its minutes
    QCheckBox* moduleTemperatureBox = nullptr;
    QCheckBox* resistanceBox = nullptr;

    // Shown while a list is followed: its stations, and the way back to "地址".
    QWidget* followRow = nullptr;
    QLabel* followLabel = nullptr;
    QPushButton* addressButton = nullptr;

    QChart* chart = nullptr;
    QChartView* chartView = nullptr;
    QDateTimeAxis* timeAxis = nullptr;
    QValueAxis* valueAxis = nullptr;

    QTableWidget* summaryTable = nullptr; // a row per quantity, its items made
    StatusLine* statusLine = nullptr;     // holds statusLabel
    QLabel* statusLabel = nullptr;
};

// Makes the controls, each under its object name, into the window's layout, with
// their fixed texts in the current language; the summary has `rows` rows.
TrendForm BuildTrendForm(QWidget* window, int rows);
// The window's title and the controls' fixed texts (captions, suffix, headers,
// axis titles, the spans' names), in the current language. The record button's
// caption, which tells whether a file is written, is the window's.
void TranslateTrendForm(QWidget* window, const TrendForm& form);
