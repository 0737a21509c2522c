#include "store/database.h"

#include <sqlite3.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QUrl>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "store/backup.h"
#include "store/collation.h"
#include "store/datafolder.h"
#include "store/error.h"
#include "store/sqlfunctions.h"
#include "store/statements.h"

namespace store {

namespace {

QString sqliteMessage(sqlite3* db, int code) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
}

[[noreturn]] void raiseOpenError(sqlite3* db, int code, const QString& path) {
    const QString message = sqliteMessage(db, code);
    throw StoreError(code, QStringLiteral("%1: %2").arg(message, path));
}

std::map<QString, std::shared_ptr<Database>>& connections() {
    static std::map<QString, std::shared_ptr<Database>> cache;
    return cache;
}

// Files found damaged during this run: read as far as they can be, never written again.
std::set<QString>& damagedFiles() {
    static std::set<QString> files;
    return files;
}

int& connectionCount() {
    static int count = 0;
    return count;
}

// Below this much free room a disk is taken for full: the log's -shm file alone takes 32 KiB.
constexpr qint64 kRoomToWrite = 1024 * 1024;

// Errors that say the file, not the statement, is at fault.
bool breaksTheConnection(int code) {
    switch (code & 0xFF) {
        case SQLITE_IOERR:
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_CANTOPEN:
        case SQLITE_FULL:
            return true;
        default:
            return false;
    }
}

// SQLite would take an empty file for a new database and write one into it; an empty file
// is reported, and never touched. Told from the file's entry: opening the file and closing it
// would let go of the locks this process's other connections hold on it (POSIX locks belong to
// the process), and another process could then delete the log they write into. A file that
// holds no database SQLite refuses on its first read, before anything is written.
void refuseWhatIsNoDatabase(const QString& path) {
    const QFileInfo file(path);
    if (file.exists() && file.isFile() && file.size() == 0) {
        throw StoreError(SQLITE_NOTADB, QStringLiteral("Базаның файлы бос (0 байт): %1. Оны сақтық "
                                                       "көшірмеден қалпына келтіріңіз")
                                            .arg(path));
    }
}

}  // namespace

qint64 Database::freeSpace(const QString& path) {
    const QStorageInfo disk(QFileInfo(path).absolutePath());
    return disk.isValid() ? disk.bytesAvailable() : -1;
}

void ConnectionCloser::operator()(sqlite3* db) const noexcept {
    sqlite3_close_v2(db);
}

Database::Database(Connection db, QString path) : db_(std::move(db)), path_(std::move(path)) {}

Database::~Database() {
    for (auto& [sql, statement] : prepared_) {
        sqlite3_finalize(statement);
    }
}

sqlite3_stmt* Database::takePrepared(const QByteArray& sql) {
    const auto found = prepared_.find(sql.toStdString());
    if (found == prepared_.end()) {
        return nullptr;
    }
    sqlite3_stmt* statement = found->second;
    prepared_.erase(found);
    return statement;
}

void Database::keepPrepared(const QByteArray& sql, sqlite3_stmt* statement) {
    constexpr std::size_t kKept = 64;
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (prepared_.size() >= kKept || !prepared_.emplace(sql.toStdString(), statement).second) {
        sqlite3_finalize(statement);
    }
}

std::shared_ptr<Database> Database::open(const QString& path) {
    refuseWhatIsNoDatabase(path);
    try {
        return openAs(path, Access::ReadWrite);
    } catch (const StoreError& error) {
        const int primary = error.code() & 0xFF;
        // A disk with no room left fails the log's first write, as SQLITE_FULL or as an I/O
        // error of its -shm file: the base is then read as on a read-only disk.
        const bool diskFull = (primary == SQLITE_FULL || primary == SQLITE_IOERR) &&
                              freeSpace(path) >= 0 && freeSpace(path) < kRoomToWrite;
        const bool mayBeReadOnly = primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN ||
                                   primary == SQLITE_PERM || diskFull;
        if (!QFileInfo::exists(path) || !mayBeReadOnly) {
            throw;
        }
        const auto readOnly = [&](std::shared_ptr<Database> database) {
            if (diskFull) {
                database->markDiskFull();
            }
            return database;
        };
        // A base on a read-only folder, mount or disk: read it, write nothing. Without its
        // -shm file beside it, only an unchanging file can be read.
        try {
            return readOnly(openAs(path, Access::ReadOnly));
        } catch (const StoreError&) {
            try {
                return readOnly(openAs(path, Access::Unchanging));
            } catch (const StoreError&) {
                throw error;
            }
        }
    }
}

std::shared_ptr<Database> Database::openAs(const QString& path, Access access) {
    sqlite3* opened = nullptr;
    QByteArray name = QFile::encodeName(path);
    int flags = SQLITE_OPEN_NOMUTEX;
    if (access == Access::ReadWrite) {
        flags |= SQLITE_OPEN_READWRITE;
    } else {
        flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
        name = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toUtf8() +
               (access == Access::ReadOnly ? "?mode=ro" : "?mode=ro&immutable=1");
    }
    const int rc = sqlite3_open_v2(name.constData(), &opened, flags, nullptr);
    Connection db(opened);  // closed on every way out, a failed open's handle included
    if (rc != SQLITE_OK) {
        raiseOpenError(db.get(), rc, path);
    }
    ++connectionCount();
    std::shared_ptr<Database> database(new Database(std::move(db), path));
    try {
        database->configure(access == Access::ReadWrite ? Use::ReadWrite : Use::ReadOnly);
    } catch (const StoreError& error) {
        // "file is not a database" says more with the file's name beside it.
        if (error.message().contains(path)) {
            throw;
        }
        throw StoreError(error.code(), QStringLiteral("%1: %2").arg(error.message(), path));
    }
    // SQLite opens a write-protected file for reading only, without a word.
    database->readOnly_ = sqlite3_db_readonly(database->handle(), "main") == 1;
    // A disk with next to no room left is read as a full one: a write would fail halfway.
    if (access == Access::ReadWrite && !database->readOnly_ && freeSpace(path) >= 0 &&
        freeSpace(path) < kRoomToWrite) {
        database->markDiskFull();
    }
    database->upgrade();
    return database;
}

std::shared_ptr<Database> Database::inspect(const QString& path) {
    sqlite3* opened = nullptr;
    const QByteArray name =
        QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toUtf8() + "?mode=ro";
    const int rc =
        sqlite3_open_v2(name.constData(), &opened,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    Connection db(opened);
    if (rc != SQLITE_OK) {
        raiseOpenError(db.get(), rc, path);
    }
    std::shared_ptr<Database> database(new Database(std::move(db), path));
    database->configure(Use::Inspect);
    database->readOnly_ = true;
    return database;
}

std::shared_ptr<Database> Database::create(const QString& path) {
    sqlite3* opened = nullptr;
    const int rc =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &opened,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    Connection db(opened);
    if (rc != SQLITE_OK) {
        raiseOpenError(db.get(), rc, path);
    }
    std::shared_ptr<Database> database(new Database(std::move(db), path));
    database->configure(Use::Create);
    Transaction transaction(*database);
    makeSchema(*database);
    transaction.commit();
    prepareSortKeys(*database, true);
    return database;
}

// Called right after opening, before any statement of the program runs.
void Database::configure(Use use) {
    // Double-quoted text is an identifier, never a string literal; the schema cannot be
    // written around SQLite; functions in the schema (triggers, views, indexes) may call none
    // but SQLite's harmless own.
    for (const auto& [setting, value] :
         {std::pair{SQLITE_DBCONFIG_DQS_DML, 0}, std::pair{SQLITE_DBCONFIG_DQS_DDL, 0},
          std::pair{SQLITE_DBCONFIG_DEFENSIVE, 1}, std::pair{SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0}}) {
        if (const int rc = sqlite3_db_config(handle(), setting, value, nullptr); rc != SQLITE_OK) {
            raise(rc);
        }
    }
    if (const int rc = registerTextFunctions(handle()); rc != SQLITE_OK) {
        raise(rc);
    }
    if (const int rc = registerCollation(handle()); rc != SQLITE_OK) {
        raise(rc);
    }
    // A second running copy waits for the first instead of failing at once.
    sqlite3_busy_timeout(handle(), 5000);
    exec(statements::foreignKeysOn());
    if (use == Use::ReadOnly || use == Use::ReadWrite) {
        // Reading the schema turns a damaged or foreign file into an error now, not later,
        // and before anything (the log included) is written to it.
        checkSchema();
    }
    if (use != Use::ReadWrite && use != Use::Create) {
        return;
    }
    Statement journal(*this, statements::journalToWal());
    journal.step();
    const QString mode = journal.column(0).toString();
    journal.run();
    if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
        // The log needs its -shm file beside the base: a folder that cannot hold one is read.
        throw StoreError(SQLITE_READONLY,
                         QStringLiteral("Базаның өзгерістер журналы (WAL) сақталмайды: журнал "
                                        "режимі %1 күйінде қалды")
                             .arg(mode));
    }
    exec(statements::fullSync());
}

void Database::exec(const QString& sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(handle(), sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const bool hasText = error != nullptr;
        const QString message = hasText ? QString::fromUtf8(error) : sqliteMessage(handle(), rc);
        sqlite3_free(error);
        const int primary = rc & 0xFF;
        if (!hasText || primary == SQLITE_CORRUPT || primary == SQLITE_BUSY ||
            primary == SQLITE_FULL) {
            raise(rc);
        }
        broken_ = broken_ || breaksTheConnection(rc);
        throw StoreError(rc, message);
    }
}

void Database::raise(int code) {
    if (breaksTheConnection(code)) {
        broken_ = true;
    }
    QString message = sqliteMessage(handle(), code);
    if ((code & 0xFF) == SQLITE_BUSY) {
        message += QStringLiteral(
                       ": %1 базасын басқа бағдарлама 5 секунд бойы құлыптап ұстады; ештеңе "
                       "жазылмады, сәлден соң қайталап көріңіз")
                       .arg(path_);
    }
    if ((code & 0xFF) == SQLITE_FULL) {
        message += QStringLiteral(": %1 базасы тұрған дискіде бос орын қалмады; ештеңе жазылмады")
                       .arg(path_);
    }
    if ((code & 0xFF) == SQLITE_CORRUPT) {
        damagedFiles().insert(path_);
        message += QStringLiteral(
                       ": %1 базасының файлы бүлінген; оны сақтық көшірмеден қалпына "
                       "келтіріңіз (бұдан былай оған ештеңе жазылмайды)")
                       .arg(path_);
    }
    throw StoreError(code, message);
}

bool Database::hasTable(const char* table) const {
    return sqlite3_table_column_metadata(db_.get(), "main", table, nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool Database::isWritable() const {
    return !readOnly_ && !diskFull_ && damagedFiles().count(path_) == 0;
}

void Database::markDiskFull() {
    diskFull_ = true;
    note_ = QStringLiteral(
                "%1 базасы тұрған дискіде бос орын қалмады, сондықтан база тек оқуға ашылды: "
                "оған ештеңе жазылмайды. Дискіде орын босатып, бағдарламаны қайта ашыңыз")
                .arg(path_);
}

void Database::requireWritable() const {
    if (diskFull_) {
        throw StoreError(SQLITE_FULL,
                         QStringLiteral("%1 базасы тұрған дискіде бос орын қалмады, сондықтан база "
                                        "тек оқуға ашылды; ештеңе жазылмады")
                             .arg(path_));
    }
    if (readOnly_) {
        throw StoreError(SQLITE_READONLY,
                         QStringLiteral("%1 базасы тек оқуға ашылды (файлына, қалтасына не "
                                        "дискісіне жазуға болмайды), сондықтан оған ештеңе "
                                        "жазылмайды")
                             .arg(path_));
    }
    if (damagedFiles().count(path_) != 0) {
        throw StoreError(SQLITE_CORRUPT,
                         QStringLiteral("%1 базасының файлы бүлінген, сондықтан оған ештеңе "
                                        "жазылмайды; оны сақтық көшірмеден қалпына келтіріңіз")
                             .arg(path_));
    }
}

std::shared_ptr<Database> connectionFor(const QString& dataFolder) {
    const QString path = databasePath(dataFolder);
    auto& cache = connections();
    if (auto found = cache.find(path); found != cache.end()) {
        if (!found->second->isBroken()) {
            return found->second;
        }
        cache.erase(found);
    }
    // A running program holds its base's lock from its first open to its end, so that a
    // restore is refused while it runs (store/backup.h).
    if (QFileInfo::exists(path)) {
        holdProgramLock(path);
    }
    auto database = Database::open(path);
    cache[path] = database;
    return database;
}

QString takeOpeningNote(const QString& dataFolder) {
    const auto found = connections().find(databasePath(dataFolder));
    return found == connections().end() ? QString() : std::exchange(found->second->note_, {});
}

void forgetConnections() {
    connections().clear();
    releaseProgramLocks();
    damagedFiles().clear();
}

int connectionsOpened() {
    return connectionCount();
}

Statement::Statement(Database& db, const QString& sql) : db_(db), sql_(sql.toUtf8()) {
    stmt_ = db.takePrepared(sql_);
    if (stmt_) {
        return;
    }
    const int rc = sqlite3_prepare_v3(db.handle(), sql_.constData(), static_cast<int>(sql_.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        db.raise(rc);
    }
    if (!stmt_) {
        throw AppError(QStringLiteral("The statement is empty"));
    }
}

Statement::~Statement() {
    if (stmt_) {
        db_.keepPrepared(sql_, stmt_);
    }
}

void Statement::bind(int index, const QVariant& value) {
    int rc = SQLITE_OK;
    switch (value.typeId()) {
        case QMetaType::UnknownType:
            rc = sqlite3_bind_null(stmt_, index);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::Short:
            rc = sqlite3_bind_int64(stmt_, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt_, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob64(stmt_, index, bytes.constData(),
                                     static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDate:
            rc = sqlite3_bind_text(stmt_, index,
                                   value.toDate().toString(Qt::ISODate).toUtf8().constData(), -1,
                                   SQLITE_TRANSIENT);
            break;
        default: {
            if (value.isNull()) {
                rc = sqlite3_bind_null(stmt_, index);
                break;
            }
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text64(stmt_, index, text.constData(),
                                     static_cast<sqlite3_uint64>(text.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        }
    }
    if (rc != SQLITE_OK) {
        db_.raise(rc);
    }
}

void Statement::bindAll(const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i) {
        bind(i + 1, values[i]);
    }
}

bool Statement::step() {
    rowCells_ = 0;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        rowCells_ = sqlite3_data_count(stmt_);
        return true;
    }
    if (rc == SQLITE_DONE) {
        sqlite3_reset(stmt_);
        return false;
    }
    sqlite3_reset(stmt_);
    db_.raise(rc);
}

void Statement::run() {
    while (step()) {
    }
}

int Statement::columnCount() const {
    return sqlite3_column_count(stmt_);
}

QString Statement::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(stmt_, column));
}

// A cell is read only from the row step() stands on: SQLite answers a read without one
// with a null, and a read past the last column with a null too, which would pass unseen.
void Statement::refuseCell(int column) const {
    if (rowCells_ == 0) {
        throw StoreError(SQLITE_MISUSE,
                         QStringLiteral("No row to read column %1 from: the statement stands "
                                        "before its first row or after its last")
                             .arg(column));
    }
    throw StoreError(
        SQLITE_RANGE,
        QStringLiteral("Column index %1 out of range (0 to %2)").arg(column).arg(rowCells_ - 1));
}

QVariant Statement::column(int column) const {
    requireCell(column);
    switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_INTEGER:
            return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt_, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt_, column));
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
            return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(stmt_, column)));
        }
        case SQLITE_BLOB:
            return QVariant(columnBlob(column));
        default:
            return QVariant();
    }
}

int Statement::columnType(int column) const {
    requireCell(column);
    return sqlite3_column_type(stmt_, column);
}

qint64 Statement::columnInteger(int column) const {
    requireCell(column);
    return sqlite3_column_int64(stmt_, column);
}

double Statement::columnReal(int column) const {
    requireCell(column);
    return sqlite3_column_double(stmt_, column);
}

QByteArrayView Statement::columnBytes(int column) const {
    requireCell(column);
    const void* data = sqlite3_column_blob(stmt_, column);
    return QByteArrayView(static_cast<const char*>(data), sqlite3_column_bytes(stmt_, column));
}

QByteArray Statement::columnBlob(int column) const {
    requireCell(column);
    const void* data = sqlite3_column_blob(stmt_, column);
    return QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(stmt_, column));
}

Transaction::Transaction(Database& db) : db_(&db) {
    db.exec(statements::beginWrite());
}

Transaction::~Transaction() {
    rollback();
}

Transaction::Transaction(Transaction&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Transaction& Transaction::operator=(Transaction&& other) noexcept {
    if (this != &other) {
        rollback();
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

void Transaction::rollback() noexcept {
    if (db_) {
        sqlite3_exec(db_->handle(), statements::rollback().toUtf8().constData(), nullptr, nullptr,
                     nullptr);
        db_ = nullptr;
    }
}

void Transaction::commit() {
    if (!db_) {
        throw AppError(
            QStringLiteral("The transaction is no longer active: it was committed or handed on"));
    }
    db_->exec(statements::commit());
    db_ = nullptr;
}

}  // namespace store
