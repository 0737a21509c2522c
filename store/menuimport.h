#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace store {

class Database;
class Transaction;

// A dish as the menu import and export see it: every field but the picture, whether it has
// one, and the file an imported picture came from.
struct MenuDish {
    qint64 code = 0;
    QString name;
    QString group;
    QVariant price;    // null when none
    QVariant minutes;  // null when none
    QString description;
    bool hasPicture = false;
    QString pictureSource;  // empty unless the picture came from an import
};

// Every dish of the menu, in code order.
QList<MenuDish> menuForImport(const QString& dataFolder);

// Walks the whole menu in the Kazakh alphabet's order of names, each dish with its picture
// (a bitmap, or empty), read one dish at a time.
void walkMenuForExport(const QString& dataFolder,
                       const std::function<void(const MenuDish&, const QByteArray&)>& visit);

// Writes imported dishes in one transaction: nothing is in the base until commit(), and a
// writer dropped before it (a failure, a cancel) leaves the base as it was. Every dish is
// written with DS 4, as the dish editor writes it.
class MenuImportWriter {
public:
    explicit MenuImportWriter(const QString& dataFolder);
    ~MenuImportWriter();
    MenuImportWriter(const MenuImportWriter&) = delete;
    MenuImportWriter& operator=(const MenuImportWriter&) = delete;

    // A new dish, or the change of the dish with that code. A picture given (bitmap bytes)
    // replaces the dish's, and its source is kept beside it; an empty one keeps it.
    void write(const MenuDish& dish, bool isNew, const QByteArray& picture);
    void commit();

private:
    std::shared_ptr<Database> db_;
    std::unique_ptr<Transaction> transaction_;
};

}  // namespace store
