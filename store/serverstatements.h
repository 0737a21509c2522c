#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include "store/server.h"
#include "store/summary.h"

// What the windows will ask of a server base, as the file's statements (store/statements.h)
// ask it of a file; built for the server's dialect and its keys. Not used by the windows yet.
namespace store {

namespace onserver {

// The orders view's lines after the one with key after (0: from the first), at most limit of
// them, in the order of their keys, each as: key, waiter, dish name, quantity, price, sum,
// day (ISO). waiterPart, when not empty, keeps the lines whose waiter's name holds it (letter
// case counts, as the file's view). Keyset paging: a page costs the same wherever it starts.
QList<QVariantList> ordersPage(Server& server, qint64 after, int limit,
                               const QString& waiterPart = {});

// The dish list (code, name, group, price, minutes): the dishes with a time above 0, or with
// namePart those whose name holds it in any letter case; sorted by column 0 name, 1 group,
// 2 price, 3 minutes, names and groups in the Kazakh alphabet's order. The rows stay as the
// server sent them, each cell made a value when it is read: a grid reads the rows it shows.
ServerResult dishList(Server& server, const QString& namePart, int sortColumn, bool descending);

// What became of an order sent to the server.
enum class OrderOutcome {
    Recorded,         // written now
    AlreadyRecorded,  // its till key was written before: an earlier try whose answer was lost
    DishChanged,      // the dish is gone or its name or price is not what the till showed
};

// Records one order line for the dish as the till showed it (its code, name and price), in one
// statement that checks the dish as it is now and writes the line at the menu's price. tillKey
// is the UUID the till made for this order (QUuid::toString(QUuid::WithoutBraces)); sending
// the same order again writes nothing. Autocommitted: Recorded means the server's COMMIT
// returned.
OrderOutcome recordOrder(Server& server, const QString& tillKey, qint64 code,
                         const QString& shownName, qint64 shownPrice, const QString& waiter,
                         qint64 quantity, qint64 sum, const QDate& day);

// The sales summary of the days from first to last, both included, as the file's
// readSummary() gives it: days and months in date order, the others by sum, largest first.
QList<SummaryRow> summary(Server& server, Grouping grouping, const QDate& first, const QDate& last);

// The statements' texts, with $1 … where the functions above put their values: for measuring
// them against psql running the same statements.
QString ordersPageStatement();
QString dishListStatement(bool search, int sortColumn, bool descending);
QString recordOrderStatement();
QString summaryStatement(Grouping grouping);

}  // namespace onserver
}  // namespace store
