#pragma once
// A PostgreSQL server of the test's own: a cluster made with initdb in a
// temporary folder, trusting local connections and listening on a Unix socket
// in that folder only (no TCP port), run as the postgres user when the test
// runs as root (the server refuses root), stopped and removed at the end.

#include <QString>
#include <QTemporaryDir>

class ThrowawayPostgres
{
public:
    ThrowawayPostgres();
    ~ThrowawayPostgres();
    ThrowawayPostgres(const ThrowawayPostgres&) = delete;
    ThrowawayPostgres& operator=(const ThrowawayPostgres&) = delete;

    // The server's programs are there (initdb, pg_ctl); else the sentence for QSKIP.
    bool Available(QString& why) const;
    // Makes the cluster on the first call, then starts the server and waits for it.
    bool Start(QString& error);
    bool Stop(QString& error);
    // postgresql://postgres@localhost/postgres?host=SOCKET-FOLDER&port=PORT: the socket, as the postgres user.
    QString Url() const;

private:
    bool Run(const QString& program, const QStringList& arguments, QString& error);

    QTemporaryDir dir;
    QString binFolder;
    bool made = false;
    bool running = false;
};
