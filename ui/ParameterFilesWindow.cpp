/*
 * Runs the save and load flows of a module's parameter file as a small state machine. StartSave
 * and StartLoad pick the file and start a read, OnSetupRead either writes the file or shows the
 * comparison, and WriteLoaded starts the write that ends in OnWritten or OnFailed. The stage tells
 * the transfer's handlers which flow they are ending, so it is set before each transfer starts.
 * The table, the buttons and the verdict are all worked out from three optional set-ups: the
 * module's, the file's and the one read back. Status texts are kept as functions, so they can be
 * made again after a language change or when a record's outcome arrives.
 */
#include "ParameterFilesWindow.h"

#include "AloneOnLine.h"
#include "FileChoice.h"
#include "ParameterFileRecord.h"
#include "Prompt.h"
#include "SetupFailureText.h"
#include "TranslatingPrompt.h"
#include "WindowRecords.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The set-up's keys in the file's order, each with the main window's caption for it.
struct KeyRow
{
    // Also selects how SetupValueText formats the value, and shows as the tool tip of the row's
    // name.
    const char* key;
    const char* caption; // in the context "Layout"
    // Added to the translated caption as it stands, and empty for settings that do not belong to
    // one channel.
    const char* channel;
    // A pointer to member, so that one row reads the same setting from each of the three set-ups.
    int ModuleSetup::*member;
};

// The table widget gets one row for each entry here, and ShowTable walks the same list, so a
// setting added here appears without further changes to the table.
const QList<KeyRow>& KeyRows()
{
    static const QList<KeyRow> rows = {
        {"station", QT_TRANSLATE_NOOP("Layout", "站地址设置"), "", &ModuleSetup::station},
        {"baud-code", QT_TRANSLATE_NOOP("Layout", "波特率"), "", &ModuleSetup::baudCode},
        {"stop-code", QT_TRANSLATE_NOOP("Layout", "停止位"), "", &ModuleSetup::stopCode},
        {"parity-code", QT_TRANSLATE_NOOP("Layout", "校验"), "", &ModuleSetup::parityCode},
        {"offset1", QT_TRANSLATE_NOOP("Layout", "偏移值设置"), " CH1", &ModuleSetup::offset1},
        {"offset2", QT_TRANSLATE_NOOP("Layout", "偏移值设置"), " CH2", &ModuleSetup::offset2},
        {"b1", QT_TRANSLATE_NOOP("Layout", "传感器B值设置"), " CH1", &ModuleSetup::b1},
        {"b2", QT_TRANSLATE_NOOP("Layout", "传感器B值设置"), " CH2", &ModuleSetup::b2},
    };
    return rows;
}

// A set-up that has not been read gives an empty cell, not a zero.
QString ValueText(const KeyRow& row, const std::optional<ModuleSetup>& setup)
{
    return setup ? SetupValueText(QString::fromLatin1(row.key), (*setup).*row.member) : QString();
}

const QString kFileFilter = QStringLiteral("JSON (*.json)");

} // namespace

// What a key of the file accepts, in the window's words.
static QString AcceptedValues(const QString& key)
{
    if (key == u"station" || key == u"id")
        return ParameterFilesWindow::tr("0~65535 的整数");
    if (key == u"baud-code")
        return ParameterFilesWindow::tr(
            "1~11 中串口能运行的波特率代码（不能是 8，即 43000 bit/s，也不能是 9，即 56000 bit/s）");
    if (key == u"stop-code")
        return ParameterFilesWindow::tr("0（1.0）、1（1.5）或 2（2.0）");
    // The line settings as files are written now: by their values.
    if (key == u"baud")
        return ParameterFilesWindow::tr("模块列表中串口能运行的波特率（bit/s），不能是 43000 或 56000");
    if (key == u"stop")
        return ParameterFilesWindow::tr("1 或 2（停止位）");
    if (key == u"parity")
        return ParameterFilesWindow::tr("\"none\"、\"odd\" 或 \"even\"");
    if (key == u"parity-code")
        return ParameterFilesWindow::tr("0（NONE）、1（ODD）或 2（EVEN）");
    if (key == u"offset1" || key == u"offset2")
        return ParameterFilesWindow::tr("-327.68~327.67 的数值，最多两位小数");
    if (key == u"b1" || key == u"b2")
        return ParameterFilesWindow::tr("-32768~32767 的整数");
    if (key == u"tool")
        return ParameterFilesWindow::tr("不超过 200 个字符的文本");
    // This hint and the next are built from the format's constants, so they follow when those
    // change.
    if (key == u"format")
        return QStringLiteral("\"%1\"").arg(QString::fromLatin1(kParameterFormat));
    if (key == u"version")
        return QString::number(kParameterVersion);
    // An empty text means that there is no hint for the key; ParameterErrorText then leaves the
    // line out.
    return QString();
}

QString ParameterErrorText(const ParameterError& e)
{
    QString what;
    switch (e.problem) {
    case ParameterProblem::Unreadable: what = ParameterFilesWindow::tr("无法读取这个文件。"); break;
    case ParameterProblem::TooLarge: what = ParameterFilesWindow::tr("文件太大，不是参数文件。"); break;
    case ParameterProblem::NotJson: what = ParameterFilesWindow::tr("文件不是完整的 JSON。"); break;
    case ParameterProblem::NotObject: what = ParameterFilesWindow::tr("文件中没有 JSON 对象。"); break;
    case ParameterProblem::WrongFormat:
        what = ParameterFilesWindow::tr("键“%1”不对：这不是本程序的参数文件。").arg(e.key);
        break;
    case ParameterProblem::UnknownKey: what = ParameterFilesWindow::tr("键“%1”不是参数文件的键。").arg(e.key); break;
    case ParameterProblem::RepeatedKey: what = ParameterFilesWindow::tr("键“%1”出现了不止一次。").arg(e.key); break;
    case ParameterProblem::MissingKey: what = ParameterFilesWindow::tr("缺少键“%1”。").arg(e.key); break;
    case ParameterProblem::WrongType: what = ParameterFilesWindow::tr("键“%1”的值类型不对。").arg(e.key); break;
    case ParameterProblem::OutOfRange: what = ParameterFilesWindow::tr("键“%1”的值超出范围。").arg(e.key); break;
    }
    QStringList lines{what};
    const QString accepted = AcceptedValues(e.key);
    // An unknown or repeated key is wrong by being there at all, so saying which values it accepts
    // would not help. For "station" out of range with 70000 found, the message has four lines: the
    // problem, the range 0~65535, the value 70000, and that nothing was sent.
    if (!accepted.isEmpty() && e.problem != ParameterProblem::UnknownKey && e.problem != ParameterProblem::RepeatedKey)
        lines << ParameterFilesWindow::tr("它应为%1。").arg(accepted);
    if (!e.found.isEmpty())
        lines << ParameterFilesWindow::tr("文件中的值为 %1。").arg(e.found);
    if (!e.detail.isEmpty())
        lines << ParameterFilesWindow::tr("系统提示：%1").arg(e.detail);
    lines << ParameterFilesWindow::tr("没有向模块发送任何内容。");
    return lines.join(QLatin1Char('\n'));
}

// The transfer is built from the member sources, not from the parameter, which works because
// sources is declared before transfer in the class.
ParameterFilesWindow::ParameterFilesWindow(const ToolSources& s, FileChoice* f, QWidget* parent)
    : QWidget(parent, Qt::Window), sources(s), files(f), transfer(sources)
{
    setObjectName(QStringLiteral("ParameterFilesWindow"));
    saveButton = new QPushButton(this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    loadButton = new QPushButton(this);
    loadButton->setObjectName(QStringLiteral("loadButton"));
    writeButton = new QPushButton(this);
    writeButton->setObjectName(QStringLiteral("writeButton"));
    cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    keepStation = new QCheckBox(this);
    keepStation->setObjectName(QStringLiteral("keepStation"));
    fileLabel = new QLabel(this);
    fileLabel->setObjectName(QStringLiteral("fileLabel"));
    fileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    statusLabel->setWordWrap(true);
    progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("progress"));
    progress->setTextVisible(false);
    table = new QTableWidget(int(KeyRows().size()), 4, this);
    table->setObjectName(QStringLiteral("table"));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(saveButton);
    buttons->addWidget(loadButton);
    buttons->addStretch();
    auto* actions = new QHBoxLayout;
    actions->addWidget(keepStation);
    actions->addStretch();
    actions->addWidget(writeButton);
    actions->addWidget(cancelButton);
    auto* column = new QVBoxLayout(this);
    column->addLayout(buttons);
    column->addWidget(fileLabel);
    column->addWidget(table);
    column->addLayout(actions);
    column->addWidget(progress);
    column->addWidget(statusLabel);
    resize(560, 420);

    connect(saveButton, &QPushButton::clicked, this, &ParameterFilesWindow::StartSave);
    connect(loadButton, &QPushButton::clicked, this, &ParameterFilesWindow::StartLoad);
    connect(writeButton, &QPushButton::clicked, this, &ParameterFilesWindow::WriteLoaded);
    // The click changes nothing in the window itself; the stage moves on only when the transfer
    // reports back through one of its signals.
    connect(cancelButton, &QPushButton::clicked, &transfer, &SetupTransfer::Cancel);
    connect(keepStation, &QCheckBox::toggled, this, [this] {
        if (stage == Stage::Compared)
            ShowTable();
    });
    connect(&transfer, &SetupTransfer::Progress, this, [this](int done, int total) {
        // The range goes first, because QProgressBar ignores a value outside its current range.
        progress->setRange(0, total);
        progress->setValue(done);
    });
    connect(&transfer, &SetupTransfer::SetupRead, this, &ParameterFilesWindow::OnSetupRead);
    connect(&transfer, &SetupTransfer::Written, this, &ParameterFilesWindow::OnWritten);
    connect(&transfer, &SetupTransfer::Failed, this, &ParameterFilesWindow::OnFailed);

    SetStatus([] { return tr("保存模块的设置到文件，或从文件载入设置。"); });
    TranslateTexts();
    UpdateButtons();
}

ParameterFilesWindow::~ParameterFilesWindow() = default;

// Besides language changes, the flows call this after changing the path or a set-up, since it also
// refreshes the file label and the table.
void ParameterFilesWindow::TranslateTexts()
{
    setWindowTitle(tr("参数文件"));
    saveButton->setText(tr("保存参数…"));
    loadButton->setText(tr("载入参数…"));
    writeButton->setText(tr("写入模块"));
    cancelButton->setText(tr("取消"));
    keepStation->setText(tr("保留模块的站地址"));
    keepStation->setToolTip(tr("不改写模块的站地址，只写入其余的设置"));
    table->setHorizontalHeaderLabels({tr("参数"), tr("模块"), tr("文件"), tr("读回")});
    fileLabel->setText(path.isEmpty() ? tr("文件：（未选择）") : tr("文件：%1").arg(QDir::toNativeSeparators(path)));
    ShowTable();
    // Running the stored function again gives the current message in the new language.
    if (status)
        statusLabel->setText(status());
}

void ParameterFilesWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        TranslateTexts();
    QWidget::changeEvent(event);
}

// Keeps the function, not just its text, and runs it at once. It may run again much later, so it
// must capture by value whatever it needs from its caller's locals.
void ParameterFilesWindow::SetStatus(std::function<QString()> text)
{
    status = std::move(text);
    statusLabel->setText(status());
}

// Rebuilds every cell from the three optional set-ups, so it can be called at any stage; a set-up
// that is not there leaves its column blank.
void ParameterFilesWindow::ShowTable()
{
    const bool keep = keepStation->isChecked();
    // Expected() reads the file's set-up without a check, so it is called only when there is one.
    const std::optional<ModuleSetup> expected = fromFile ? std::optional<ModuleSetup>(Expected()) : std::nullopt;
    for (int r = 0; r < KeyRows().size(); ++r) {
        const KeyRow& row = KeyRows()[r];
        const QString name = QCoreApplication::translate("Layout", row.caption) + QString::fromLatin1(row.channel);
        const QStringList cells = {name, ValueText(row, moduleNow), ValueText(row, fromFile), ValueText(row, readBack)};
        const bool kept = keep && QLatin1String(row.key) == QLatin1String("station");
        // Bold marks what a write would change. With station 1 in the module and 5 in the file the
        // row is bold, but not while the station is being kept.
        const bool changes = moduleNow && fromFile && !kept && (*moduleNow).*row.member != (*fromFile).*row.member;
        // The read-back is held against the expected set-up, not the file: with the station kept
        // at 1 and 5 in the file, reading back 1 is right.
        const bool wrong = readBack && expected && (*readBack).*row.member != (*expected).*row.member;
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // The values, numbers mostly, line up on the right beside their names.
            item->setTextAlignment((c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
            QFont font = item->font();
            font.setBold(changes || wrong);
            item->setFont(font);
            // Only the read-back cell turns red, while the whole row is bold.
            if (wrong && c == 3)
                item->setForeground(QColor(255, 0, 0));
            item->setToolTip(c == 0 ? QString::fromLatin1(row.key) : QString());
            // The table takes ownership of the new item and deletes the one it replaces.
            table->setItem(r, c, item);
        }
    }
}

void ParameterFilesWindow::UpdateButtons()
{
    // Asked of the transfer itself, which is why the flows call this after starting a read or
    // write and not before.
    const bool busy = transfer.Running();
    saveButton->setEnabled(!busy);
    loadButton->setEnabled(!busy);
    cancelButton->setEnabled(busy);
    keepStation->setEnabled(!busy && stage == Stage::Compared);
    // The two set-ups are tested first, because DiffSetups is given their contents.
    writeButton->setEnabled(!busy && stage == Stage::Compared && moduleNow && fromFile &&
                            !DiffSetups(*moduleNow, *fromFile, keepStation->isChecked()).isEmpty());
}

// What the module should hold after the write: the file's set-up, with the module's own station
// put in when that is kept. A file must have been loaded, as fromFile is read unchecked.
ModuleSetup ParameterFilesWindow::Expected() const
{
    ModuleSetup expected = *fromFile;
    if (keepStation->isChecked() && moduleNow)
        expected.station = moduleNow->station;
    return expected;
}

void ParameterFilesWindow::StartSave()
{
    if (transfer.Running())
        return;
    const std::optional<QString> chosen =
        files->FileToSave(tr("保存参数"), QStringLiteral("zrv7716-setup.json"), kFileFilter);
    // Leaving the file dialog without a choice keeps the earlier path, table and status as they
    // were.
    if (!chosen)
        return;
    path = *chosen;
    // All three go, so that no column shows values from an earlier run beside the new file's name.
    moduleNow.reset();
    fromFile.reset();
    readBack.reset();
    // Set before the read starts, because OnSetupRead goes by it to tell a save from a load.
    stage = Stage::Saving;
    SetStatus([] { return tr("正在读取模块的设置…"); });
    TranslateTexts();
    transfer.Read(sources.stationText());
    UpdateButtons();
}

void ParameterFilesWindow::StartLoad()
{
    if (transfer.Running())
        return;
    const std::optional<QString> chosen = files->FileToOpen(tr("载入参数"), kFileFilter);
    if (!chosen)
        return;
    path = *chosen;
    moduleNow.reset();
    fromFile.reset();
    readBack.reset();
    // The file is checked in full before the module is asked anything, so a bad file ends here
    // without a request.
    const ParameterRead read = ReadParameterFile(path);
    if (const ParameterError* e = std::get_if<ParameterError>(&read)) {
        stage = Stage::Idle;
        // Copied because e points into the local result, while the status function lives on after
        // this method returns.
        const ParameterError error = *e;
        SetStatus([error] { return ParameterErrorText(error); });
        TranslateTexts();
        UpdateButtons();
        // The status line already holds the message, so the prompt repeats the same words.
        sources.seams.prompt->Show(statusLabel->text(), tr("载入参数"), PromptIcon::Warning);
        return;
    }
    fromFile = std::get<ModuleSetup>(read);
    // From here OnSetupRead takes its comparing branch, which relies on fromFile having been set
    // just above.
    stage = Stage::Comparing;
    SetStatus([] { return tr("文件无误。正在读取模块现在的设置…"); });
    TranslateTexts();
    transfer.Read(sources.stationText());
    UpdateButtons();
}

void ParameterFilesWindow::WriteLoaded()
{
    // The button is disabled in these cases, but the method is public and can be called without
    // it.
    if (transfer.Running() || stage != Stage::Compared || !moduleNow || !fromFile)
        return;
    // The comparison stays: with the module's own station typed in, it may be written.
    if (!MayWriteAt(sources.stationText(), sources.aloneOnLine)) {
        SetStatus([] { return NotAloneText(); });
        return;
    }
    stage = Stage::Writing;
    // Remembered for the record, since the address box may hold something else by the time the
    // write ends.
    writeStation = sources.stationText();
    // Without this the status of the new write could end with what became of the previous record.
    recordText = nullptr;
    ++recordSerial; // an earlier record's outcome is not this write's
    SetStatus([] { return tr("正在写入模块…"); });
    // The line codes the module had when it was read; those in the file are only where it is to
    // go.
    const LineCodes line{moduleNow->baudCode, moduleNow->stopCode, moduleNow->parityCode};
    transfer.Write(*moduleNow, *fromFile, sources.stationText(), line, keepStation->isChecked());
    UpdateButtons();
}

void ParameterFilesWindow::OnSetupRead(const ModuleSetup& setup)
{
    moduleNow = setup;
    if (stage == Stage::Saving) {
        // A copy, so that the tool's name and version go into the file while moduleNow stays as it
        // was read.
        ModuleSetup saved = setup;
        saved.tool = QStringLiteral("zrv7716 %1").arg(QStringLiteral(ZRV7716_VERSION));
        QString error;
        // The save is over whether or not the file can be written; a failure shows in the status
        // and the prompt.
        stage = Stage::Done;
        if (WriteParameterFile(path, saved, error)) {
            const QString where = QDir::toNativeSeparators(path);
            SetStatus([where] { return tr("已把模块的设置保存到 %1。").arg(where); });
        } else {
            SetStatus([error] { return tr("无法写入文件。") + QLatin1Char('\n') + error; });
            sources.seams.prompt->Show(statusLabel->text(), tr("保存参数"), PromptIcon::Warning);
        }
    } else {
        stage = Stage::Compared;
        const int changes = int(DiffSetups(*moduleNow, *fromFile, keepStation->isChecked()).size());
        if (changes == 0)
            SetStatus([] { return tr("模块的设置已与文件一致，无需写入。"); });
        else
            SetStatus([] { return tr("粗体的行将被改写。确认后请按“写入模块”。"); });
    }
    TranslateTexts();
    UpdateButtons();
}

void ParameterFilesWindow::OnWritten(const ModuleSetup& back, const QString& station)
{
    readBack = back;
    stage = Stage::Done;
    // Compared with the expected set-up, so a station that was kept does not count as a
    // difference.
    const bool same = back.SameSettings(Expected());
    const QString at = station;
    // Must come before SetStatus, which runs its function at once: this call sets the record text
    // that RecordText() then adds to the message.
    KeepWriteRecord(back, QString());
    if (same)
        SetStatus([this, at] {
            return tr("写入完成，读回的设置与文件一致。模块现在的站地址为 %1。").arg(at) + RecordText();
        });
    else
        SetStatus([this] { return tr("写入后读回的设置与文件不一致（红色的值）。") + RecordText(); });
    TranslateTexts();
    UpdateButtons();
    if (!same)
        sources.seams.prompt->Show(statusLabel->text(), tr("载入参数"), PromptIcon::Warning);
}

void ParameterFilesWindow::OnFailed(const SetupFailure& failure)
{
    // Taken before the stage is reset, because the record, the wording and the prompt's title all
    // depend on it.
    const bool wasWriting = stage == Stage::Writing;
    // Not back to Compared: a write cut short may have changed the module, so moduleNow may be out
    // of date. Another attempt has to go through StartLoad, which reads the module again.
    stage = Stage::Idle;
    if (wasWriting)
        KeepWriteRecord(std::nullopt, SetupFailureReason(failure));
    if (wasWriting)
        SetStatus([this, failure] { return tr("写入未完成：") + SetupFailureText(failure) + RecordText(); });
    else
        SetStatus([failure] { return tr("读取未完成：") + SetupFailureText(failure); });
    UpdateButtons();
    sources.seams.prompt->Show(statusLabel->text(), wasWriting ? tr("载入参数") : tr("参数文件"), PromptIcon::Warning);
}

void ParameterFilesWindow::KeepRecordsIn(WindowRecords* r) { records = r; }

// Hands the record over and returns without waiting for its outcome. Both OnWritten and OnFailed
// come here, the latter without a read-back and with the reason in failure.
void ParameterFilesWindow::KeepWriteRecord(const std::optional<ModuleSetup>& back, const QString& failure)
{
    // With nowhere to keep a record, the record text stays unset and the status says nothing about
    // one.
    if (!records || !moduleNow)
        return;
    const ParameterWrite write{*moduleNow, Expected(), back, failure, writeStation};
    // Kept off the window's thread: the status says so until the outcome comes.
    recordText = [] { return tr("正在保存记录…"); };
    // Ties the outcome to this record. If this one takes number 5 and a new write starts, the
    // count becomes 6, and an outcome that arrives late with 5 is dropped.
    const int writing = ++recordSerial;
    const QString queue = records->QueueFile();
    records->KeepLater(ParameterWriteRecord(write, WindowRecords::NewWindowRecord({})), this,
                       [this, writing, queue](const WindowRecords::Kept& kept) {
                           // A newer write's record is said by that write.
                           if (writing != recordSerial)
                               return;
                           // Replaces the "saving" text and runs the status function again, so the
                           // message on show takes in the outcome without being set anew.
                           recordText = [kept, queue] { return WindowRecords::OutcomeText(kept, queue); };
                           if (status)
                               statusLabel->setText(status());
                       });
}

// Begins with a line break so that it can be added straight to a message, and is empty when no
// record was started.
QString ParameterFilesWindow::RecordText() const { return recordText ? QLatin1Char('\n') + recordText() : QString(); }
