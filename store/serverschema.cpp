/*
 * Reads the server schema compiled into the program, parses it with regular expressions into
 * tables, columns, trigger functions and triggers, and compares a live server's catalogs against
 * that parse. It also creates the schema and checks that the target schema is empty. copyToServer
 * calls these in order: serverDatabaseNotEmpty, then makeServerSchema with indexes held back, then
 * the copy, then the returned index statements, then checkServerSchema. The parse is made once and
 * kept in a function-local static inside expected(), so later checks reuse it.
 */
#include "store/serverschema.h"

#include <sqlite3.h>

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <map>
#include <set>
#include <vector>

#include "store/server.h"

// The schema is compiled into this library; a static library must ask for it by name.
static void loadServerSchemaResource() {
    // Registers the resource named server so that ":/store/schema-server.sql" can be opened;
    // serverSchema calls this before every read.
    Q_INIT_RESOURCE(server);
}

namespace store {

namespace {

// One column as the schema file declares it, compared field by field with a pg_attribute row.
struct Column {
    QString name;
    // The words between the column name and the first ending keyword, so "integer" in the file
    // will not match a server that writes "int".
    QString type;       // as format_type() writes it
    // Compared only when not empty; a column whose line has no COLLATE accepts any collation on
    // the server.
    QString collation;  // empty where the schema names none
};

struct Table {
    QString name;
    std::vector<Column> columns;
};

// What the schema file makes, read from the file itself, so that the check follows it.
struct ServerSchema {
    std::vector<Table> tables;
    // The text between the $$ marks, compared exactly against prosrc, so even a changed space
    // counts as a different body.
    std::map<QString, QString> functionBodies;  // function -> its body (pg_proc.prosrc)
    // The table is kept so that a trigger of the right name on another table is still refused.
    std::map<QString, std::pair<QString, QString>> triggers;  // trigger -> table, statement
};

// A trigger statement in a form the file's and the server's writings share: the server
// names the table and the function with their schema, and letter case and white space do not
// count.
QString normalisedTrigger(QString statement) {
    // Drops a schema qualifier after ON or FUNCTION, so "ON public.orders" becomes "ON orders", as
    // the file writes it.
    static const QRegularExpression qualified(QStringLiteral(R"re(\b(ON|FUNCTION)\s+\w+\.)re"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression space(QStringLiteral(R"re(\s+)re"));
    statement.replace(qualified, QStringLiteral("\\1 "));
    statement.replace(space, QStringLiteral(" "));
    return statement.trimmed().toLower();
}

const ServerSchema& expected() {
    // Built on first use and kept for the program's life; C++ makes this static's initialisation
    // run once, even across threads.
    static const ServerSchema schema = [] {
        ServerSchema result;
        const QString text = serverSchema();
        // Lazy up to the first "\n);", so the body stops at a closing parenthesis that begins a
        // line; a table whose ")" is indented elsewhere would run on into the next statement.
        static const QRegularExpression table(
            QStringLiteral(R"re(CREATE TABLE (\w+) \((.*?)\n\);)re"),
            QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression collation(QStringLiteral(R"re(COLLATE "([^"]+)")re"));
        // Words that end a column's type; e.g. `code text COLLATE "kk" NOT NULL` gives name code,
        // type "text", collation kk.
        static const QStringList ends = {QStringLiteral("PRIMARY"),   QStringLiteral("REFERENCES"),
                                         QStringLiteral("NOT"),       QStringLiteral("DEFAULT"),
                                         QStringLiteral("UNIQUE"),    QStringLiteral("COLLATE"),
                                         QStringLiteral("GENERATED"), QStringLiteral("CHECK")};
        for (auto match = table.globalMatch(text); match.hasNext();) {
            const auto found = match.next();
            Table made{found.captured(1), {}};
            for (QString line : found.captured(2).split(QLatin1Char('\n'))) {
                line = line.trimmed();
                if (line.endsWith(QLatin1Char(','))) {
                    line.chop(1);
                }
                const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                // Blank lines inside the table body are skipped.
                if (words.isEmpty()) {
                    continue;
                }
                QStringList type;
                // Starts at the second word because the first is the column name.
                for (qsizetype i = 1; i < words.size() && !ends.contains(words.at(i)); ++i) {
                    type.append(words.at(i));
                }
                made.columns.push_back({words.first(), type.join(QLatin1Char(' ')),
                                        collation.match(line).captured(1)});
            }
            result.tables.push_back(made);
        }
        // Only trigger functions written exactly in this form, with no arguments, plpgsql and $$
        // quoting, are found.
        static const QRegularExpression function(
            QStringLiteral(
                R"re(CREATE FUNCTION (\w+)\(\) RETURNS trigger LANGUAGE plpgsql AS \$\$(.*?)\$\$)re"),
            QRegularExpression::DotMatchesEverythingOption);
        for (auto match = function.globalMatch(text); match.hasNext();) {
            const auto found = match.next();
            result.functionBodies[found.captured(1)] = found.captured(2);
        }
        static const QRegularExpression trigger(
            QStringLiteral(R"re(CREATE TRIGGER (\w+) [^;]*? ON (\w+) [^;]*)re"));
        for (auto match = trigger.globalMatch(text); match.hasNext();) {
            const auto found = match.next();
            result.triggers[found.captured(1)] = {found.captured(2),
                                                  normalisedTrigger(found.captured(0))};
        }
        return result;
    }();
    return schema;
}

SchemaProblem problem(const QString& what) {
    return SchemaProblem{what, {}};
}

}  // namespace

QString serverSchema() {
    // The resource must be registered before QFile can see it.
    loadServerSchemaResource();
    QFile file(QStringLiteral(":/store/schema-server.sql"));
    // A missing resource means the program was built without the schema, so the message asks for a
    // reinstall.
    if (!file.open(QIODevice::ReadOnly)) {
        throw AppError(
            QStringLiteral("Бағдарламада сервердегі базаның сұлбасы жоқ: бағдарламаны қайта "
                           "орнатыңыз"));
    }
    return QString::fromUtf8(file.readAll());
}

std::optional<QString> serverDatabaseNotEmpty(Server& server) {
    // current_schema() is NULL when no schema named in search_path exists, which leaves nowhere to
    // make tables.
    const ServerResult where = server.run(QStringLiteral("SELECT current_schema()"));
    if (where.value(0, 0).isNull()) {
        return QStringLiteral(
            "кестелер жасалатын схема жоқ (search_path-тағы бірде-бір схема "
            "жоқ)");
    }
    // Any relation kind counts, whether table, index, sequence or view; LIMIT 3 keeps the message
    // to at most three names.
    const ServerResult objects = server.run(
        QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = "
                       "c.relnamespace WHERE n.nspname = current_schema() ORDER BY c.relname "
                       "LIMIT 3"));
    if (objects.rows() > 0) {
        QStringList names;
        for (int row = 0; row < objects.rows(); ++row) {
            names.append(QStringLiteral("«%1»").arg(objects.value(row, 0).toString()));
        }
        return QStringLiteral("«%1» схемасында %2 бар")
            .arg(where.value(0, 0).toString(), names.join(QStringLiteral(", ")));
    }
    return std::nullopt;
}

QString makeServerSchema(Server& server, bool indexesLater) {
    QString schema = serverSchema();
    QString indexes;
    // The indexes are taken out and returned so that the rows are copied before any index exists;
    // the caller must execute the returned text afterwards.
    if (indexesLater) {
        // MultilineOption makes ^ match at each line start, so only CREATE INDEX statements that
        // begin a line are held back.
        static const QRegularExpression index(QStringLiteral(R"re(^CREATE INDEX [^;]*;)re"),
                                              QRegularExpression::MultilineOption);
        for (auto match = index.globalMatch(schema); match.hasNext();) {
            indexes += match.next().captured(0) + QLatin1Char('\n');
        }
        schema.remove(index);
    }
    // Sent as one multi-statement string through execute, unprepared.
    server.execute(schema);
    return indexes;
}

std::optional<SchemaProblem> serverSchemaProblem(Server& server) {
    const ServerSchema& schema = expected();
    std::set<QString> triggersFound;
    for (const Table& table : schema.tables) {
        // to_regclass resolves the name through search_path and gives NULL rather than an error
        // for an unknown table, which yields zero rows here.
        const ServerResult found = server.run(
            QStringLiteral("SELECT c.oid, c.relkind FROM pg_class c WHERE c.oid = to_regclass($1)"),
            {table.name});
        if (found.rows() == 0) {
            return problem(QStringLiteral("онда %1 кестесі жоқ").arg(table.name));
        }
        // Only relkind "r" passes, so views, partitioned tables and foreign tables under that name
        // are refused.
        if (found.value(0, 1).toString() != QLatin1String("r")) {
            return problem(QStringLiteral("онда «%1» кәдімгі кесте емес (көрініс не басқа нысан)")
                               .arg(table.name));
        }
        const qint64 oid = found.value(0, 0).toLongLong();
        const ServerResult columns = server.run(
            QStringLiteral("SELECT a.attname, format_type(a.atttypid, a.atttypmod), "
                           "coalesce(co.collname, '') FROM pg_attribute a LEFT JOIN pg_collation "
                           "co ON co.oid = a.attcollation WHERE a.attrelid = $1 AND a.attnum > 0 "
                           "AND NOT a.attisdropped"),
            {oid});
        // Server columns by name; each expected column is erased as it is matched, so whatever
        // remains was not made by the schema.
        std::map<QString, std::pair<QString, QString>> present;
        for (int row = 0; row < columns.rows(); ++row) {
            present[columns.value(row, 0).toString()] = {columns.value(row, 1).toString(),
                                                         columns.value(row, 2).toString()};
        }
        for (const Column& column : table.columns) {
            const auto there = present.find(column.name);
            if (there == present.end()) {
                return problem(QStringLiteral("онда %1 кестесінде %2 бағаны жоқ")
                                   .arg(table.name, column.name));
            }
            // The type is always compared; the collation only where the file names one.
            if (there->second.first != column.type ||
                (!column.collation.isEmpty() && there->second.second != column.collation)) {
                return problem(QStringLiteral("онда %1 кестесінің %2 бағаны бағдарлама жасағандай "
                                              "емес (%3 %4, керегі %5 %6)")
                                   .arg(table.name, column.name, there->second.first,
                                        there->second.second, column.type, column.collation)
                                   .trimmed());
            }
            present.erase(there);
        }
        if (!present.empty()) {
            return problem(QStringLiteral("онда %1 кестесінде бағдарлама жасамаған %2 бағаны бар")
                               .arg(table.name, present.begin()->first));
        }
        // tgisinternal leaves out the triggers the server makes itself for constraints such as
        // foreign keys.
        const ServerResult triggers = server.run(
            QStringLiteral("SELECT t.tgname, pg_get_triggerdef(t.oid), p.proname, p.prosrc, "
                           "t.tgenabled FROM pg_trigger t JOIN pg_proc p ON p.oid = t.tgfoid "
                           "WHERE t.tgrelid = $1 AND NOT t.tgisinternal ORDER BY t.tgname"),
            {oid});
        for (int row = 0; row < triggers.rows(); ++row) {
            const QString name = triggers.value(row, 0).toString();
            const auto known = schema.triggers.find(name);
            // A trigger is refused when the file does not know it, or when the file puts it on a
            // different table.
            if (known == schema.triggers.end() || known->second.first != table.name) {
                return problem(
                    QStringLiteral("онда бағдарлама жасамаған «%1» триггері (%2 кестесінде) бар")
                        .arg(name, table.name));
            }
            const auto body = schema.functionBodies.find(triggers.value(row, 2).toString());
            // The definition is compared after normalising on both sides; the function body is
            // compared as it stands.
            if (normalisedTrigger(triggers.value(row, 1).toString()) != known->second.second ||
                body == schema.functionBodies.end() ||
                body->second != triggers.value(row, 3).toString()) {
                return problem(QStringLiteral("онда «%1» триггері (%2 кестесінде) бағдарлама "
                                              "жасағандай емес (оның анықтамасы не функциясы "
                                              "басқа)")
                                   .arg(name, table.name));
            }
            // tgenabled "D" means the trigger is disabled, so its rules would not hold on writes.
            if (triggers.value(row, 4).toString() == QLatin1String("D")) {
                return problem(QStringLiteral("онда «%1» триггері (%2 кестесінде) өшірілген")
                                   .arg(name, table.name));
            }
            triggersFound.insert(name);
        }
        // "_RETURN" is the rewrite rule that views carry; any other rule on the table is refused.
        const ServerResult rules = server.run(
            QStringLiteral("SELECT rulename FROM pg_rewrite WHERE ev_class = $1 AND rulename <> "
                           "'_RETURN' ORDER BY rulename"),
            {oid});
        if (rules.rows() > 0) {
            return problem(
                QStringLiteral("онда бағдарлама жасамаған «%1» ережесі (rule, %2 кестесінде) бар")
                    .arg(rules.value(0, 0).toString(), table.name));
        }
    }
    // Every trigger the file makes must have been seen on its table; a dropped one is caught here.
    for (const auto& [name, trigger] : schema.triggers) {
        if (triggersFound.count(name) == 0) {
            return problem(
                QStringLiteral("онда «%1» триггері (%2 кестесінде) жоқ").arg(name, trigger.first));
        }
    }
    return std::nullopt;
}

void checkServerSchema(Server& server) {
    if (const auto found = serverSchemaProblem(server)) {
        // Reported with SQLite's "not a database" code, no SQLSTATE, and the connection marked as
        // still held.
        throw ServerError(SQLITE_NOTADB, {}, false,
                          QStringLiteral("«%1» серверіндегі база бағдарламаның базасы емес: %2. "
                                         "Оған ештеңе жазылмады; базаны бағдарламаның backup "
                                         "құралымен (--to-server) бос серверлік базаға көшіріңіз")
                              .arg(server.name(), found->what));
    }
}

}  // namespace store
