#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

// Voided order lines and the closing of a day: the day's figures, read by the store, and the
// numbered reports ("Z-есеп") kept for good.
namespace store {

// A waiter, dish or group of the day: its name (the waiter's, the dish's or the group's),
// or the code of a dish no longer on the menu.
struct DayRow {
    QString key;
    qint64 deleted = 0;
    qint64 lines = 0;
    qint64 quantity = 0;
    double sum = 0;
    bool operator==(const DayRow&) const = default;
};

// A voided line as it stood, why and when it was voided.
struct VoidedRow {
    QString dish;
    qint64 code = 0;
    qint64 quantity = 0;
    double sum = 0;
    QString waiter;
    QString reason;
    QDateTime at;
    bool operator==(const VoidedRow&) const = default;
};

// One day's order lines counted: the totals, by waiter, by group and by dish (each largest
// sum first, equal sums by name), and the lines voided from that day.
struct DayFigures {
    QDate day;
    qint64 lines = 0;
    qint64 quantity = 0;
    double sum = 0;
    QList<DayRow> waiters;
    QList<DayRow> groups;
    QList<DayRow> dishes;
    QList<VoidedRow> voided;
    qint64 voidedQuantity() const;
    double voidedSum() const;
    bool operator==(const DayFigures&) const = default;

    QByteArray toJson() const;
    static DayFigures fromJson(const QByteArray& json);
};

// A stored report: its number, when the day was closed, and the figures it was closed with.
struct DayReport {
    qint64 number = 0;
    QDateTime closedAt;
    DayFigures figures;
    qint64 earlier = 0;  // the day's report before this one, if the day was closed before
};

DayFigures readDayFigures(const QString& dataFolder, const QDate& day);
// The number the next closing gets.
qint64 nextReportNumber(const QString& dataFolder);
// The newest report of the day, if the day was closed.
std::optional<DayReport> lastReportOf(const QString& dataFolder, const QDate& day);
std::optional<DayReport> reportNumbered(const QString& dataFolder, qint64 number);
// Stores the day's report as number, closed at that time, in one transaction that checks
// that the number is still the next one and that the day's lines are still what the figures
// say (another copy of the program may have closed a day or taken an order meanwhile).
DayReport closeDay(const QString& dataFolder, const DayFigures& shown, qint64 number,
                   const QDateTime& closedAt, qint64 earlier);

// An order line as the orders view shows it: its row in orders, the waiter, the dish's name,
// quantity, price, sum and day.
struct ShownOrder {
    qint64 rowid = 0;
    QVariant waiter;
    QVariant dish;
    QVariant quantity;
    QVariant price;
    QVariant sum;
    QDate day;
};
// Moves the line from orders into the voided lines with the reason and the time, in one
// transaction, while it still holds what was shown; else says that it changed.
void voidOrder(const QString& dataFolder, const ShownOrder& line, const QString& reason,
               const QDateTime& at);

}  // namespace store
