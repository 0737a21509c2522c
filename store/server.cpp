/*
 * Runs the program's commands on a PostgreSQL server through libpq, in the terms the SQLite side
 * uses: a server's SQLSTATE becomes a SQLite result code in a ServerError, so a command handles
 * both kinds of base alike. serverOptions turns the connection string into keywords, with short
 * timeouts and fixed text forms for dates, numbers and bytes. Server connects lazily: each command
 * first calls ensureConnected, which quietly replaces a dead idle connection but raises when one
 * dies inside a transaction. Each distinct SQL text is prepared once and kept by name in prepared_
 * until the connection goes. ServerResult owns one pg_result and turns its cells into QVariants by
 * column type. copyIn streams rows in COPY's text form, eachRow reads a query row by row, and
 * ServerTransaction wraps a BEGIN, rolling back on destruction unless commit was called.
 */
#include "store/server.h"

#include <libpq-fe.h>
#include <poll.h>
#include <sqlite3.h>

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace store {

namespace {

// The server's type identifiers (pg_type.oid) that are read as something other than text.
enum : Oid {
    // Built-in types keep these identifiers on every server, so value() can switch on PQftype
    // without asking; any other type, dates included, falls to the text branch.
    boolOid = 16,
    byteaOid = 17,
    int8Oid = 20,
    int2Oid = 21,
    int4Oid = 23,
    oidOid = 26,
    float4Oid = 700,
    float8Oid = 701,
    numericOid = 1700,
};

// Where the connection string says nothing, a dead server or network is given up on within
// seconds, not the minutes of the system's TCP defaults.
const std::pair<const char*, const char*> defaults[] = {
    {"connect_timeout", "5"},        {"keepalives", "1"},       {"keepalives_idle", "10"},
    {"keepalives_interval", "5"},    {"keepalives_count", "2"}, {"tcp_user_timeout", "20000"},
    {"application_name", "orvelin"},
};

// libpq's message on one line: its indented lines go on the sentence before them, others are
// a sentence of their own; without the full stop at its end, which the message box adds.
QString trimmed(const char* libpqMessage) {
    // Lines are joined after trimming, so "FATAL:  x.\nDETAIL:  y.\n" becomes "FATAL: x.; DETAIL:
    // y" (simplified() folds the double spaces; only the last full stop goes).
    QString text;
    for (const QString& line : QString::fromUtf8(libpqMessage).split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty()) {
            continue;
        }
        if (!text.isEmpty()) {
            text += line.startsWith(QLatin1Char('\t')) || line.startsWith(QLatin1Char(' '))
                        ? QStringLiteral(" ")
                        : QStringLiteral("; ");
        }
        text += line.simplified();
    }
    // Removes every stop at the very end, not just one: "wait..." becomes "wait".
    while (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    return text;
}

// Notices (a server shutting down warns its clients) are not the program's to print.
void ignoreNotice(void*, const char*) {}

// The kind of SQLite failure a server's SQLSTATE is, so that a command handles both alike.
int sqliteCode(const QByteArray& state) {
    // Standard SQLSTATE classes: 23 integrity constraint, 08 connection, 57P operator intervention
    // (a shutdown), 40 transaction rollback (deadlock, serialization), 55P03 lock not available,
    // 53100 disk full, 42501 insufficient privilege, 25006 read-only transaction.
    if (state.startsWith("23")) {
        return SQLITE_CONSTRAINT;
    }
    if (state.startsWith("08") || state.startsWith("57P")) {
        return SQLITE_CANTOPEN;
    }
    if (state.startsWith("40") || state == "55P03") {
        return SQLITE_BUSY;
    }
    if (state == "53100") {
        return SQLITE_FULL;
    }
    if (state == "42501") {
        return SQLITE_PERM;
    }
    if (state == "25006") {
        return SQLITE_READONLY;
    }
    return SQLITE_ERROR;
}

// The text a value is sent as, both as a query parameter and as a COPY field: booleans as t/f,
// infinities and NaN in the server's own spelling, dates in ISO form, everything else through
// QVariant::toString as UTF-8.
QByteArray textOf(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Bool:
            return value.toBool() ? QByteArrayLiteral("t") : QByteArrayLiteral("f");
        case QMetaType::Double:
        case QMetaType::Float: {
            const double number = value.toDouble();
            if (std::isnan(number)) {
                return QByteArrayLiteral("NaN");
            }
            if (std::isinf(number)) {
                return number > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
            }
            // Shortest digits that read back to the same double, so 0.1 goes as "0.1", not as 17
            // significant digits.
            return QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
        }
        case QMetaType::QDate:
            return value.toDate().toString(Qt::ISODate).toLatin1();
        default:
            return value.toString().toUtf8();
    }
}

// One value as a field of COPY's text form.
void appendCopyField(QByteArray& line, const QVariant& value) {
    // \N is COPY's null marker; an empty QVariant string is written as an empty field, which is
    // not null.
    if (value.isNull()) {
        line += "\\N";
        return;
    }
    if (value.typeId() == QMetaType::QByteArray) {
        // Bytes go in bytea's hex form "\x…", whose backslash COPY itself needs doubled: bytes 01
        // ff are written \\x01ff. Hex digits need no other escaping.
        line += "\\\\x";
        line += value.toByteArray().toHex();
        return;
    }
    for (const char c : textOf(value)) {
        // Tab parts fields and newline ends a row, so both, carriage returns and the escape
        // character itself are written as backslash sequences.
        switch (c) {
            case '\\':
                line += "\\\\";
                break;
            case '\t':
                line += "\\t";
                break;
            case '\n':
                line += "\\n";
                break;
            case '\r':
                line += "\\r";
                break;
            default:
                line += c;
        }
    }
}

}  // namespace

ServerResult::ServerResult(pg_result* result) : result_(result) {}

ServerResult::~ServerResult() {
    PQclear(result_);
}

// The moved-from result is left null, so only one of the two clears the pg_result.
ServerResult::ServerResult(ServerResult&& other) noexcept : result_(other.result_) {
    other.result_ = nullptr;
}

int ServerResult::rows() const {
    return PQntuples(result_);
}

int ServerResult::columns() const {
    return PQnfields(result_);
}

QString ServerResult::columnName(int column) const {
    return QString::fromUtf8(PQfname(result_, column));
}

// Out-of-range cells throw rather than reaching libpq, which returns an empty string for them.
QVariant ServerResult::value(int row, int column) const {
    if (row < 0 || row >= rows() || column < 0 || column >= columns()) {
        throw AppError(QStringLiteral("No cell %1, %2 in a result of %3 rows and %4 columns")
                           .arg(row)
                           .arg(column)
                           .arg(rows())
                           .arg(columns()));
    }
    // SQL NULL comes back as an invalid QVariant, apart from an empty string.
    if (PQgetisnull(result_, row, column)) {
        return {};
    }
    // Read in place: a dish list is half a million cells.
    const char* text = PQgetvalue(result_, row, column);
    const int length = PQgetlength(result_, row, column);
    switch (PQftype(result_, column)) {
        case boolOid:
            return *text == 't';
        case byteaOid:
            // Bytea arrives as "\x" plus hex (bytea_output=hex is set in serverOptions); the two
            // leading characters are skipped, and a value shorter than two reads as empty.
            return QByteArray::fromHex(QByteArray::fromRawData(text + 2, std::max(0, length - 2)));
        case int2Oid:
        case int4Oid:
        case int8Oid:
        case oidOid:
            return static_cast<qint64>(std::strtoll(text, nullptr, 10));
        case numericOid:
            // A numeric with no point, exponent or NaN is returned as qint64 when it fits: "42"
            // gives 42, while "42.50" or a 25-digit whole number falls through to double.
            // "Infinity" has none of these letters, fails toLongLong and falls through to the
            // checks below.
            if (!std::strpbrk(text, ".eN")) {
                bool whole = false;
                const qint64 number = QByteArray::fromRawData(text, length).toLongLong(&whole);
                if (whole) {
                    return number;
                }
            }
            [[fallthrough]];
        case float4Oid:
        case float8Oid:
            if (std::strcmp(text, "Infinity") == 0) {
                return std::numeric_limits<double>::infinity();
            }
            if (std::strcmp(text, "-Infinity") == 0) {
                return -std::numeric_limits<double>::infinity();
            }
            if (std::strcmp(text, "NaN") == 0) {
                return std::numeric_limits<double>::quiet_NaN();
            }
            // Not strtod(): it reads the decimal sign of the user's locale.
            return QByteArray::fromRawData(text, length).toDouble();
        default:
            return QString::fromUtf8(text, length);
    }
}

// Commands that report no row count give an empty string, read as 0.
qint64 ServerResult::affected() const {
    return QByteArray(PQcmdTuples(result_)).toLongLong();
}

std::map<QByteArray, QByteArray> serverOptions(const QString& conninfo) {
    char* error = nullptr;
    PQconninfoOption* parsed = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    if (!parsed) {
        const QString why = error ? trimmed(error) : QStringLiteral("out of memory");
        PQfreemem(error);
        throw AppError(
            QStringLiteral("Серверге қосылу жолы қате жазылған (%1): «%2»").arg(why, conninfo));
    }
    std::map<QByteArray, QByteArray> options;
    for (const PQconninfoOption* option = parsed; option->keyword; ++option) {
        // Keywords the string leaves empty are dropped, so the defaults below may fill them.
        if (option->val && *option->val) {
            options[option->keyword] = option->val;
        }
    }
    PQconninfoFree(parsed);
    if (options.count("password") != 0) {
        throw AppError(QStringLiteral(
            "Серверге қосылу жолында құпиясөз бар. Құпиясөзді ол жолға жазбаңыз (оны "
            "бағдарлама қалтасына кірген кез келген адам оқиды): оны ~/.pgpass файлына "
            "жазыңыз, ол файлды тек иесі оқи алады (chmod 0600)"));
    }
    // emplace keeps a keyword already present: a timeout or application name written in the string
    // wins over these defaults.
    for (const auto& [keyword, value] : defaults) {
        options.emplace(keyword, value);
    }
    // The program reads and writes UTF-8 whatever the client's locale says, and reads dates,
    // numbers and bytes in the forms set here, sent with the connection itself (no round trip
    // after it); the string's own options come first, so they cannot change the forms.
    options["client_encoding"] = "UTF8";
    options["options"] = options["options"] +
                         " -c DateStyle=ISO,YMD -c bytea_output=hex -c extra_float_digits=1 "
                         "-c IntervalStyle=iso_8601";
    return options;
}

// name_ is only for messages. Example: "dbname=shop" with no host or port in the string or the
// environment gives "localhost:5432/shop".
Server::Server(const QString& conninfo) : keywords_(serverOptions(conninfo)) {
    // The name said in messages, before any connection: the string's own host, port and
    // database, else libpq's (the PGHOST … variables, then its built-in defaults).
    std::map<QByteArray, QByteArray> shown;
    if (PQconninfoOption* fallback = PQconndefaults()) {
        for (const PQconninfoOption* option = fallback; option->keyword; ++option) {
            if (option->val && *option->val) {
                shown[option->keyword] = option->val;
            }
        }
        PQconninfoFree(fallback);
    }
    for (const auto& [keyword, value] : keywords_) {
        shown[keyword] = value;
    }
    const QByteArray host = shown.count("host")       ? shown["host"]
                            : shown.count("hostaddr") ? shown["hostaddr"]
                                                      : QByteArrayLiteral("localhost");
    const QByteArray port = shown.count("port") ? shown["port"] : QByteArrayLiteral("5432");
    // Without a database name libpq connects to the one named as the user, so that name is shown.
    const QByteArray db = shown.count("dbname") ? shown["dbname"] : shown["user"];
    name_ = QStringLiteral("%1:%2/%3")
                .arg(QString::fromUtf8(host), QString::fromUtf8(port), QString::fromUtf8(db));
}

// Returns the first line that is neither blank nor a # comment; every line after it is ignored.
QString Server::readConnInfo(const QString& confPath) {
    QFile file(confPath);
    if (!file.open(QIODevice::ReadOnly)) {
        throw AppError(QStringLiteral("%1 файлы оқылмады: %2").arg(confPath, file.errorString()));
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QString text = line.trimmed();
        if (!text.isEmpty() && !text.startsWith(QLatin1Char('#'))) {
            return text;
        }
    }
    throw AppError(QStringLiteral("%1 файлында серверге қосылу жолы жоқ").arg(confPath));
}

Server::~Server() {
    PQfinish(conn_);
}

bool Server::isConnected() const {
    return conn_ && PQstatus(conn_) == CONNECTION_OK;
}

// A transaction that has failed and awaits its rollback (INERROR) or a command still running
// (ACTIVE) count as open too.
bool Server::inTransaction() const {
    if (!conn_) {
        return false;
    }
    const PGTransactionStatusType status = PQtransactionStatus(conn_);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

void Server::connect() {
    ensureConnected();
}

void Server::ensureConnected() {
    if (conn_ && PQstatus(conn_) == CONNECTION_OK && !inTransaction()) {
        // Whatever the server said while the connection was idle is read now, without
        // waiting: a server that went away has closed the socket, and libpq then calls the
        // connection bad. Nothing was sent on it, so a new one takes its place.
        pollfd socket{PQsocket(conn_), POLLIN, 0};
        // Non-blocking: poll with a timeout of 0, at most 64 reads, and stops as soon as nothing
        // more is waiting or PQconsumeInput fails.
        for (int read = 0; read < 64 && ::poll(&socket, 1, 0) > 0 && PQconsumeInput(conn_);
             ++read) {
        }
    }
    if (conn_ && PQstatus(conn_) == CONNECTION_OK) {
        return;
    }
    // Replacing the connection here would lose the transaction's work without saying so;
    // raiseConnection tells the user and closes the connection, so the next command reconnects.
    if (conn_ && inTransaction()) {
        raiseConnection(trimmed(PQerrorMessage(conn_)));
    }
    PQfinish(conn_);
    conn_ = nullptr;
    // Prepared statement names belong to the old session, so the cache is dropped with it.
    prepared_.clear();

    std::vector<const char*> keys;
    std::vector<const char*> values;
    for (const auto& [keyword, value] : keywords_) {
        keys.push_back(keyword.constData());
        values.push_back(value.constData());
    }
    // PQconnectdbParams reads both arrays up to a null entry; expand_dbname 0 keeps a dbname value
    // from being parsed as a connection string of its own.
    keys.push_back(nullptr);
    values.push_back(nullptr);
    conn_ = PQconnectdbParams(keys.data(), values.data(), 0);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        const QString why =
            conn_ ? trimmed(PQerrorMessage(conn_)) : QStringLiteral("out of memory");
        PQfinish(conn_);
        conn_ = nullptr;
        throw ServerError(SQLITE_CANTOPEN, QStringLiteral("08001"), true,
                          QStringLiteral("«%1» серверіне қосылу мүмкін болмады (%2). Желіні және "
                                         "сервердің жұмыс істеп тұрғанын тексеріп, команданы "
                                         "қайталаңыз")
                              .arg(name_, why));
    }
    ++connectionsMade_;
    PQsetNoticeProcessor(conn_, ignoreNotice, nullptr);
}

// Always throws; the connection is closed first, so the next ensureConnected builds a new one
// instead of reusing a broken socket.
void Server::raiseConnection(const QString& why) {
    PQfinish(conn_);
    conn_ = nullptr;
    prepared_.clear();
    throw ServerError(SQLITE_CANTOPEN, QStringLiteral("08006"), true,
                      QStringLiteral("«%1» серверімен байланыс үзілді (%2). Ашық транзакция "
                                     "болса, оның өзгерістері сақталмады; келесі команда серверге "
                                     "қайта қосылады")
                          .arg(name_, why));
}

// Takes ownership of result, which may be null (libpq out of memory); the message then comes from
// the connection. Every path ends in a throw.
void Server::raise(pg_result* result) {
    const QByteArray state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QString why =
        trimmed(result && *PQresultErrorMessage(result) ? PQresultErrorMessage(result)
                                                        : PQerrorMessage(conn_));
    PQclear(result);
    // An error libpq made itself, without the server's SQLSTATE, is the connection's (a write
    // to a closed socket leaves it looking good until the next read), and so are the server's
    // own words for a connection it ends.
    if (PQstatus(conn_) != CONNECTION_OK || state.isEmpty() || state.startsWith("08") ||
        state.startsWith("57P")) {
        raiseConnection(why);
    }
    throw ServerError(sqliteCode(state), QString::fromLatin1(state), false,
                      QStringLiteral("%1 («%2» сервері)").arg(why, name_));
}

void Server::check(pg_result* result) {
    const ExecStatusType status = PQresultStatus(result);
    if (result && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)) {
        PQclear(result);
        return;
    }
    raise(result);
}

// A QByteArray parameter goes in binary format with its own length; every other value goes as
// textOf's text, and a null as a null pointer, which the server reads as SQL NULL.
ServerResult Server::run(const QString& sql, const QVariantList& params) {
    ensureConnected();
    std::vector<QByteArray> texts;
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    // Reserved so that texts never reallocates while values holds pointers into its elements.
    texts.reserve(static_cast<size_t>(params.size()));
    for (const QVariant& param : params) {
        const bool binary = param.typeId() == QMetaType::QByteArray;
        texts.push_back(param.isNull() ? QByteArray()
                        : binary       ? param.toByteArray()
                                       : textOf(param));
        values.push_back(param.isNull() ? nullptr : texts.back().constData());
        lengths.push_back(static_cast<int>(texts.back().size()));
        formats.push_back(binary ? 1 : 0);
    }
    for (int attempt = 0;; ++attempt) {
        auto found = prepared_.find(sql);
        if (found == prepared_.end()) {
            // preparedMade_ is never reset when the cache is cleared, so a name is not reused
            // within this Server: the first statement is named with 1, the next with 2.
            const QByteArray name = "orvelin_" + QByteArray::number(++preparedMade_);
            check(PQprepare(conn_, name.constData(), sql.toUtf8().constData(), 0, nullptr));
            found = prepared_.emplace(sql, name).first;
        }
        pg_result* result =
            PQexecPrepared(conn_, found->second.constData(), static_cast<int>(params.size()),
                           values.data(), lengths.data(), formats.data(), 0);
        const ExecStatusType status = PQresultStatus(result);
        if (result && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)) {
            return ServerResult(result);
        }
        // A statement the server forgot (a pool in front of it that gave this session to
        // another client, a DISCARD ALL) is prepared again, once, outside a transaction.
        const QByteArray state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        // 26000 is an invalid statement name. Inside a transaction the failure has already aborted
        // it, so retrying there would only fail again.
        if (state == "26000" && attempt == 0 && !inTransaction()) {
            PQclear(result);
            prepared_.clear();
            continue;
        }
        raise(result);
    }
}

// A plain PQexec, without parameters or preparing, which allows text holding several statements
// such as BEGIN or a script.
void Server::execute(const QString& sql) {
    ensureConnected();
    check(PQexec(conn_, sql.toUtf8().constData()));
}

// rows fills the list it is given and returns false once there are no more rows; the buffer is
// sent whenever it passes 1 MiB and once more at the end. Returns the row count the server
// reports.
qint64 Server::copyIn(const QString& copyStatement,
                      const std::function<bool(QVariantList&)>& rows) {
    ensureConnected();
    pg_result* start = PQexec(conn_, copyStatement.toUtf8().constData());
    if (PQresultStatus(start) != PGRES_COPY_IN) {
        raise(start);
    }
    PQclear(start);
    QByteArray buffer;
    QVariantList row;
    const auto send = [this, &buffer] {
        if (PQputCopyData(conn_, buffer.constData(), static_cast<int>(buffer.size())) != 1) {
            raiseConnection(trimmed(PQerrorMessage(conn_)));
        }
        buffer.clear();
    };
    try {
        // The comma clears the row before each call, so the callback always starts from an empty
        // list.
        while (row.clear(), rows(row)) {
            for (qsizetype i = 0; i < row.size(); ++i) {
                if (i > 0) {
                    buffer += '\t';
                }
                appendCopyField(buffer, row.at(i));
            }
            buffer += '\n';
            if (buffer.size() > (1 << 20)) {
                send();
            }
        }
    } catch (...) {
        // The server drops what came so far; the transaction around it fails.
        if (conn_) {
            // Ending COPY with an error message makes the server fail it; its results are drained
            // so the connection can take the next command.
            PQputCopyEnd(conn_, "the rows could not be read");
            while (pg_result* rest = PQgetResult(conn_)) {
                PQclear(rest);
            }
        }
        throw;
    }
    send();
    if (PQputCopyEnd(conn_, nullptr) != 1) {
        raiseConnection(trimmed(PQerrorMessage(conn_)));
    }
    // libpq needs every result read until it returns null before the connection accepts another
    // command, on success as on failure.
    pg_result* result = PQgetResult(conn_);
    if (PQresultStatus(result) != PGRES_COMMAND_OK) {
        while (pg_result* rest = PQgetResult(conn_)) {
            PQclear(rest);
        }
        raise(result);
    }
    const qint64 copied = QByteArray(PQcmdTuples(result)).toLongLong();
    PQclear(result);
    while (pg_result* rest = PQgetResult(conn_)) {
        PQclear(rest);
    }
    return copied;
}

// Single-row mode hands each row to onRow as its own ServerResult, which is cleared after the
// call, so a large result is never held whole. Only the first failed result is kept and raised
// once all results are read.
void Server::eachRow(const QString& sql, const std::function<void(const ServerResult&)>& onRow) {
    ensureConnected();
    if (!PQsendQueryParams(conn_, sql.toUtf8().constData(), 0, nullptr, nullptr, nullptr, nullptr,
                           0) ||
        !PQsetSingleRowMode(conn_)) {
        raiseConnection(trimmed(PQerrorMessage(conn_)));
    }
    pg_result* failed = nullptr;
    try {
        while (pg_result* result = PQgetResult(conn_)) {
            const ExecStatusType status = PQresultStatus(result);
            if (status == PGRES_SINGLE_TUPLE) {
                onRow(ServerResult(result));
            } else if (status == PGRES_TUPLES_OK) {
                PQclear(result);
            } else if (!failed) {
                failed = result;
            } else {
                PQclear(result);
            }
        }
    } catch (...) {
        // The rest of the result is not read: the connection goes with it.
        PQclear(failed);
        PQfinish(conn_);
        conn_ = nullptr;
        prepared_.clear();
        throw;
    }
    if (failed) {
        raise(failed);
    }
    // A connection lost mid-stream may end the result loop without any failed result; the status
    // check catches that.
    if (PQstatus(conn_) != CONNECTION_OK) {
        raiseConnection(trimmed(PQerrorMessage(conn_)));
    }
}

// BEGIN goes through execute, so a dead idle connection is replaced before the transaction starts.
ServerTransaction::ServerTransaction(Server& server) : server_(&server) {
    server.execute(QStringLiteral("BEGIN"));
}

// Rolls back only while the server still reports an open transaction, so a committed or lost one
// is left alone.
ServerTransaction::~ServerTransaction() {
    if (server_ && server_->inTransaction()) {
        try {
            server_->execute(QStringLiteral("ROLLBACK"));
        } catch (const AppError&) {
            // A connection lost meanwhile took the transaction with it.
        }
    }
}

// server_ is cleared before COMMIT, so the destructor sends no ROLLBACK after the commit, even
// when COMMIT throws.
void ServerTransaction::commit() {
    Server* server = server_;
    server_ = nullptr;
    server->execute(QStringLiteral("COMMIT"));
}

}  // namespace store
