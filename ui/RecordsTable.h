#pragma once
// The records window's table and filter, apart from its widgets: the filter
// the operator's fields make (a bad ID gives a message instead), the text of
// a record's values, and the table model the view shows (sortable by the raw
// value of each column: time, ID and station as numbers or time, not text).

#include "RecordStore.h"

#include <QAbstractTableModel>
#include <optional>

// The filter fields as typed: the module ID, part of the tool's name, the
// result (0 any, 1 PASS only, 2 FAIL only) and a text anywhere in the record.
struct RecordsFilterFields
{
    QString id;
    QString tool;
    int result = 0;
    QString text;
};

// At most this many records are listed, the newest.
inline constexpr int kRecordsListed = 2000;

// The filter of the fields, newest first; none for an ID that is not a whole
// number of zero or more (error says so, in the window's language).
std::optional<RecordFilter> RecordsFilterOf(const RecordsFilterFields& fields, QString& error);

// "station 1→3; offset1 0.00→1.50", the values that changed; an unread side is "?".
QString ChangedValuesText(const QList<ValueChange>& values);

class RecordsTableModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Time, ModuleId, Station, Job, Result, Reason, Values, Tool, Operator, Host, Line, Batch, Columns };
    // The role the sorting reads: the column's raw value.
    static constexpr int SortRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    void SetRecords(QList<ProductionRecord> records);
    const QList<ProductionRecord>& Records() const { return records; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The headers again in the current language.
    void Retranslate();

private:
    QList<ProductionRecord> records;
};
