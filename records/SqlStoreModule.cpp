// The entry point of the module that carries the SQL store for programs that
// load it on first use (SqlStoreLoader.h).
#include "SqlRecordStore.h"
#include "SqlStoreLoader.h"

extern "C" __attribute__((visibility("default"))) RecordStore*
zrv7716_make_sql_record_store(const RecordsTarget& target)
{
    return new SqlRecordStore(target);
}
