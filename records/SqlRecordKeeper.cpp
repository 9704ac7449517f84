// The keeper over an SQL store, apart from the rest of the keeper so that a
// program that loads the store as a module links no Qt Sql.
#include "RecordKeeper.h"
#include "SqlRecordStore.h"

RecordKeeper::RecordKeeper(const RecordsTarget& target, const QString& queuePath)
    : RecordKeeper(std::make_unique<SqlRecordStore>(target), queuePath, target.Shown())
{}
