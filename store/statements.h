#pragma once

#include <QDate>
#include <QList>

#include "store/lists.h"
#include "store/query.h"
#include "store/summary.h"

// Every statement the program sends, built in one place: the windows', the dish editor's, the
// reports', the tools' and the connection's own (its settings, its check of the schema, its
// transactions). Only the schema (store/schema.sql) is a file of its own. What the user typed
// is always a bound value; the lines keep their places, so a search replaces line 3 and a
// sort line 4.
namespace store::statements {

constexpr int FilterLine = 3;
constexpr int OrderLine = 4;

// The dish list: only what the grid shows plus what the dialogs read of the current dish.
// Names and groups sort in the Kazakh alphabet's order, by the keys kept beside the dishes
// (a key not made yet is computed while the list sorts); numbers sort as numbers.
// dishList(list) is the list with a search and an order (dishListLines).
QList<store::Line> dishList(const store::DishList& list = {});

// The filter line of a search: a name holding the text, in any case; a price or preparation
// time compared with a number; the refused line of a text that is no comparison.
store::Line dishFilter(const store::DishSearch& search);
store::Line nameFilter(const QString& searchText);
store::Line sortOrder(int column, bool descending);

store::Line deleteDish(const QString& name);

// An order line for the dish of that code, written only while the menu still holds it as a dialog
// showed it: that name (its stored bytes) and that price.
store::Line insertOrder(qint64 code, const QVariant& name, const QVariant& price,
                        const QString& waiter, qint64 quantity, qint64 sum, const QDate& date);
// The name (its stored bytes) and price a dish has in the menu now.
store::Line dishNow(qint64 code);
// The waiters' names of the latest order lines (at most that many lines, read from the newest
// along the date index, so the time stays bounded at any size), one row each, the one who
// took an order last first: fio.
store::Line recentWaiters(int lines);

QList<store::Line> orders();  // the first line and the filter line for every order
store::Line ordersSelect();
// The orders list read in pages by the orders' rowid: the order its join scans them in.
const store::Keyset& ordersKeyset();
store::Line ordersByWaiter(const QString& searchText);
store::Line ordersByDish(const QString& searchText);

// One dish as the dish editor reads it, with its picture (Code, Nm, Tys, DS, PS, Vozr, Comm,
// Img; bound: the code); reading the menu at all, which reports a base without one; writing
// the dish as a new row or over the row of the bound code (Code, Nm, Tys, DS, PS, Vozr, Comm,
// then the code it had), each answering the code as stored; and dropping its picture (bound:
// the code). A picture is written with pictureRowInsert().
QString dishRecord();
QString menuProbe();
QString insertDish();
QString updateDish();
QString deletePicture();
// What the main window shows of the current dish only: its description and picture (bound:
// the code).
QString dishDetails();

// The connection's own: its settings right after opening, the write transaction, and what
// the schema holds (every object: type, name, table and its statement; a table's columns,
// bound: its name).
QString foreignKeysOn();
QString journalToWal();
QString fullSync();
QString beginWrite();
QString commit();
QString rollback();
QString schemaObjects();
QString tableColumns();

// The backup tool's: a copy made to stand alone, one file with no log beside it; and the check
// that a copy is a whole base before it is restored.
QString standAloneJournal();
QString quickCheck();
// A read transaction held while a copy is taken, so that every page comes from one moment;
// what a checked copy holds (dishes, order lines, the last order day).
QString beginRead();
QString startRead();
QString endRead();
QString copyCounts();

// Whole rows as the sample-base tools write them, every value bound: a dish (Code, Nm, Tys,
// PS, Vozr, Comm; DS is 4 as in every saved row), its picture (Code, Img), an order (code,
// fio, kvo, sena, summ, dt).
QString dishRowInsert();
QString pictureRowInsert();
QString orderRowInsert();

// The sort keys of the Kazakh alphabet's order (store/collation.cpp): the collation version
// the keys were made with (bound: the collation's name) and how many of the key tables the
// base holds; making every key again; storing the version (name, version); whether keys are
// due, making them (into the base's table, also while the connection's own hides it) and
// clearing the list of due codes; and an empty table of keys of the connection's own, which
// hides the base's.
QString sortKeysVersion();
QString sortKeyTablesPresent();
QStringList remakeAllSortKeys();
QString storeSortKeysVersion();
QString sortKeysDue();
QString makeDueSortKeys();
QString clearDueSortKeys();
QString sortKeysOfThisRunOnly();
// The sales summary of one grouping over the orders dated from ?1 to ?2, both included, or
// over every order line when not ranged: the group's key, the code of a deleted dish (else
// null), the lines, the quantity and the sum. The program sends it for days, months and
// waiters; dishes and groups it sums itself from summaryLines, faster than this group by,
// which stays as the plain SQL that the benchmark gives the sqlite3 shell.
QString summary(store::Grouping grouping, bool ranged);
// The dish code, quantity and sum of each order line dated from ?1 to ?2, or of every line
// when not ranged: the program sums dishes and groups from these itself.
QString summaryLines(bool ranged);
// The highest dish code on the menu.
QString lastDishCode();
// The code, name and group of the dish ?1; of the dishes from code ?1 to ?2, in code order.
QString dishNameAndGroup();
QString dishesNamesAndGroups();
// The first and the last order date.
QString orderDates();
// The order-date index, for a base made before it was part of the schema.
QString orderDateIndex();
// About how many bytes an older base's upgrade writes once: the orders' date index when it is
// missing, the dishes' sort keys when their tables are; and giving back the log's room.
QString upgradeSize();
// How many order lines and dishes an upgrade walks over, about (the last order's rowid).
QString upgradeRows();
// Whether the sort keys hold one far longer than its text's key can be (8 bytes a byte of the
// text and 64 more; only keys past 256 bytes are measured against their text, so the scan reads
// the keys' table alone), or one of 64 from a random place that is not its text's key.
QString sortKeysSuspect();
QString truncateLog();

// A dish keeps its history (the dish editor and the sales summary): the order lines a code
// holds while no dish has it, their count and first and last date, with the name the deleted
// dish had, when the base keeps names (bound: the code); how many order lines a code holds (bound:
// the code); moving the order lines of a changed code (bound: the new code, the old one); dropping
// a deleted dish's kept name once its code is taken again (bound: the code); and the code, name and
// group kept of the deleted dish ?1.
QString ordersLeftAt(bool named);
QString ordersAt();
QString moveOrders();
QString dropDeletedDish();
QString deletedDishNameAndGroup();

// '%', '_' and '\' in a search text stand for themselves.
QString likeContains(const QString& text);

}  // namespace store::statements

// Voiding order lines and closing days (store/dayclose.cpp).
namespace store::statements {

// Moves the order line of rowid ?1 into the voided lines, with the reason ?8 and the time ?9,
// only while it still holds what the orders view showed: waiter ?2, the dish named ?3,
// quantity ?4, price ?5, sum ?6 and day ?7. Then removes that row from orders.
QString voidOrderCopy();
QString voidOrderDelete();
// One day's figures (bound: the day): the totals (lines, quantity, sum); per waiter (waiter,
// lines, quantity, sum); per dish code (code, the dish's name and group, or nulls for a
// dish no longer on the menu; lines, quantity, sum); the voided lines (dish's name, code,
// quantity, sum, waiter, reason, time) in the order they were voided.
QString dayTotals();
QString dayByWaiter();
QString dayByDish();
QString dayVoided();
// The stored reports: the number the next one gets; the newest of a day (bound: the day)
// and one by its number (number, day, closed_at, figures); storing one as the next number
// (number, day, closed_at, figures), which stores nothing unless ?1 is that number.
QString nextReportNumber();
QString lastReportOfDay();
QString reportByNumber();
QString storeReport();

// One dish deleted by its code (its order lines stay; the schema keeps its name for them).
QString deleteDishByCode();

// How many of the schema's added statements a base has had (store/schema.cpp).
QString schemaVersion();
QString setSchemaVersion(qint64 steps);

}  // namespace store::statements
