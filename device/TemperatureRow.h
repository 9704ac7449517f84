#pragma once
// The temperature log's CSV: the columns that `zrv7716-cli watch --csv` and the
// window's live trend both write, one row's text, and a writer that appends
// whole rows so that a crash or Ctrl-C loses at most the row being written and
// never leaves half a line.
//
//   time,temp1,temp2[,res1,res2][,module-temp],error
//   2026-12-31T10:12:03.250Z,25.1,24.9,,
//   2026-12-31T10:12:04.250Z,,,no reply
//
// A log of several modules on one line has the station after the time, one row
// per module and interval (a log of one module keeps the columns above):
//
//   time,station,temp1,temp2[,res1,res2][,module-temp],error
//   2026-12-31T10:12:03.250Z,3,25.1,24.9,
//   2026-12-31T10:12:03.290Z,7,,,no reply
//
// Times are ISO-8601 in UTC with milliseconds; values are the texts the window
// shows ("25.12"); a value that was not read is empty and the error column says why.
// The value columns are named as every output names the values (ValueNames.h). A
// log begun under the earlier names (ch1, ch2, module_temp; same columns, same
// order) is still appended to.

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

struct TemperatureColumns
{
    bool resistances = false;
    bool moduleTemperature = false;
    bool station = false; // rows of several modules: each says its station
    bool operator==(const TemperatureColumns&) const = default;
};

struct TemperatureSample
{
    QDateTime time;
    QString ch1, ch2;   // shown texts; empty when not read
    QString res1, res2; // read only when the columns hold them
    QString moduleTemperature;
    QString error;   // empty when every value was read
    int station = 0; // written only when the columns hold it
};

QStringList TemperatureHeader(const TemperatureColumns& columns);
// One row's fields in the header's order, each as it is (not yet CSV-quoted).
QStringList TemperatureRowFields(const TemperatureSample& sample, const TemperatureColumns& columns);
// One row, ending in a line break.
QString TemperatureRowText(const TemperatureSample& sample, const TemperatureColumns& columns);
QString TemperatureTimeText(const QDateTime& time);

class TemperatureRowWriter
{
public:
    // Opens path for appending. A new or empty file gets the header; an existing
    // one must have the same header, and a last line without its line break (cut
    // by a power loss) is ended first so that the next row starts on a line of its own.
    bool Open(const QString& path, const TemperatureColumns& columns);
    // Writes the whole row in one write and hands it to the system at once. If the
    // disk takes only part of it, the part is cut off again and false is returned.
    bool Append(const TemperatureSample& sample);
    QString ErrorString() const { return error; }
    QString Path() const { return file.fileName(); }

private:
    bool WriteWhole(const QByteArray& bytes);

    QFile file;
    TemperatureColumns columns;
    QString error;
};
