/*
 * These are the waiter helpers for the order dialog. recentWaiters reads the names, and nearWaiter
 * matches a typed name against them through waiterKey's folding.
 */
#include "rules/waiter.h"

#include <iterator>

#include "store/query.h"
#include "store/statements.h"

namespace rules {

QString waiterKey(const QString& name) {
    // The two arrays are parallel: the letter at index i of from becomes the one at index i of to.
    static const char16_t from[] = u"үұқғәөіңһ";
    static const char16_t to[] = u"уукгаоинх";
    // simplified trims the ends and collapses inner whitespace before lowering, so "  Қ   Ә "
    // becomes "к а".
    QString key = name.simplified().toLower();
    for (QChar& c : key) {
        // std::size counts the closing null, and i + 1 stops before it.
        for (size_t i = 0; i + 1 < std::size(from); ++i) {
            if (c.unicode() == from[i]) {
                c = QChar(to[i]);
                break;
            }
        }
    }
    return key;
}

std::optional<QString> nearWaiter(const QString& typed, const QStringList& known) {
    // An exact match asks nothing, even if another known name folds to the same key.
    if (known.contains(typed)) {
        return std::nullopt;
    }
    const QString key = waiterKey(typed);
    for (const QString& name : known) {
        if (waiterKey(name) == key) {
            return name;
        }
    }
    return std::nullopt;
}

bool dateNeedsConfirmation(const QDate& date, const QDate& today) {
    // Tomorrow passes; a date two days ahead is asked about.
    return date > today.addDays(1);
}

QStringList recentWaiters(store::Query& query) {
    // The query's earlier text is cleared first; the query is closed after reading so it can be
    // used again.
    query.clearLines();
    query.addLine(store::statements::recentWaiters(WaiterLines));
    query.open();
    QStringList names;
    for (query.first(); !query.eof(); query.next()) {
        names.append(query.fieldByName(QStringLiteral("fio")).asString());
    }
    query.close();
    return names;
}

}  // namespace rules
