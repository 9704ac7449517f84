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
};

class RecordStore
{
public:
    virtual ~RecordStore() = default;
    // Stores the record in one transaction; a record whose UUID is stored already
    // is taken as stored. False with the database's reason.
    virtual bool Append(const ProductionRecord& record, QString& error) = 0;
    // The records the filter lets through, oldest first; none with the reason.
    virtual std::optional<QList<ProductionRecord>> List(const RecordFilter& filter, QString& error) = 0;
};
