#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace store {

class Database;

// The base's schema, from store/schema.sql as the program carries it: how a new base is made,
// how an older one is brought up to date, and whether a base is one the program made.

// What makes a base one the program does not trust, as the user is told ("онда ... бар"), and
// what to do about it when there is something better than a copy (an index of the owner's own
// is dropped). Nothing when every object is one the schema makes, with its statement.
struct SchemaProblem {
    QString what;
    QString remedy;  // empty: replace the file with a copy of a base the program made
};
std::optional<SchemaProblem> schemaProblem(Database& db);
// A schema statement in a form two writings of it share (white space, comments, letter case
// outside literals and "if not exists" do not count).
QString normalisedStatement(const QString& sql);

// What the first writable open of an older base is making (its sort keys, the orders' date
// index), and how far it has come: done of about total steps. The windows register it to
// show a progress box while the open works; returning false stops that object, and the base
// opens without it, read as a read-only base is read, to be made on the next start. Each
// object is made in a transaction of its own: a run killed half way leaves the base as it
// was before that object, and the next start makes it.
using UpgradeProgress = std::function<bool(const QString& what, qint64 done, qint64 total)>;
void setUpgradeProgress(UpgradeProgress progress);

// Makes the schema in a new, empty base, inside the caller's transaction.
void makeSchema(Database& db);

// Makes what the schema adds to an older base (the statements written IF NOT EXISTS, in the
// order they came), where the base has not had them all; inside the caller's transaction, or
// each in a statement of its own. PRAGMA user_version holds how many of them a base has had.
void completeSchema(Database& db);

}  // namespace store
