#pragma once

#include <QString>

#include "store/backup.h"

// A base moved between its file and a PostgreSQL server, by the backup tool: every table the
// program keeps, pictures included, in one transaction on each side, the rows counted on both.
// The sort keys of the file are not carried: the server sorts by its own Kazakh collation,
// and a file made from a server makes its keys when the program first opens it.
namespace store {

// Copies a checked base file into an empty database on a server (nothing of its own in the
// schema the tables are made in), making the program's schema (store/schema-server.sql) there
// first. The base file is only read. Refused, with nothing written on the server, when the
// database is not empty, when the file holds a table the copy does not know, or when any
// table's count differs on the server after the copy.
CopySummary copyToServer(const QString& base, const QString& conninfo);

// Copies a server base, its schema checked first, into a new base file made from
// store/schema.sql, as one snapshot of the server; the file is written beside target, checked
// as a copy is, and takes target's name only when whole. target must not exist.
CopySummary copyFromServer(const QString& conninfo, const QString& target);

}  // namespace store
