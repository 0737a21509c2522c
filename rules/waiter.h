#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace store {
class Query;
}  // namespace store

namespace rules {

// How many of the latest order lines the order dialog reads the known waiters from: enough
// for months of a café's orders, and few enough that the dialog opens at once on a base of
// ten million.
inline constexpr int WaiterLines = 30000;
// The waiters of the latest WaiterLines order lines, read through query, the one who took an
// order last first.
QStringList recentWaiters(store::Query& query);

// A waiter's name as the owner may type it for the same person: lower case, single spaces,
// and the Kazakh letters as the Russian ones a keyboard without them gives (ү ұ → у, қ → к,
// ғ → г, ә → а, ө → о, і → и, ң → н, һ → х).
QString waiterKey(const QString& name);

// The known waiter a typed name is taken to mean, to be asked about: one whose name differs
// from the typed one only as waiterKey folds it. None when the name is typed as known, or
// matches no one. known comes most recent first; the first match is taken.
std::optional<QString> nearWaiter(const QString& typed, const QStringList& known);

// An order dated past tomorrow is asked about first (a slip in the year or month).
bool dateNeedsConfirmation(const QDate& date, const QDate& today);

}  // namespace rules
