#pragma once
// Where records go: an SQLite file (the default, in the user's data folder) or
// a PostgreSQL database named by a URL
//   postgresql://[USER@][HOST][:PORT]/DATABASE[?host=/SOCKET/FOLDER]
// A password may come from the settings file, PGPASSWORD or ~/.pgpass (read by
// the PostgreSQL client library); it is never shown: Shown() leaves it out.

#include <QString>
#include <optional>

struct RecordsTarget
{
    QString driver;   // "QSQLITE" or "QPSQL"
    QString database; // the SQLite file, or the PostgreSQL database name
    QString host;     // a host name, or a folder holding the server's Unix socket
    int port = -1;
    QString user;
    QString password;
    bool HasPassword() const { return !password.isEmpty(); }
    // "postgresql://bench@db.example:5432/records" or the SQLite file; never the password.
    QString Shown() const;
};

// The folder the records file and the queue live in: the window's data folder
// (on Linux $XDG_DATA_HOME/zrv7716), shared by both fronts.
QString RecordsDataFolder();
QString DefaultRecordsFile(); // RecordsDataFolder()/records.sqlite
QString DefaultQueueFile();   // RecordsDataFolder()/records-queue.jsonl

// The target a URL names: empty for the default SQLite file, "sqlite:///PATH" or
// "postgresql://..." (also "postgres://"). None with a sentence (which never
// repeats a password) for anything else.
std::optional<RecordsTarget> ParseRecordsUrl(const QString& url, QString& error);
