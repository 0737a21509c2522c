#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>

#include "store/error.h"

struct pg_conn;
struct pg_result;

// A base on a PostgreSQL server, reached through libpq. The windows do not use it yet: the
// backup tool copies a base to a server and back with it.
namespace store {

// A failure on the server: what SQLite would call the same kind of failure as the store
// error's code (a refused value is a constraint, a server out of reach cannot be opened), the
// server's SQLSTATE where it gave one, and whether the connection was lost with it.
class ServerError : public StoreError {
public:
    ServerError(int code, QString sqlState, bool connectionLost, const QString& message)
        : StoreError(code, message),
          sqlState_(std::move(sqlState)),
          connectionLost_(connectionLost) {}
    const QString& sqlState() const { return sqlState_; }
    bool connectionLost() const { return connectionLost_; }

private:
    QString sqlState_;
    bool connectionLost_;
};

// The rows of one statement, as text the server sent them, made into values by the column's
// type: whole numbers as qint64, floating numbers as double, bytea as QByteArray, booleans as
// bool, anything else (text, dates in ISO form, UUIDs) as QString; NULL as a null QVariant.
class ServerResult {
public:
    explicit ServerResult(pg_result* result);
    ~ServerResult();
    ServerResult(ServerResult&& other) noexcept;
    ServerResult& operator=(ServerResult&&) = delete;
    ServerResult(const ServerResult&) = delete;
    ServerResult& operator=(const ServerResult&) = delete;

    int rows() const;
    int columns() const;
    QString columnName(int column) const;
    QVariant value(int row, int column) const;
    // The number of rows an INSERT, UPDATE or DELETE touched.
    qint64 affected() const;

private:
    pg_result* result_;
};

// One connection to a server, made when the first statement needs it and made again by the
// first statement after it was lost. A statement that fails because the connection went is
// not sent again (the server may have done it): it says so, and the next one reconnects.
// A connection found dead before a statement is sent, outside a transaction, is replaced
// before the statement goes, so a server restarted between two commands costs nothing.
class Server {
public:
    // conninfo: a libpq connection string, "host=… dbname=… user=…" or a postgresql:// URI.
    // A password in it is refused (it belongs in ~/.pgpass, which libpq reads). Where the
    // string sets none, the connection gives up after 5 seconds of connecting
    // (connect_timeout), and a server gone silent is noticed within about 20 seconds
    // (keepalives, tcp_user_timeout). TLS is as the string asks (sslmode).
    explicit Server(const QString& conninfo);
    // The connection string of base/server.conf: its first line that is not empty and not a
    // comment ("#").
    static QString readConnInfo(const QString& confPath);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // The server as the user is told of it: host:port/dbname.
    const QString& name() const { return name_; }
    // Connects now when not connected.
    void connect();
    bool isConnected() const;
    // How many connections were made so far (for tests).
    int connectionsMade() const { return connectionsMade_; }

    // Runs one statement with parameters $1, $2 … (QByteArray goes as bytea, everything else
    // as text), prepared once on each connection under a name of its own and kept.
    ServerResult run(const QString& sql, const QVariantList& params = {});
    // Runs statements with no parameters and no result as they stand, several in one string
    // (the schema, BEGIN, COMMIT …), not prepared.
    void execute(const QString& sql);
    // COPY … FROM STDIN in text form: rows() is called until it returns false, each time
    // filling row with one row's values; answers the rows copied.
    qint64 copyIn(const QString& copyStatement, const std::function<bool(QVariantList&)>& rows);
    // A query whose rows are handed to onRow one at a time as they arrive, for results too
    // long to hold at once.
    void eachRow(const QString& sql, const std::function<void(const ServerResult&)>& onRow);

    // Whether a transaction this connection began is open.
    bool inTransaction() const;

private:
    void ensureConnected();
    [[noreturn]] void raise(pg_result* result);
    [[noreturn]] void raiseConnection(const QString& why);
    void check(pg_result* result);

    std::map<QByteArray, QByteArray> keywords_;
    QString name_;
    pg_conn* conn_ = nullptr;
    std::map<QString, QByteArray> prepared_;  // statement text -> name, on this connection
    int connectionsMade_ = 0;
    int preparedMade_ = 0;
};

// The libpq connection string with the program's defaults added where it sets none
// (connect_timeout, keepalives, tcp_user_timeout, application_name, client_encoding), as
// keyword and value pairs; refuses a password or a malformed string, naming what is wrong.
std::map<QByteArray, QByteArray> serverOptions(const QString& conninfo);

// A transaction on a server, rolled back unless committed (the connection's own COMMIT must
// return before an order is said to be recorded).
class ServerTransaction {
public:
    explicit ServerTransaction(Server& server);
    ~ServerTransaction();
    ServerTransaction(const ServerTransaction&) = delete;
    ServerTransaction& operator=(const ServerTransaction&) = delete;
    void commit();

private:
    Server* server_;
};

}  // namespace store
