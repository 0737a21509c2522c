#pragma once

#include <QByteArray>
#include <QDate>
#include <QMap>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

namespace store {

class Database;

// Edits one dish of the menu for the dish editor window: find a dish by its code, start
// inserting a new one or editing the one found, set its fields, then post or cancel. Fields: Code,
// Nm, Tys, DS, PS, Vozr, Comm and Img (the picture, as Windows bitmap bytes). Another running copy
// of the program may change the same dish meanwhile: an edit is written only over the row as it was
// read, checked in the writing transaction. A dish keeps its history: a changed code takes the
// dish's order lines along, in the same transaction.
class DishEditor {
public:
    enum class State { Inactive, Browse, Insert, Edit };

    // The order lines a deleted dish left under a code, with their first and last day and the
    // dish's name when it is kept (null otherwise).
    struct LeftOrders {
        qint64 lines = 0;
        QDate first;
        QDate last;
        QVariant name;
    };

    void setDataFolder(const QString& dataFolder) { dataFolder_ = dataFolder; }
    void open();
    void close();

    // Moves to the dish with this code; false when there is none.
    bool locate(qint64 code);
    QVariant fieldByName(const QString& name) const;

    void insert();
    void edit();
    void setField(const QString& name, const QVariant& value);
    // The lines the pending row would take over if posted with this code: those a deleted
    // dish left under it, when the code is not the edited dish's own. None when a dish has it.
    LeftOrders ordersTakenOver(qint64 code) const;
    // Writes the pending row. Taking over the lines of a deleted dish must be agreed: their
    // count, as ordersTakenOver gave it; other lines under the code (another copy of the
    // program deleted a dish meanwhile) leave everything unwritten.
    void post(qint64 agreedLines = 0);
    void cancel();

    static const QStringList& fieldNames();

private:
    QMap<QString, QVariant> readRow(qint64 code) const;
    void takeOverOrders(qint64 code, qint64 agreedLines);
    void requireOpen() const;

    QString dataFolder_;
    std::shared_ptr<Database> db_;
    State state_ = State::Inactive;
    std::optional<qint64> current_;
    QMap<QString, QVariant> row_;
    QMap<QString, QVariant> asRead_;  // the row as it was when the edit began
};

}  // namespace store
