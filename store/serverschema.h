#pragma once

#include <QString>
#include <optional>

#include "store/database.h"

// The schema of a base on a PostgreSQL server (store/schema-server.sql): made by the backup
// tool in an empty database, and checked before anything is written to a server base, as a
// file is checked (store/database.h, schemaProblem()).
namespace store {

class Server;

// The text of store/schema-server.sql.
QString serverSchema();

// Whether the database the connection reaches holds no table, view, sequence or other object
// of its own in the schema it would make the program's tables in; what is there when not.
std::optional<QString> serverDatabaseNotEmpty(Server& server);

// Makes the program's tables in the server's current schema, inside the caller's transaction.
// With indexesLater, the indexes are left out and their statements answered, for a copy to
// make them once its rows are in (sorting the rows once costs far less than keeping the
// indexes in order row by row).
QString makeServerSchema(Server& server, bool indexesLater = false);

// What makes a server base one the program does not trust: a table of the program missing or
// not a plain table, a column missing, added or of another type or collation, a trigger the
// program did not make (or its function changed, or it is disabled), a rule. Nothing when the
// base is as the schema makes it.
std::optional<SchemaProblem> serverSchemaProblem(Server& server);

// Refuses a server base the program does not trust, with a message naming the server and the
// object.
void checkServerSchema(Server& server);

}  // namespace store
