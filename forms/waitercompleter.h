#pragma once

#include <QCompleter>
#include <QStringList>

class QStandardItemModel;

namespace forms {

// Completes a waiter's name from the known ones, in the order given (the most recent first),
// matching what is typed anywhere in a name as rules::waiterKey folds it: "айгул" offers
// "Айгүл". The name chosen goes into the box as it is spelt in the orders.
class WaiterCompleter : public QCompleter {
    Q_OBJECT
public:
    explicit WaiterCompleter(QObject* parent);
    void setWaiters(const QStringList& names);
    const QStringList& waiters() const { return names_; }

    QStringList splitPath(const QString& path) const override;
    QString pathFromIndex(const QModelIndex& index) const override;

private:
    QStandardItemModel* model_;
    QStringList names_;
};

}  // namespace forms
