#pragma once
// A store that takes nothing and lists nothing, always for the same reason: what
// a keeper writes to when its database cannot even be reached (a bad settings
// entry, the SQL module missing), so that its records wait in the queue.

#include "RecordStore.h"

class FailingRecordStore final : public RecordStore
{
public:
    explicit FailingRecordStore(QString why) : why(std::move(why)) {}
    bool Append(const ProductionRecord&, QString& error) override
    {
        error = why;
        return false;
    }
    std::optional<QList<ProductionRecord>> List(const RecordFilter&, QString& error) override
    {
        error = why;
        return std::nullopt;
    }

private:
    QString why;
};
