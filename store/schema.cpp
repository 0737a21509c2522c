#include "store/schema.h"

#include <sqlite3.h>

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "store/collation.h"
#include "store/database.h"
#include "store/error.h"
#include "store/statements.h"

// The schema is compiled into this library; a static library must ask for it by name.
static void loadSchemaResource() {
    Q_INIT_RESOURCE(store);
}

namespace store {

namespace {

// The schema as the program carries it, read once.
const QString& schemaText() {
    static const QString text = [] {
        loadSchemaResource();
        QFile schema(QStringLiteral(":/store/schema.sql"));
        if (!schema.open(QIODevice::ReadOnly)) {
            throw AppError(
                QStringLiteral("Бағдарламада базаның сұлбасы жоқ: бағдарламаны қайта орнатыңыз"));
        }
        return QString::fromUtf8(schema.readAll());
    }();
    return text;
}

// The schema's statements written IF NOT EXISTS, in their order: what was added to the
// program after its first bases were made. Each is a step an older base is brought up with.
const QStringList& addedStatements() {
    static const QStringList added = [] {
        QStringList statements;
        QByteArray statement;
        for (const QByteArray& line : schemaText().toUtf8().split('\n')) {
            if (line.startsWith("--")) {
                continue;
            }
            statement += line + '\n';
            if (sqlite3_complete(statement.constData()) != 0) {
                if (statement.contains("IF NOT EXISTS")) {
                    statements.append(QString::fromUtf8(statement));
                }
                statement.clear();
            }
        }
        return statements;
    }();
    return added;
}

// What the program's own schema holds, read once from an empty base made from it: every
// object (type and name, with the table it belongs to) and every table's columns.
struct KnownSchema {
    std::map<std::pair<QString, QString>, QString> objects;     // (type, name) -> table
    std::map<std::pair<QString, QString>, QString> statements;  // (type, name) -> its statement
    std::map<QString, QStringList> columns;                     // table -> its columns
};

QStringList columnsOf(sqlite3* db, const QString& table) {
    QStringList names;
    sqlite3_stmt* statement = nullptr;
    const QByteArray sql = statements::tableColumns().toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK) {
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(statement, 1, name.constData(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            names.append(QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
        }
    }
    sqlite3_finalize(statement);
    return names;
}

}  // namespace

// A schema statement as SQLite keeps it, in a form that two writings of the same statement
// share: comments gone, white space only where it parts two words, "if not exists" gone (SQLite
// drops it from what it keeps, and a base made by an older release may have been made with or
// without it), every letter small outside the string literals (keywords and names are read
// without regard to case; a literal's letters are its value).
QString normalisedStatement(const QString& sql) {
    QString out;
    out.reserve(sql.size());
    const auto isWord = [](QChar c) {
        return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'"' || c == u'`' ||
               c == u'[' || c == u']' || c == u'\'';
    };
    bool pendingSpace = false;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            pendingSpace = true;
            ++i;
            continue;
        }
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n') {
                ++i;
            }
            pendingSpace = true;
            continue;
        }
        if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            pendingSpace = true;
            continue;
        }
        if (pendingSpace && !out.isEmpty() && isWord(out.back()) && isWord(c)) {
            out += u' ';
        }
        pendingSpace = false;
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            // A literal or a quoted name, to its closing quote (a doubled quote stays inside).
            const QChar close = c == u'[' ? QChar(u']') : c;
            qsizetype end = i + 1;
            while (end < n) {
                if (sql[end] == close) {
                    if (close != u']' && end + 1 < n && sql[end + 1] == close) {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            const QString quoted = sql.mid(i, end + 1 - i);
            out += c == u'\'' ? quoted : quoted.toLower();
            i = end + 1;
            continue;
        }
        out += c.toLower();
        ++i;
    }
    out.replace(QLatin1String(" if not exists "), QLatin1String(" "));
    return out;
}

namespace {

const KnownSchema& programSchema() {
    static const KnownSchema known = [] {
        KnownSchema schema;
        sqlite3* opened = nullptr;
        sqlite3_open_v2(":memory:", &opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr);
        const Connection db(opened);
        sqlite3_exec(db.get(), schemaText().toUtf8().constData(), nullptr, nullptr, nullptr);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db.get(), statements::schemaObjects().toUtf8().constData(), -1,
                           &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const auto text = [&](int column) {
                return QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
            };
            schema.objects[{text(0), text(1).toLower()}] = text(2).toLower();
            schema.statements[{text(0), text(1).toLower()}] = normalisedStatement(text(3));
            if (text(0) == QLatin1String("table")) {
                schema.columns[text(1).toLower()] = columnsOf(db.get(), text(1));
            }
        }
        sqlite3_finalize(statement);
        return schema;
    }();
    return known;
}

// A schema object as the user is told of it: "«x» триггері (orders кестесінде)".
QString objectName(const QString& type, const QString& name, const QString& table) {
    if (type == QLatin1String("table")) {
        return QStringLiteral("«%1» кестесі").arg(name);
    }
    const QString kind = type == QLatin1String("trigger") ? QStringLiteral("триггері")
                         : type == QLatin1String("view") ? QStringLiteral("көрінісі (view)")
                         : type == QLatin1String("index") ? QStringLiteral("индексі")
                                                          : type;
    return QStringLiteral("«%1» %2 (%3 кестесінде)").arg(name, kind, table);
}

// SQLite's own bookkeeping, which ANALYZE or an AUTOINCREMENT key may leave in any base: the
// index SQLite makes for a key (it has no statement), and its tables of statistics.
bool isSqliteInternal(const QString& type, const QString& name, const QVariant& sql) {
    if (type == QLatin1String("index")) {
        return name.startsWith(QLatin1String("sqlite_autoindex_")) && sql.isNull();
    }
    return type == QLatin1String("table") && (name == QLatin1String("sqlite_sequence") ||
                                              name.startsWith(QLatin1String("sqlite_stat")));
}

// How many of the schema's added statements the base has had. A base made before the count
// was kept says 0; a base that lacks an object the schema makes (its owner dropped one, say)
// has them again: each is written IF NOT EXISTS.
qint64 stepsHad(Database& db) {
    const KnownSchema& known = programSchema();
    std::size_t present = 0;
    Statement objects(db, statements::schemaObjects());
    while (objects.step()) {
        const std::pair key{objects.column(0).toString(), objects.column(1).toString().toLower()};
        present += known.objects.count(key);
    }
    if (present < known.objects.size()) {
        return 0;
    }
    Statement version(db, statements::schemaVersion());
    version.step();
    const qint64 had = version.columnInteger(0);
    version.run();
    return had;
}

// About how many bytes the upgrade of an older base writes (its sort keys and its orders' date
// index, each twice: into the log, then the base), with a megabyte to spare; 0 when the base
// needs no upgrade that size.
qint64 upgradeRoom(Database& db) {
    Statement estimate(db, statements::upgradeSize());
    if (!estimate.step()) {
        return 0;
    }
    const qint64 bytes = estimate.columnInteger(0);
    estimate.run();
    return bytes > 0 ? 2 * bytes + 1024 * 1024 : 0;
}

UpgradeProgress& upgradeProgress() {
    static UpgradeProgress progress;
    return progress;
}

// While one object of an upgrade is made, SQLite calls back every kStep of its steps; the
// steps an object takes per row were counted on a base of 10 million orders, 100 000 dishes.
class UpgradeStep {
public:
    static constexpr int kStep = 1000;
    static constexpr qint64 kShownFrom = 2000;  // of kStep steps

    UpgradeStep(Database& db, QString what, qint64 rows, qint64 stepsPerRow)
        : db_(db), what_(std::move(what)), total_(std::max<qint64>(1, rows * stepsPerRow / kStep)) {
        // An object of a few hundred thousand orders or tens of thousands of dishes is made
        // in a blink: nothing is shown, and nothing else runs meanwhile.
        if (upgradeProgress() && total_ >= kShownFrom) {
            sqlite3_progress_handler(db_.handle(), kStep, &UpgradeStep::onStep, this);
        }
    }
    ~UpgradeStep() {
        sqlite3_progress_handler(db_.handle(), 0, nullptr, nullptr);
        if (calls_ > 0 && !stopped_) {
            try {
                upgradeProgress()(what_, total_, total_);  // made: its box goes
            } catch (...) {
            }
        }
    }
    UpgradeStep(const UpgradeStep&) = delete;
    bool stopped() const { return stopped_; }
    UpgradeStep& operator=(const UpgradeStep&) = delete;

private:
    // A nonzero answer interrupts the statement, which SQLite then rolls back.
    static int onStep(void* self) {
        auto* step = static_cast<UpgradeStep*>(self);
        ++step->calls_;
        if (step->stopped_) {
            return 0;  // what runs after the stop (the keys of this run only) runs to its end
        }
        // The estimate may fall short: the bar then waits just short of its end.
        step->done_ = std::min(step->done_ + 1, step->total_ - step->total_ / 100);
        step->stopped_ = !upgradeProgress()(step->what_, step->done_, step->total_);
        return step->stopped_ ? 1 : 0;
    }

    Database& db_;
    QString what_;
    qint64 total_;
    qint64 done_ = 0;
    qint64 calls_ = 0;
    bool stopped_ = false;
};

// A base made before the orders had their date index gets it when it is first opened for
// writing; a base that may not be written is read without it. A base that another copy of
// the program holds busy gets it next time.
void ensureOrderDateIndex(Database& db) {
    if (sqlite3_table_column_metadata(db.handle(), "main", "orders", "dt", nullptr, nullptr,
                                      nullptr, nullptr, nullptr) != SQLITE_OK) {
        return;  // no orders table: the program says so where it reads one
    }
    try {
        db.exec(statements::orderDateIndex());
    } catch (const StoreError& error) {
        const int primary = error.code() & 0xFF;
        // Stopped by the user (SQLITE_INTERRUPT): the summary reads without it this run.
        if (primary != SQLITE_BUSY && primary != SQLITE_LOCKED && primary != SQLITE_READONLY &&
            primary != SQLITE_INTERRUPT) {
            throw;
        }
    }
}
}  // namespace

void makeSchema(Database& db) {
    db.exec(schemaText());
    db.exec(statements::setSchemaVersion(addedStatements().size()));
}

void completeSchema(Database& db) {
    const QStringList& added = addedStatements();
    const qint64 had = stepsHad(db);
    if (had >= added.size()) {
        return;
    }
    for (qsizetype step = std::max<qint64>(had, 0); step < added.size(); ++step) {
        db.exec(added[step]);
    }
    db.exec(statements::setSchemaVersion(added.size()));
}

// What a writable open adds to a base an older release made: the tables written IF NOT EXISTS
// with the dishes' sort keys, and the orders' date index. On a disk without room for them
// (the index of 10 million orders takes hundreds of megabytes, written twice: into the log,
// then into the base) the base is opened as it is, read with keys computed while the list
// sorts and the summary without its index, and the user is told how much room is needed;
// an upgrade that runs out of room anyway is rolled back whole. Kept to this one place, so
// that the upgrade's own progress can be shown around it.
void Database::upgrade() {
    if (!isWritable()) {
        prepareSortKeys(*this, false);
        return;
    }
    const auto noRoom = [&](qint64 needed) {
        constexpr double kMegabyte = 1024.0 * 1024.0;
        note_ = QStringLiteral(
                    "%1 базасын жаңарту үшін дискіде шамамен %2 МБ бос орын керек, ал қазір "
                    "%3 МБ бар. База жаңартылмай, бұрынғы күйінде ашылды: ол дұрыс жұмыс "
                    "істейді, тек тізімді сұрыптау мен сатылым қорытындысы баяуырақ. Дискіде "
                    "орын босатып, бағдарламаны қайта ашыңыз")
                    .arg(path_)
                    .arg(std::ceil(static_cast<double>(needed) / kMegabyte), 0, 'f', 0)
                    .arg(std::floor(static_cast<double>(freeSpace(path_)) / kMegabyte), 0, 'f', 0);
        prepareSortKeys(*this, false);
    };
    const qint64 needed = upgradeRoom(*this);
    if (needed > 0 && freeSpace(path_) < needed) {
        noRoom(needed);
        return;
    }
    qint64 orders = 0;
    qint64 dishes = 0;
    if (hasTable("orders") && hasTable("goods")) {
        Statement rows(*this, statements::upgradeRows());
        rows.step();
        orders = rows.columnInteger(0);
        dishes = rows.columnInteger(1);
        rows.run();
    }
    try {
        // The index first, in a statement of its own: the schema's statements that the keys'
        // step runs would make it too, inside the keys' transaction.
        // Stopped by the user, the rest waits for the next start too: the base is read as a
        // read-only one is.
        bool stopped = false;
        if (stepsHad(*this) < addedStatements().size()) {
            UpgradeStep step(*this, QStringLiteral("Тапсырыстардың күн индексі жасалып жатыр…"),
                             orders, 14);
            ensureOrderDateIndex(*this);
            stopped = step.stopped();
        }
        UpgradeStep step(*this,
                         QStringLiteral("Тағам атауларының сұрыптау кілттері жасалып жатыр…"),
                         dishes, 32);
        prepareSortKeys(*this, !stopped);
    } catch (const StoreError& error) {
        if ((error.code() & 0xFF) != SQLITE_FULL) {
            throw;
        }
        // SQLite rolled the statement back; the log's frames it wrote are given back to the
        // disk, so that the run that follows has the room the base had before.
        broken_ = false;
        if (sqlite3_get_autocommit(handle()) == 0) {
            sqlite3_exec(handle(), statements::rollback().toUtf8().constData(), nullptr, nullptr,
                         nullptr);
        }
        sqlite3_exec(handle(), statements::truncateLog().toUtf8().constData(), nullptr, nullptr,
                     nullptr);
        noRoom(std::max<qint64>(needed, freeSpace(path_) + 1));
    }
}
// A base is trusted only when it is what the program made: goods and orders are tables with
// their columns, and every object in it is one the schema makes, with the schema's own
// statement: no trigger that would run with each order, no view in a table's place, no index
// on another expression under the program's name. A base from another program is refused
// before it is written.
std::optional<SchemaProblem> schemaProblem(Database& db) {
    const KnownSchema& known = programSchema();
    std::optional<SchemaProblem> ownIndex;  // said only when nothing worse is found
    std::optional<SchemaProblem> changed;   // said after a missing table or column
    std::set<QString> tables;
    Statement objects(db, statements::schemaObjects());
    while (objects.step()) {
        const QString type = objects.column(0).toString();
        const QString name = objects.column(1).toString();
        const QString table = objects.column(2).toString();
        const QVariant sql = objects.column(3);
        if (isSqliteInternal(type, name, sql)) {
            continue;
        }
        const std::pair key{type, name.toLower()};
        const auto found = known.objects.find(key);
        if (found == known.objects.end() || found->second != table.toLower()) {
            const SchemaProblem problem{
                QStringLiteral("онда бағдарлама жасамаған %1 бар")
                    .arg(objectName(type, name, table)),
                type == QLatin1String("index") && known.columns.count(table.toLower()) != 0
                    ? QStringLiteral("оны sqlite3 бағдарламасында «DROP INDEX %1;» командасымен "
                                     "өшіріңіз, сонда база қайта ашылады")
                          .arg(name)
                    : QString()};
            if (problem.remedy.isEmpty()) {
                return problem;
            }
            ownIndex = ownIndex.value_or(problem);
            continue;
        }
        if (!changed && normalisedStatement(sql.toString()) != known.statements.at(key)) {
            changed = SchemaProblem{QStringLiteral("онда %1 бағдарлама жасағандай емес (оның "
                                                   "анықтамасы басқа)")
                                        .arg(objectName(type, name, table)),
                                    {}};
        }
        if (type == QLatin1String("table")) {
            tables.insert(name.toLower());
        }
    }
    for (const QString& table : {QStringLiteral("goods"), QStringLiteral("orders")}) {
        if (tables.count(table) == 0) {
            return SchemaProblem{QStringLiteral("онда %1 кестесі жоқ").arg(table), {}};
        }
    }
    for (const QString& table : tables) {
        const QStringList present = columnsOf(db.handle(), table);
        for (const QString& column : known.columns.at(table)) {
            if (!present.contains(column, Qt::CaseInsensitive)) {
                return SchemaProblem{
                    QStringLiteral("онда %1 кестесінде %2 бағаны жоқ").arg(table, column), {}};
            }
        }
    }
    return changed ? changed : ownIndex;
}

void Database::checkSchema() {
    if (const auto problem = schemaProblem(*this)) {
        throw StoreError(
            SQLITE_NOTADB,
            QStringLiteral("%1 базасы ашылмады: %2. Бұл файлға ештеңе жазылмады; %3")
                .arg(path_, problem->what,
                     problem->remedy.isEmpty() ? QStringLiteral("оны бағдарлама жасаған базаның "
                                                                "көшірмесімен алмастырыңыз")
                                               : problem->remedy));
    }
}
void setUpgradeProgress(UpgradeProgress progress) {
    upgradeProgress() = std::move(progress);
}

}  // namespace store
