#pragma once
// The calibration window's controls ("校准"), made and laid out: the reference
// group (mode, channel, the baths' temperatures, the number of readings, the
// check after it and the buttons), the result group and the status line below.
// Both modes' rows are made; the window shows the rows of the mode chosen.

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

struct CalibrationForm
{
    // The reference.
    QGroupBox* input = nullptr;
    QFormLayout* inputForm = nullptr;
    QComboBox* modeBox = nullptr; // 一点校准 (1) / 两点校准 (2)
    QComboBox* channelBox = nullptr;
    QLineEdit* referenceEdit = nullptr; // one point
    QLineEdit* firstEdit = nullptr;     // two points: the first bath's temperature
    QLineEdit* secondEdit = nullptr;    // and the second bath's
    QSpinBox* readingsBox = nullptr;
    QCheckBox* checkAfterBox = nullptr;
    QLabel* toleranceLabel = nullptr;
    QDoubleSpinBox* toleranceBox = nullptr;
    QPushButton* startButton = nullptr;
    QPushButton* firstPointButton = nullptr;
    QPushButton* secondPointButton = nullptr;
    QPushButton* cancelButton = nullptr;

    // The result.
    QGroupBox* result = nullptr;
    QFormLayout* resultForm = nullptr;
    QLabel* ohms1Label = nullptr; // the mean resistance in each bath
    QLabel* ohms2Label = nullptr;
    QLabel* bBeforeLabel = nullptr;
    QLabel* newBLabel = nullptr;
    QLabel* offsetLabel = nullptr;   // the offset before
    QLabel* readingsLabel = nullptr; // the readings so far
    QLabel* meanLabel = nullptr;
    QLabel* spreadLabel = nullptr;
    QLabel* newOffsetLabel = nullptr;
    QLabel* afterLabel = nullptr; // the reading after the write
    QLabel* checkLabel = nullptr;

    QLabel* statusLabel = nullptr;
};

// Makes the controls, each under its object name, into the window's layout, with
// their fixed texts in the current language, and gives the window its size.
CalibrationForm BuildCalibrationForm(QWidget* window);
// The window's title and the controls' fixed texts, in the current language.
void TranslateCalibrationForm(QWidget* window, const CalibrationForm& form);
