/*
 * Lists production records by the operator's filter, and can fill in the module ID by asking the
 * module on the line. Refresh makes the filter and asks for the records in the background;
 * ShowListed puts the answer into the table. ReadModuleId sends one request through the turn, and
 * OnIdRead checks the reply, enters the ID and calls Refresh. Both paths report through SetStatus,
 * which keeps each text as a function so that a change of language can make it again.
 */
#include "RecordsWindow.h"

#include "RtuFrame.h"
#include "WindowRecords.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// TranslateTexts finds the labels by these names and uses the result directly, so a name changed
// in one place must change in the other.
QLabel* Named(QLabel* label, const char* name)
{
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The read of the module's ID at the station typed into the main window.
RequestPlan IdRead(const QString& station)
{
    // Only the station is filled in. One that cannot be used shows as an empty request in the
    // plan, which ReadModuleId tests before sending.
    FieldTexts texts;
    texts.Slaveaddr = station;
    return PlanRequest(RequestButton::Command58, texts);
}

} // namespace

RecordsWindow::RecordsWindow(const ToolSources& s, WindowRecords& r, QWidget* parent)
    : QWidget(parent, Qt::Window), sources(s), records(r), turn(*s.line, s.seams)
{
    setObjectName(QStringLiteral("RecordsWindow"));
    idEdit = new QLineEdit;
    idEdit->setObjectName(QStringLiteral("idEdit"));
    idEdit->setClearButtonEnabled(true);
    readIdButton = new QPushButton;
    readIdButton->setObjectName(QStringLiteral("readIdButton"));
    toolEdit = new QLineEdit;
    toolEdit->setObjectName(QStringLiteral("toolEdit"));
    toolEdit->setClearButtonEnabled(true);
    resultBox = new QComboBox;
    resultBox->setObjectName(QStringLiteral("resultBox"));
    // The order is the result code of RecordsFilterFields: 0 any, 1 PASS, 2 FAIL. The first text
    // is left to TranslateTexts.
    resultBox->addItems({QString(), QStringLiteral("PASS"), QStringLiteral("FAIL")});
    textEdit = new QLineEdit;
    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setClearButtonEnabled(true);
    refreshButton = new QPushButton;
    refreshButton->setObjectName(QStringLiteral("refreshButton"));
    refreshButton->setDefault(true);

    model = new RecordsTableModel(this);
    // The proxy sorts between model and view, so a row number in the view is not an index into the
    // model's records.
    sorted = new QSortFilterProxyModel(this);
    sorted->setSourceModel(model);
    sorted->setSortRole(RecordsTableModel::SortRole);
    table = new QTableView;
    table->setObjectName(QStringLiteral("recordsTable"));
    table->setModel(sorted);
    table->setSortingEnabled(true);
    table->sortByColumn(RecordsTableModel::Time, Qt::DescendingOrder);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table->horizontalHeader()->setStretchLastSection(true);
    statusLabel = Named(new QLabel, "statusLabel");
    statusLabel->setWordWrap(true);
    statusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* moduleRow = new QHBoxLayout;
    moduleRow->addWidget(Named(new QLabel, "idLabel"));
    moduleRow->addWidget(idEdit, 1);
    moduleRow->addWidget(readIdButton);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(Named(new QLabel, "toolLabel"));
    filterRow->addWidget(toolEdit, 1);
    filterRow->addWidget(Named(new QLabel, "resultLabel"));
    filterRow->addWidget(resultBox);
    filterRow->addWidget(Named(new QLabel, "textLabel"));
    filterRow->addWidget(textEdit, 2);
    filterRow->addWidget(refreshButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(moduleRow);
    layout->addLayout(filterRow);
    layout->addWidget(table, 1);
    layout->addWidget(statusLabel);
    resize(900, 480);

    for (QLineEdit* edit : {idEdit, toolEdit, textEdit})
        connect(edit, &QLineEdit::returnPressed, this, &RecordsWindow::Refresh);
    // activated comes only from the operator's choice, not from an index set by code.
    connect(resultBox, &QComboBox::activated, this, &RecordsWindow::Refresh);
    connect(refreshButton, &QPushButton::clicked, this, &RecordsWindow::Refresh);
    connect(readIdButton, &QPushButton::clicked, this, &RecordsWindow::ReadModuleId);
    connect(&turn, &RequestTurn::Finished, this, &RecordsWindow::OnIdRead);
    // Needs the layouts in place: they make the labels children of this window, and findChild
    // looks only among those.
    TranslateTexts();
    SetStatus([] { return tr("按“刷新”列出记录。"); }, false);
}

RecordsWindow::~RecordsWindow() = default;

void RecordsWindow::TranslateTexts()
{
    setWindowTitle(tr("记录"));
    findChild<QLabel*>(QStringLiteral("idLabel"))->setText(tr("模块 ID"));
    idEdit->setPlaceholderText(tr("留空：所有模块"));
    readIdButton->setText(tr("读取当前模块"));
    readIdButton->setToolTip(tr("在主窗口的地址上读取模块的 ID，并列出它的记录"));
    findChild<QLabel*>(QStringLiteral("toolLabel"))->setText(tr("工具"));
    toolEdit->setPlaceholderText(tr("如 zrv7716-cli"));
    findChild<QLabel*>(QStringLiteral("resultLabel"))->setText(tr("结果"));
    resultBox->setItemText(0, tr("全部"));
    findChild<QLabel*>(QStringLiteral("textLabel"))->setText(tr("文本"));
    textEdit->setPlaceholderText(tr("主机、操作员、原因、数值…"));
    refreshButton->setText(tr("刷新"));
    model->Retranslate();
    // Still empty on the constructor's call, and calling an empty std::function throws.
    if (status)
        statusLabel->setText(status());
}

void RecordsWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        TranslateTexts();
    QWidget::changeEvent(event);
}

void RecordsWindow::SetStatus(std::function<QString()> text, bool problem)
{
    // Runs again at later language changes, so a text function must hold copies of its values, not
    // references to a caller's locals.
    status = std::move(text);
    statusLabel->setStyleSheet(problem ? QStringLiteral("color: #c00000;") : QString());
    statusLabel->setText(status());
}

void RecordsWindow::Refresh()
{
    QString error;
    const std::optional<RecordFilter> filter =
        RecordsFilterOf({idEdit->text(), toolEdit->text(), resultBox->currentIndex(), textEdit->text()}, error);
    if (!filter) {
        SetStatus([error] { return error; }, true);
        return;
    }
    // Listed off the window's thread; a slow database holds only this status.
    SetStatus([] { return tr("正在读取记录…"); }, false);
    // With listings 4 and 5 both under way, the answer to 4 finds the serial at 5 and is dropped,
    // even if it arrives last.
    const int asked = ++listingSerial;
    // The filter is copied along, so the status describes what was asked and not what has been
    // typed since.
    records.ListLater(*filter, this, [this, asked, filter = *filter](const WindowRecords::Listed& listed) {
        // Only the latest listing asked for is shown.
        if (asked == listingSerial)
            ShowListed(filter, listed);
    });
}

void RecordsWindow::ShowListed(const RecordFilter& filter, const WindowRecords::Listed& listed)
{
    const QString where = listed.shown;
    // No list at all means the database could not be opened; a list without entries is a valid
    // answer and gives a count of 0. The old rows are cleared so that they do not stand under the
    // error.
    if (!listed.records) {
        model->SetRecords({});
        SetStatus([where, why = listed.why] { return tr("无法打开记录数据库 %1：%2").arg(where, why); }, true);
        return;
    }
    model->SetRecords(*listed.records);
    table->resizeColumnsToContents();
    const int n = int(listed.records->size());
    const bool all = !filter.moduleId;
    const qint64 id = filter.moduleId.value_or(0);
    // Numbers and names are captured rather than finished text, so the count and its plural form
    // follow the language.
    SetStatus(
        [where, n, all, id] {
            const QString whose = all ? tr("所有模块") : tr("模块 %1").arg(id);
            QString text = tr("%1：%n 条记录，来自 %2。", "", n).arg(whose, where);
            // The filter's limit stops the list at this number, so reaching it means there may be
            // more; exactly 2000 matching records bring the hint too.
            if (n >= kRecordsListed)
                text += u' ' + tr("只列出最新的 %1 条；请缩小筛选范围。").arg(kRecordsListed);
            return text;
        },
        false);
}

void RecordsWindow::ReadModuleId()
{
    if (turn.Busy()) {
        SetStatus([] { return tr("线路正忙，请稍后再读。"); }, true);
        return;
    }
    // Kept for the reply's message, since the main window's field may change while the module is
    // being asked.
    stationAsked = sources.stationText ? sources.stationText() : QString();
    const RequestPlan plan = IdRead(stationAsked);
    if (plan.request.isEmpty()) {
        SetStatus([] { return tr("主窗口的“地址”不是有效的站地址，未发送请求。"); }, true);
        return;
    }
    readIdButton->setEnabled(false);
    SetStatus([] { return tr("正在读取模块的 ID…"); }, false);
    // Stored before Take, so that OnIdRead has it to check the reply against, however soon the
    // result comes.
    requestAsked = plan.request;
    turn.Take(plan);
}

void RecordsWindow::OnIdRead(const TurnResult& result)
{
    // Comes before the outcomes are told apart, so each early return leaves the button usable.
    readIdButton->setEnabled(true);
    const QString station = stationAsked;
    switch (result.outcome) {
    case RequestOutcome::Exception: // checked below, as the one reply check tells it
    case RequestOutcome::Accepted: break;
    case RequestOutcome::PortClosed:
        SetStatus([] { return tr("串口未打开：请先在主窗口打开串口，或输入模块 ID。"); }, true);
        return;
    case RequestOutcome::LineGone: SetStatus([] { return tr("串口的设备已不在，未能读取 ID。"); }, true); return;
    case RequestOutcome::SearchRunning: SetStatus([] { return tr("自动搜索正在进行，未能读取 ID。"); }, true); return;
    case RequestOutcome::NoReply:
        SetStatus([station] { return tr("站地址 %1 的模块没有回答。").arg(station); }, true);
        return;
    case RequestOutcome::Dropped:
    case RequestOutcome::Interrupted: SetStatus([] { return tr("模块的回答不完整，请再读一次。"); }, true); return;
    }
    // Only the answer to this read: the station asked, one register (an exception reply is none).
    const QList<uint16_t> values = ReplyRegisters(result.reply);
    // CheckReply holds the reply against the very request sent; the count then refuses a reply
    // with no register or several.
    if (!CheckReply(requestAsked, result.reply).ok() || values.size() != 1) {
        SetStatus([] { return tr("模块的回答不是一个 ID，请再读一次。"); }, true);
        return;
    }
    // setText does not trigger returnPressed, so the listing is asked for explicitly. The other
    // filter fields still apply. A single register holds 0 to 65535, while a typed ID may be
    // larger.
    idEdit->setText(QString::number(values.first()));
    Refresh();
}
