#pragma once
// "记录": the production records the tools have kept, newest first: those of
// the module at hand (its ID typed, or read from the module through the main
// window's request cycle) or of all modules, narrowed by tool, result and a
// text. A database that cannot be opened is said plainly, with why (never a
// password), and nothing else changes; "刷新" reads again.

#include "RecordsTable.h"
#include "RequestTurn.h"
#include "ToolSources.h"
#include "WindowRecords.h"

#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

class RecordsWindow final : public QWidget
{
    Q_OBJECT
public:
    RecordsWindow(const ToolSources& sources, WindowRecords& records, QWidget* parent = nullptr);
    ~RecordsWindow() override;

    // Lists the records the fields let through; the listing is read off the
    // window's thread and shown when it comes.
    void Refresh();
    // Reads the module's ID at the main window's station, then lists its records.
    void ReadModuleId();

    QLineEdit* idEdit = nullptr;
    QPushButton* readIdButton = nullptr;
    QLineEdit* toolEdit = nullptr;
    QComboBox* resultBox = nullptr;
    QLineEdit* textEdit = nullptr;
    QPushButton* refreshButton = nullptr;
    QTableView* table = nullptr;
    QLabel* statusLabel = nullptr;
    RecordsTableModel* Model() const { return model; }
    QSortFilterProxyModel* SortedModel() const { return sorted; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void TranslateTexts();
    void SetStatus(std::function<QString()> text, bool problem);
    void OnIdRead(const TurnResult& result);
    void ShowListed(const RecordFilter& filter, const WindowRecords::Listed& listed);

    const ToolSources sources;
    WindowRecords& records;
    RequestTurn turn;
    QString stationAsked;
    QByteArray requestAsked; // the ID read under way, without its CRC: only its answer is taken
    RecordsTableModel* model = nullptr;
    QSortFilterProxyModel* sorted = nullptr;
    std::function<QString()> status;
    int listingSerial = 0; // counts the listings asked for: the latest is shown
};
