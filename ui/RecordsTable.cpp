/*
 * Turns the typed filter fields into a query for the record store, and the records found into
 * table cells. RecordsFilterOf stands before a listing and stops it with a message when the ID is
 * bad. The records come in whole through SetRecords; data() then answers from them, with raw
 * values for sorting beside the text shown. A new column needs its case in both data() and
 * headerData().
 */
#include "RecordsTable.h"

#include <QColor>

std::optional<RecordFilter> RecordsFilterOf(const RecordsFilterFields& fields, QString& error)
{
    RecordFilter filter;
    filter.newestFirst = true;
    filter.limit = kRecordsListed;
    const QString id = fields.id.trimmed();
    if (!id.isEmpty()) {
        bool ok = false;
        const qint64 value = id.toLongLong(&ok);
        // toLongLong accepts a sign, so "+5" and "-0" would pass the first two tests; the digit
        // test refuses them.
        if (!ok || value < 0 || !id.front().isDigit()) {
            error = RecordsTableModel::tr("模块 ID 须是整数（如 14975），或留空以列出所有模块的记录。");
            return std::nullopt;
        }
        filter.moduleId = value;
    }
    filter.toolContains = fields.tool.trimmed();
    // Any other value leaves passed unset, and both results are listed.
    if (fields.result == 1)
        filter.passed = true;
    else if (fields.result == 2)
        filter.passed = false;
    filter.text = fields.text.trimmed();
    return filter;
}

QString ChangedValuesText(const QList<ValueChange>& values)
{
    QStringList parts;
    for (const ValueChange& v : values) {
        // Two unread sides are equal and drop out here too, so "?" stands on one side at most.
        if (v.before == v.after)
            continue;
        const QString before = v.before.isEmpty() ? QStringLiteral("?") : v.before;
        const QString after = v.after.isEmpty() ? QStringLiteral("?") : v.after;
        parts << QStringLiteral("%1 %2→%3").arg(v.name, before, after);
    }
    return parts.join(QStringLiteral("; "));
}

void RecordsTableModel::SetRecords(QList<ProductionRecord> given)
{
    // The reset tells views and the sorting proxy to forget their indexes, which would otherwise
    // point into the replaced list.
    beginResetModel();
    records = std::move(given);
    endResetModel();
}

// A valid parent asks for the children of a cell, and a flat table has none.
int RecordsTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(records.size()); }

int RecordsTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Columns; }

QVariant RecordsTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= records.size())
        return {};
    const ProductionRecord& r = records[index.row()];
    if (role == SortRole) {
        switch (index.column()) {
        // The uuid settles the order of records with the same time.
        case Time: return RecordTimeText(r.timeUtc) + r.uuid;
        // Sorted as a number, 9 comes before 14975, which text would reverse; -1 puts records
        // without an ID below ID 0.
        case ModuleId: return r.moduleId ? QVariant(*r.moduleId) : QVariant(qint64(-1));
        case Station: return r.station;
        default: return data(index, Qt::DisplayRole);
        }
    }
    if (role == Qt::ForegroundRole && index.column() == Result)
        return r.passed ? QColor(Qt::darkGreen) : QColor(Qt::red);
    if (role == Qt::ToolTipRole && (index.column() == Values || index.column() == Reason))
        return data(index, Qt::DisplayRole);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Time: return r.timeUtc.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case ModuleId: return r.moduleId ? QString::number(*r.moduleId) : QString();
    case Station: return r.station;
    case Job: return r.job;
    case Result: return r.passed ? QStringLiteral("PASS") : QStringLiteral("FAIL");
    case Reason: return r.reason;
    case Values: return ChangedValuesText(r.values);
    case Tool: return r.tool;
    case Operator: return r.operatorName;
    case Host: return r.host;
    case Line: return r.line;
    case Batch: return r.batch;
    default: return {};
    }
}

QVariant RecordsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Time: return tr("时间 (UTC)");
    case ModuleId: return tr("模块 ID");
    case Station: return tr("站地址");
    case Job: return tr("作业");
    case Result: return tr("结果");
    case Reason: return tr("原因");
    case Values: return tr("改动");
    case Tool: return tr("工具");
    case Operator: return tr("操作员");
    case Host: return tr("主机");
    case Line: return tr("线路");
    case Batch: return tr("批次");
    default: return {};
    }
}

// The last section is inclusive, hence Columns - 1.
void RecordsTableModel::Retranslate() { emit headerDataChanged(Qt::Horizontal, 0, Columns - 1); }
