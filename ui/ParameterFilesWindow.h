#pragma once
// "参数文件": keeps a module's whole set-up in the JSON parameter file that
// `zrv7716-cli backup` writes, and puts one back. Saving reads the module
// through the main window's request cycle and writes the file (QSaveFile).
// Loading checks the whole file first (a bad one gets a message naming its first
// bad key, and nothing is sent), reads what the module holds now and shows what
// would change; "写入模块" then writes the differences in the safe order of
// `restore`, reads everything back and shows the result.

#include "ParameterFile.h"
#include "SetupTransfer.h"

#include <QWidget>
#include <functional>
#include <optional>

class FileChoice;
class Prompt;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class WindowRecords;

// A parameter file's problem as the operator reads it, all in the current
// language: what is wrong and with which key, what the key accepts, the value
// found, the system's own words where it gave some, and that nothing was sent.
QString ParameterErrorText(const ParameterError& error);

class ParameterFilesWindow final : public QWidget
{
    Q_OBJECT
public:
    // Reads and writes at the station in the sources' station text, follows the
    // module's line through their followLine; files asks for the file's path.
    ParameterFilesWindow(const ToolSources& sources, FileChoice* files, QWidget* parent = nullptr);
    ~ParameterFilesWindow() override;

    // "保存参数…": asks for a file, reads the module, writes the file.
    void StartSave();
    // "载入参数…": asks for a file, checks it, reads the module and shows the differences.
    void StartLoad();
    // Writes the loaded file's differences, then reads back.
    void WriteLoaded();
    // Each write leaves its record there (none while null); the status says what became of it.
    void KeepRecordsIn(WindowRecords* records);

    QPushButton* saveButton = nullptr;
    QPushButton* loadButton = nullptr;
    QPushButton* writeButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QCheckBox* keepStation = nullptr;
    QLabel* fileLabel = nullptr;
    QLabel* statusLabel = nullptr;
    QProgressBar* progress = nullptr;
    QTableWidget* table = nullptr;

    // What the window is doing, for the status line and the tests.
    enum class Stage { Idle, Saving, Comparing, Compared, Writing, Done };
    Stage CurrentStage() const { return stage; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void TranslateTexts();
    void SetStatus(std::function<QString()> text);
    void ShowTable();
    void OnSetupRead(const ModuleSetup& setup);
    void OnWritten(const ModuleSetup& readBack, const QString& station);
    void OnFailed(const SetupFailure& failure);
    void UpdateButtons();
    ModuleSetup Expected() const;
    // Keeps the record of the write that ended; the status line's text of what became of it.
    void KeepWriteRecord(const std::optional<ModuleSetup>& back, const QString& failure);
    QString RecordText() const;

    ToolSources sources;
    FileChoice* files;
    SetupTransfer transfer;
    Stage stage = Stage::Idle;
    QString path;
    std::optional<ModuleSetup> moduleNow; // as read before a write
    std::optional<ModuleSetup> fromFile;
    std::optional<ModuleSetup> readBack;
    std::function<QString()> status;
    WindowRecords* records = nullptr;
    QString writeStation;                 // the address box's text when the write began
    std::function<QString()> recordText; // what became of the last write's record
};
