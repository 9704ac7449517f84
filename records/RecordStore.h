#pragma once
// The records database as the tools see it: append one record, list records.

#include "ProductionRecord.h"

#include <QList>
#include <optional>

struct RecordFilter
{
    std::optional<qint64> moduleId;
    std::optional<QString> batch;
    std::optional<int> station;
    bool passedOnly = false;
    std::optional<bool> passed = std::nullopt; // PASS only (true) or FAIL only (false)
    QString toolContains = {};                 // part of the tool's name, any case
    // Part of any text of the record (host, operator, tool, job, line, batch,
    // values, reason), any case; % and _ are matched as themselves.
    QString text = {};
    bool newestFirst = false;
    int limit = 0; // at most this many (the first in the listing's order); 0 for all
};

class RecordStore
{
public:
    virtual ~RecordStore() = default;
    // Stores the record in one transaction; a record whose UUID is stored already
    // is taken as stored. False with the database's reason.
    virtual bool Append(const ProductionRecord& record, QString& error) = 0;
    // The records the filter lets through, oldest first unless asked otherwise;
    // none with the reason.
    virtual std::optional<QList<ProductionRecord>> List(const RecordFilter& filter, QString& error) = 0;
};
