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
    // Whether the last Append that succeeded stored the record anew (false: its
    // UUID was there already).
    virtual bool LastAppendAdded() const { return true; }
    // Gives the batch's station to the module unless another module holds it:
    // the holder (the module itself when it is its own), none with why when the
    // store cannot tell. A store that can makes the claim and its check one step,
    // so that two benches never give one station; this one goes by the PASSed
    // provision records.
    virtual std::optional<qint64> ClaimStation(const QString& batch, int station, qint64 moduleId, QString& error)
    {
        RecordFilter filter;
        filter.batch = batch;
        filter.station = station;
        filter.passedOnly = true;
        const std::optional<QList<ProductionRecord>> given = List(filter, error);
        if (!given)
            return std::nullopt;
        for (const ProductionRecord& r : *given)
            if (r.job == u"provision" && r.moduleId && *r.moduleId != moduleId)
                return *r.moduleId;
        return moduleId;
    }
};
