/*
 * Creates the overview's widgets without parents, groups them in nested rows and lets the layout
 * installed on the window adopt them, so Qt's parent chain deletes them and the returned struct
 * holds plain pointers only. Building ends by calling the translate function, which the window
 * calls again after a language change; texts that depend on state are left for the window to fill
 * in. The translate function dereferences the form's pointers, so it needs a form that is already
 * built.
 */
#include "BusOverviewForm.h"

#include "BusSweep.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The form's texts keep the window's translation context.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(BusOverviewWindow)
};

// The widget starts without a parent and belongs to nobody until a layout on a window takes it, so
// one left out of the layouts would leak.
template <typename W>
W* Named(const char* name)
{
    auto* w = new W;
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Both ends of the range get the same limits, but nothing here stops first from being above last;
// the window checks that when a sweep starts.
QSpinBox* StationBox(const char* name, int value)
{
    auto* box = Named<QSpinBox>(name);
    box->setRange(BusSweep::kFirstStation, BusSweep::kLastStation);
    box->setValue(value);
    return box;
}

} // namespace

BusOverviewForm BuildBusOverviewForm(QWidget* window)
{
    BusOverviewForm f;
    f.firstBox = StationBox("firstBox", BusSweep::kFirstStation);
    f.lastBox = StationBox("lastBox", BusSweep::kLastStation);
    f.startButton = Named<QPushButton>("startButton");
    f.cancelButton = Named<QPushButton>("cancelButton");
    f.cancelButton->setEnabled(false);
    f.progressBar = Named<QProgressBar>("progressBar");
    // A range of 0 to 0 would make Qt show a moving busy bar, so an idle bar gets one step, at
    // value 0.
    f.progressBar->setRange(0, 1);
    f.progressBar->setValue(0);
    f.refreshBox = Named<QSpinBox>("refreshBox");
    f.refreshBox->setRange(0, 3600);
    // The box counts whole seconds while the constant is in milliseconds, hence the division.
    f.refreshBox->setValue(BusSweep::kDefaultRefreshMs / 1000);

    f.moduleTable = new QTableWidget(0, BusOverviewForm::ColumnCount);
    f.moduleTable->setObjectName(QStringLiteral("moduleTable"));
    f.moduleTable->verticalHeader()->hide();
    f.moduleTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    f.moduleTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several, with Ctrl or Shift, to follow in the live trend.
    f.moduleTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    f.moduleTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    f.moduleTable->horizontalHeader()->setStretchLastSection(true);

    f.lineLabel = Named<QLabel>("lineLabel");
    f.notesLabel = Named<QLabel>("notesLabel");
    f.notesLabel->setWordWrap(true);
    f.notesLabel->setStyleSheet(QStringLiteral("color: #a04000"));
    f.statusLabel = Named<QLabel>("statusLabel");
    f.statusLabel->setWordWrap(true);
    f.followButton = Named<QPushButton>("followButton");
    f.followButton->setEnabled(false);

    auto* rangeRow = new QHBoxLayout;
    f.rangeLabel = Named<QLabel>("rangeLabel");
    auto* toLabel = new QLabel(QStringLiteral("–"));
    f.refreshLabel = Named<QLabel>("refreshLabel");
    rangeRow->addWidget(f.rangeLabel);
    rangeRow->addWidget(f.firstBox);
    rangeRow->addWidget(toLabel);
    rangeRow->addWidget(f.lastBox);
    rangeRow->addWidget(f.startButton);
    rangeRow->addWidget(f.cancelButton);
    rangeRow->addSpacing(16);
    rangeRow->addWidget(f.refreshLabel);
    rangeRow->addWidget(f.refreshBox);
    rangeRow->addStretch();

    auto* layout = new QVBoxLayout(window);
    layout->addWidget(f.lineLabel);
    layout->addLayout(rangeRow);
    layout->addWidget(f.progressBar);
    // The only stretch factor in the column, so extra height goes to the table.
    layout->addWidget(f.moduleTable, 1);
    auto* followRow = new QHBoxLayout;
    followRow->addWidget(f.followButton);
    followRow->addStretch();
    layout->addLayout(followRow);
    layout->addWidget(f.notesLabel);
    layout->addWidget(f.statusLabel);
    window->resize(760, 420);
    // Comes last because it dereferences controls made throughout this function.
    TranslateBusOverviewForm(window, f);
    return f;
}

void TranslateBusOverviewForm(QWidget* window, const BusOverviewForm& f)
{
    window->setWindowTitle(Texts::tr("模块总览"));
    f.startButton->setText(Texts::tr("扫描"));
    f.followButton->setText(Texts::tr("在实时曲线中跟踪"));
    f.cancelButton->setText(Texts::tr("取消"));
    // Qt shows this text in place of the number at the box's minimum, which is 0, so 0 reads as no
    // refresh.
    f.refreshBox->setSpecialValueText(Texts::tr("不刷新"));
    f.refreshBox->setSuffix(Texts::tr(" 秒"));
    f.rangeLabel->setText(Texts::tr("站地址范围"));
    f.refreshLabel->setText(Texts::tr("温度刷新间隔"));
    // The labels are matched by position, so they must stay in the order of
    // BusOverviewForm::Column.
    f.moduleTable->setHorizontalHeaderLabels({Texts::tr("站地址"), Texts::tr("ID"), Texts::tr("CH1(℃)"),
                                              Texts::tr("CH2(℃)"), Texts::tr("波特率"), Texts::tr("停止位"),
                                              Texts::tr("校验"), Texts::tr("应答时间(ms)"), Texts::tr("说明")});
    f.moduleTable->setToolTip(Texts::tr("单击模块把它的站地址填入主窗口的“地址”"));
}
