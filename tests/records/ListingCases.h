#pragma once
// The listing's searches on one set of records, the same on every database:
// a result, part of a tool's name in any case, a text anywhere in a record
// (its % and _ taken as themselves), newest first and a limit. All records and
// searches are in the given batch, so that a shared database's others stay out.

#include "RecordStore.h"

#include <QList>
#include <QUuid>

struct ListingCase
{
    const char* name;
    RecordFilter filter;
    QList<int> expected; // the records listed, by their place in ListingRecords
};

inline QList<ProductionRecord> ListingRecords(const QString& batch)
{
    const QDateTime start = QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC);
    QList<ProductionRecord> records;
    const auto add = [&](const char* tool, const char* job, bool passed, const char* reason, const char* host) {
        ProductionRecord r = NewRecord(QString::fromLatin1(job), QString::fromLatin1(tool));
        // The same records on every call: their UUIDs follow from the batch.
        r.uuid = QUuid::createUuidV5(QUuid(), batch + QString::number(records.size())).toString(QUuid::WithoutBraces);
        r.timeUtc = start.addSecs(60 * records.size());
        r.moduleId = 500 + records.size() % 2;
        r.station = 1;
        r.line = QStringLiteral("9600 8N1");
        r.batch = batch;
        r.host = QString::fromLatin1(host);
        r.values = {{QStringLiteral("offset1"), QStringLiteral("0.00"), QStringLiteral("0.25")}};
        r.passed = passed;
        r.reason = QString::fromUtf8(reason);
        records << r;
    };
    add("zrv7716-cli 1.0", "provision", true, "", "bench-a");
    add("zrv7716-cli 1.0", "provision", false, "read back 50% off", "Bench-B");
    add("zrv7716 1.0", "restore", true, "", "bench_c");
    add("zrv7716 1.0", "calibrate", false, "传感器故障", "benchXc");
    return records;
}

inline QList<ListingCase> ListingCases(const QString& batch)
{
    const auto f = [&batch](auto set) {
        RecordFilter filter;
        filter.batch = batch;
        set(filter);
        return filter;
    };
    // clang-format off
    return {
        {"all, oldest first", f([](RecordFilter&) {}), {0, 1, 2, 3}},
        {"newest first", f([](RecordFilter& r) { r.newestFirst = true; }), {3, 2, 1, 0}},
        {"newest two", f([](RecordFilter& r) { r.newestFirst = true; r.limit = 2; }), {3, 2}},
        {"oldest one", f([](RecordFilter& r) { r.limit = 1; }), {0}},
        {"failed", f([](RecordFilter& r) { r.passed = false; }), {1, 3}},
        {"passed", f([](RecordFilter& r) { r.passed = true; }), {0, 2}},
        {"tool any case", f([](RecordFilter& r) { r.toolContains = QStringLiteral("CLI"); }), {0, 1}},
        {"tool and result", f([](RecordFilter& r) { r.toolContains = QStringLiteral("zrv7716 "); r.passed = true; }), {2}},
        {"host any case", f([](RecordFilter& r) { r.text = QStringLiteral("bench-b"); }), {1}},
        {"percent as itself", f([](RecordFilter& r) { r.text = QStringLiteral("50%"); }), {1}},
        {"underscore as itself", f([](RecordFilter& r) { r.text = QStringLiteral("h_c"); }), {2}},
        {"chinese reason", f([](RecordFilter& r) { r.text = QStringLiteral("故障"); }), {3}},
        {"job", f([](RecordFilter& r) { r.text = QStringLiteral("restore"); }), {2}},
        {"values", f([](RecordFilter& r) { r.text = QStringLiteral("0.25"); }), {0, 1, 2, 3}},
        {"module and text", f([](RecordFilter& r) { r.moduleId = 501; r.text = QStringLiteral("bench"); }), {1, 3}},
        {"nothing", f([](RecordFilter& r) { r.text = QStringLiteral("no such text"); }), {}},
    };
    // clang-format on
}
