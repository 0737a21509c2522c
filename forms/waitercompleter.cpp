/*
 * Completes waiter names by matching the folded key of the typed text against a folded key stored
 * with each name, while showing and inserting the name itself.
 */
#include "forms/waitercompleter.h"

#include <QStandardItemModel>

#include "rules/waiter.h"

namespace forms {

namespace {
constexpr int KeyRole = Qt::UserRole + 1;
}  // namespace

WaiterCompleter::WaiterCompleter(QObject* parent)
    : QCompleter(parent), model_(new QStandardItemModel(this)) {
    setModel(model_);
    setCompletionRole(KeyRole);
    setCaseSensitivity(Qt::CaseSensitive);  // the key is folded already
    setFilterMode(Qt::MatchContains);
    setModelSorting(QCompleter::UnsortedModel);
    setMaxVisibleItems(10);
}

void WaiterCompleter::setWaiters(const QStringList& names) {
    names_ = names;
    model_->clear();
    for (const QString& name : names) {
        auto* item = new QStandardItem(name);
        item->setData(rules::waiterKey(name), KeyRole);
        item->setEditable(false);
        model_->appendRow(item);
    }
}

// Folds the typed text the same way as the stored keys, as a single path part, so the completion
// role compares like with like.
QStringList WaiterCompleter::splitPath(const QString& path) const {
    return {rules::waiterKey(path)};
}

QString WaiterCompleter::pathFromIndex(const QModelIndex& index) const {
    return index.data(Qt::DisplayRole).toString();
}

}  // namespace forms
