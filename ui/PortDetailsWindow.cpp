/*
 * Shows a port survey as a read-only table and keeps the same content as plain text for the
 * clipboard. The window does no survey itself: the refresh button only emits RefreshRequested, and
 * new data arrives through ShowSurvey, which replaces text and table together. The wording of
 * headers and cells comes from the PortDetails functions.
 */
#include "PortDetailsWindow.h"

#include "LanguageChangeHook.h"

#include "PortSurveyText.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Qt::Window makes this a separate top-level window even when a parent is given; the parent still
// owns it.
PortDetailsWindow::PortDetailsWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("PortDetailsWindow"));
    setWindowTitle(tr("串口详情"));
    table = new QTableWidget(this);
    table->setObjectName(QStringLiteral("portTable"));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);

    refreshButton = new QPushButton(tr("刷新(&R)"), this);
    refreshButton->setObjectName(QStringLiteral("refreshButton"));
    copyButton = new QPushButton(tr("复制(&C)"), this);
    copyButton->setObjectName(QStringLiteral("copyButton"));
    copyButton->setToolTip(tr("把全部内容复制到剪贴板，可粘贴到技术支持邮件中"));
    auto* closeButton = new QPushButton(tr("关闭"), this);
    // The fixed texts, again in the new language on every language change.
    OnLanguageChange(
        this,
        [this, closeButton] {
            setWindowTitle(tr("串口详情"));
            refreshButton->setText(tr("刷新(&R)"));
            copyButton->setText(tr("复制(&C)"));
            copyButton->setToolTip(tr("把全部内容复制到剪贴板，可粘贴到技术支持邮件中"));
            closeButton->setText(tr("关闭"));
            // Before the first ShowSurvey the table has no columns, so there are no headers to
            // translate yet.
            if (table->columnCount() > 0)
                table->setHorizontalHeaderLabels(PortDetailsHeader());
        },
        false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(refreshButton);
    buttons->addStretch(1);
    buttons->addWidget(copyButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table);
    layout->addLayout(buttons);
    resize(900, 300);

    connect(refreshButton, &QPushButton::clicked, this, &PortDetailsWindow::RefreshRequested);
    connect(copyButton, &QPushButton::clicked, this, &PortDetailsWindow::Copy);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
}

// Text and table are built from the same survey, so what Copy delivers matches the rows on show.
void PortDetailsWindow::ShowSurvey(const QList<SurveyedPort>& survey)
{
    text = PortDetailsText(survey);
    const QStringList header = PortDetailsHeader();
    // clear() deletes the items and the header labels but keeps the row and column counts, so both
    // counts and the labels are set anew below.
    table->clear();
    table->setColumnCount(static_cast<int>(header.size()));
    table->setHorizontalHeaderLabels(header);
    table->setRowCount(static_cast<int>(survey.size()));
    for (int r = 0; r < survey.size(); ++r) {
        const QStringList row = PortDetailsRow(survey[r]);
        for (int c = 0; c < row.size(); ++c) {
            auto* item = new QTableWidgetItem(row[c]);
            // The tooltip repeats the cell, so a text cut off by a narrow column can still be read
            // in full.
            item->setToolTip(row[c]);
            // The table takes ownership of the item and deletes it on the next clear().
            table->setItem(r, c, item);
        }
    }
    table->resizeColumnsToContents();
}

void PortDetailsWindow::Copy() { QApplication::clipboard()->setText(text); }
