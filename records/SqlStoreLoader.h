#pragma once
// The SQL store without Qt Sql in the program: the window loads the module that
// holds SqlRecordStore (libzrv7716-records-sql.so) on its first record, so that
// its start maps neither Qt Sql nor a database driver. The module is looked for
// beside the program (a build tree) and in the installed library folder.

#include "RecordStore.h"
#include "RecordsTarget.h"

#include <memory>

// The store for the target; null with why the module could not be loaded.
std::unique_ptr<RecordStore> LoadSqlRecordStore(const RecordsTarget& target, QString& why);

// The module's one entry point: a new SqlRecordStore for the target.
using MakeSqlRecordStoreFunction = RecordStore* (*)(const RecordsTarget& target);
inline constexpr char kMakeSqlRecordStoreSymbol[] = "zrv7716_make_sql_record_store";
