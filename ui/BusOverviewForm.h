#pragma once
// The module overview's controls ("模块总览"), made and laid out: the line's
// settings, the range of stations with the scan and cancel buttons and the
// refresh interval, the progress, the list of modules, the button that hands
// the modules chosen to the live trend, the notes and the status.

class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QWidget;

struct BusOverviewForm
{
    // The list's columns.
    enum Column {
        StationColumn,
        IdColumn,
        Ch1Column,
        Ch2Column,
        BaudColumn,
        StopColumn,
        ParityColumn,
        ReplyColumn,
        NoteColumn,
        ColumnCount
    };

    QLabel* lineLabel = nullptr;
    QLabel* rangeLabel = nullptr;
    QSpinBox* firstBox = nullptr;
    QSpinBox* lastBox = nullptr;
    QPushButton* startButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QLabel* refreshLabel = nullptr;
    QSpinBox* refreshBox = nullptr; // seconds; 0 reads no more after the sweep
    QProgressBar* progressBar = nullptr;
    QTableWidget* moduleTable = nullptr;
    QPushButton* followButton = nullptr; // the modules selected, to the live trend
    QLabel* notesLabel = nullptr;
    QLabel* statusLabel = nullptr;
};

// Makes the controls, each under its object name, into the window's layout, with
// their fixed texts in the current language, and gives the window its size.
BusOverviewForm BuildBusOverviewForm(QWidget* window);
// The window's title and the controls' fixed texts, in the current language.
void TranslateBusOverviewForm(QWidget* window, const BusOverviewForm& form);
