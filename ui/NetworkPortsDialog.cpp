#include "NetworkPortsDialog.h"

#include <QApplication>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

template <typename W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

NetworkPortsDialog::NetworkPortsDialog(NetworkPorts p, NetworkPorts::Connector c, QWidget* parent)
    : QDialog(parent), ports(std::move(p)), connect(std::move(c))
{
    setObjectName(QStringLiteral("networkPortsDialog"));
    table = named(new QTableWidget(0, 2, this), "networkPortsTable");
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    number = named(new QSpinBox(this), "networkPortNumber");
    number->setRange(1, NetworkPorts::kHighestNumber);
    number->setValue(20);
    number->setPrefix(QStringLiteral("COM"));
    url = named(new QLineEdit(this), "networkPortUrl");
    url->setPlaceholderText(QStringLiteral("tcp://192.168.1.50:4001"));
    addButton = named(new QPushButton(this), "networkPortAdd");
    testButton = named(new QPushButton(this), "networkPortTest");
    removeButton = named(new QPushButton(this), "networkPortRemove");
    closeButton = named(new QPushButton(this), "networkPortClose");
    result = named(new QLabel(this), "networkPortResult");
    result->setWordWrap(true);
    result->setTextInteractionFlags(Qt::TextSelectableByMouse);

    numberLabel = new QLabel(this);
    urlLabel = new QLabel(this);
    auto* entry = new QFormLayout;
    entry->addRow(numberLabel, number);
    entry->addRow(urlLabel, url);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(addButton);
    buttons->addWidget(testButton);
    buttons->addWidget(removeButton);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table, 1);
    layout->addLayout(entry);
    layout->addLayout(buttons);
    layout->addWidget(result);
    resize(460, 320);

    QObject::connect(addButton, &QPushButton::clicked, this, &NetworkPortsDialog::Add);
    QObject::connect(testButton, &QPushButton::clicked, this, &NetworkPortsDialog::Test);
    QObject::connect(removeButton, &QPushButton::clicked, this, &NetworkPortsDialog::Remove);
    QObject::connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    QObject::connect(table, &QTableWidget::itemSelectionChanged, this, &NetworkPortsDialog::Selected);
    QObject::connect(url, &QLineEdit::returnPressed, this, &NetworkPortsDialog::Add);
    SetTexts();
    ShowList();
}

void NetworkPortsDialog::SetTexts()
{
    setWindowTitle(tr("网络串口"));
    table->setHorizontalHeaderLabels({tr("串口"), tr("地址")});
    numberLabel->setText(tr("串口号："));
    urlLabel->setText(tr("地址："));
    url->setToolTip(tr("tcp://主机:端口 串口服务器（透明传输）\n"
                       "rfc2217://主机:端口 可设置波特率的串口服务器（RFC 2217）\n"
                       "modbus-tcp://主机[:端口] Modbus TCP 网关（默认端口 502）"));
    addButton->setText(tr("添加"));
    testButton->setText(tr("测试"));
    removeButton->setText(tr("删除"));
    closeButton->setText(tr("关闭"));
}

void NetworkPortsDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        SetTexts();
    QDialog::changeEvent(event);
}

void NetworkPortsDialog::ShowList()
{
    const QMap<int, QString> list = ports.List();
    const QSignalBlocker quiet(table);
    table->setRowCount(0);
    for (auto it = list.cbegin(); it != list.cend(); ++it) {
        const int row = table->rowCount();
        table->insertRow(row);
        auto* port = new QTableWidgetItem(QStringLiteral("COM%1").arg(it.key()));
        port->setData(Qt::UserRole, it.key());
        table->setItem(row, 0, port);
        table->setItem(row, 1, new QTableWidgetItem(it.value()));
    }
    removeButton->setEnabled(false);
}

int NetworkPortsDialog::SelectedNumber() const
{
    const QList<QTableWidgetItem*> items = table->selectedItems();
    for (QTableWidgetItem* item : items)
        if (item->column() == 0)
            return item->data(Qt::UserRole).toInt();
    return 0;
}

void NetworkPortsDialog::Selected()
{
    const int selected = SelectedNumber();
    removeButton->setEnabled(selected > 0);
    if (selected <= 0)
        return;
    number->setValue(selected);
    url->setText(ports.List().value(selected));
}

void NetworkPortsDialog::Add()
{
    const NetworkPorts::Outcome outcome = ports.Add(number->value(), url->text());
    result->setText(outcome.message);
    if (!outcome.done)
        return;
    ShowList();
    emit Changed();
}

void NetworkPortsDialog::Test()
{
    result->setText(tr("正在连接……"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    result->repaint();
    result->setText(NetworkPorts::Test(url->text(), connect));
    QApplication::restoreOverrideCursor();
}

void NetworkPortsDialog::Remove()
{
    const int selected = SelectedNumber();
    if (selected <= 0)
        return;
    const NetworkPorts::Outcome outcome = ports.Remove(selected);
    result->setText(outcome.message);
    if (!outcome.done)
        return;
    ShowList();
    url->clear();
    emit Changed();
}

QString NetworkPortsDialog::Result() const { return result->text(); }
