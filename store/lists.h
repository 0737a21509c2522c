#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include "store/query.h"

// The lists the windows show, asked for as values: the dish list with its search and order, and
// the orders view with its search. Their statements are built with every other one
// (store/statements.h); the windows never see those.
namespace store {

// A search of the dish list, as read from the search box (rules/search.h).
struct DishSearch {
    enum class Field { Timed, Name, Price, Time };
    Field field = Field::Timed;  // Timed: no search, the dishes with a preparation time
    QString text;                // Name: what the name holds, in any case
    QString op;                  // Price, Time: <, >, =, <=, >= or <>
    QVariant number;             // Price, Time: a whole number, or one with a fraction
    // Price, Time: why the text typed is no comparison. The list then stays closed, and says
    // this, until its search is replaced.
    QString refusal;
};

// The dish list: what it searches for, and its order by a column of the grid (the name, the
// group, the price, the time; past them, an error when the list is read).
struct DishList {
    DishSearch search;
    int sortColumn = 0;
    bool descending = false;
};
QList<Line> dishListLines(const DishList& list);

// The orders view: every order line, or those of the waiters or the dishes whose name contains
// a text; read in pages along ordersListKeyset.
enum class OrdersSearch { None, Waiter, Dish };
QList<Line> ordersListLines(OrdersSearch search = OrdersSearch::None, const QString& text = {});
const Keyset& ordersListKeyset();

}  // namespace store
