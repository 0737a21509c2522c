/*
 * Gives each test a program folder of its own inside a temporary directory, with an img folder
 * and, when asked, a base folder holding a new database, and points the program at it until the
 * fixture is destroyed. Rows go into that database through SampleRows, through one recursive SQL
 * batch, or through statements read back with statementRows and scalar. The free functions serve
 * tests that need raw files, bitmap bytes, a fixed menu, or the backup tool run as a separate
 * process.
 */
#include "tests/fixture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include "store/datafolder.h"
#include "tools/samplerows.h"

// dir_ is declared before path_, so the temporary directory exists before path_ is built from it;
// with a name, path_ is a subfolder of it.
TestFolder::TestFolder(bool withBase, const QString& name)
    : path_(name.isEmpty() ? dir_.path() : dir_.path() + QLatin1Char('/') + name) {
    // mkpath also creates path_ itself, which matters when a name puts the program folder inside
    // the temporary one.
    QDir(path_).mkpath(QStringLiteral("img"));
    if (withBase) {
        QDir(path_).mkpath(QStringLiteral("base"));
        // The base folder is made just before, so the database file has a folder to be created in.
        db_ = store::Database::create(store::databasePath(dataFolder()));
    }
    store::setProgramFolder(path_);
}

TestFolder::~TestFolder() {
    // This fixture's handle is released before the program's connections are forgotten, and the
    // program folder is cleared last; dir_ is removed only after this body, so the program never
    // points at a deleted folder.
    db_.reset();
    store::forgetConnections();
    store::setProgramFolder(QString());
}

// Dereferences db_, so this needs a fixture built with withBase; without it db_ is empty.
store::Database& TestFolder::db() {
    return *db_;
}

void TestFolder::addDish(qint64 code, const QString& name, const QString& group,
                         const QVariant& price, const QVariant& minutes, const QString& description,
                         const QByteArray& picture) {
    SampleRows(*db_).add(SampleRows::Dish{code, name, group, price, minutes, description, picture});
}

void TestFolder::addOrder(qint64 code, const QString& waiter, qint64 quantity, double price,
                          const QString& isoDate) {
    // A null waiter becomes an invalid QVariant, not an empty string. The total is price times
    // quantity, e.g. 3 at 2.5 gives 7.5.
    SampleRows(*db_).add(SampleRows::Order{code, waiter.isNull() ? QVariant() : QVariant(waiter),
                                           quantity, price, price * static_cast<double>(quantity),
                                           isoDate});
}

void TestFolder::addManyOrders(int orders) {
    // For order i the code is 1 + i % 2100, so codes run 1 to 2100 and those above 2000 have no
    // dish. i = 507 gives quantity 1 + 507 % 9 = 4, price 7 / 4.0 = 1.75 and sum 7.0. The date is
    // 2016-01-01 plus i % 4000 days.
    db().exec(
        QStringLiteral(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000) "
            "insert into goods (Code, Nm, Tys, DS, PS, Vozr, Comm) select i, 'Тағам ' || i, "
            "'Топ', 4, i * 10, i % 90, null from n; "
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
            "insert into orders (code, fio, kvo, sena, summ, dt) select 1 + i % 2100, "
            "'Даяшы ' || (i % 20), 1 + i % 9, (i % 500) / 4.0, (1 + i % 9) * ((i % 500) / 4.0), "
            "date('2016-01-01', '+' || (i % 4000) || ' days') from n")
            .arg(orders));
}

void makeOlder(store::Database& db) {
    db.exec(QStringLiteral(
        "drop index orders_dt; drop trigger goods_sortkeys_insert; drop trigger "
        "goods_sortkeys_update; drop trigger goods_sortkeys_delete; drop table sortkeys; drop "
        "table sortkeys_due; drop table sortkeys_version; pragma user_version = 0"));
}

// Steps through every row at once. A date column whose text is not an ISO date, such as a null or
// "abc", keeps the value as read; "2026-12-01" becomes that QDate.
QList<QVariantList> TestFolder::statementRows(const QString& sql, const QVariantList& params,
                                              const QSet<int>& dateColumns) {
    QList<QVariantList> rows;
    store::Statement statement(db(), sql);
    statement.bindAll(params);
    while (statement.step()) {
        QVariantList row;
        for (int c = 0; c < statement.columnCount(); ++c) {
            QVariant value = statement.column(c);
            if (dateColumns.contains(c)) {
                const QDate date = QDate::fromString(value.toString(), Qt::ISODate);
                value = date.isValid() ? QVariant(date) : value;
            }
            row.append(value);
        }
        rows.append(row);
    }
    return rows;
}

// Yields the first column of the first row, or an invalid QVariant when the statement gives no
// row.
QVariant TestFolder::scalar(const QString& sql, const QVariantList& params) {
    store::Statement statement(*db_, sql);
    statement.bindAll(params);
    QVariant value;
    if (statement.step()) {
        value = statement.column(0);
        statement.run();
    }
    return value;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    // The parent folder is created first. The result is false when the file cannot be opened or
    // fewer bytes than given are written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray sampleBitmap(int width, int height, Qt::GlobalColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    // The QBuffer writes into bytes, so the BMP encoding ends up in the returned array.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

QList<Dish> sampleMenu(const QByteArray& plate) {
    const auto picture = [&plate](int width, int height, Qt::GlobalColor colour) {
        // With a plate given, dishes 1 and 3 both get it; dishes 2, 4 and 5 never have a picture.
        return plate.isEmpty() ? sampleBitmap(width, height, colour) : plate;
    };
    return {
        {1, QStringLiteral("Бесбармақ"), QStringLiteral("Ұлттық ет тағамдары"), 3500, 180,
         QStringLiteral("Жылқы етінен"), picture(20, 10, Qt::red)},
        {2, QStringLiteral("Қуырдақ"), QStringLiteral("Ет тағамдары"), 2800, 60,
         QStringLiteral("Қой етінен")},
        {3, QStringLiteral("Бауырсақ"), QStringLiteral("Нан өнімдері"), 90, 30,
         QStringLiteral("Майға қуырылған"), picture(8, 8, Qt::blue)},
        {4, QStringLiteral("Таба нан"), QStringLiteral("Нан өнімдері"), 100, 0},
        {5, QStringLiteral("Шай"), QStringLiteral("Сусындар"), 100, 5},
    };
}

void addMenu(TestFolder& folder, const QList<Dish>& dishes) {
    for (const Dish& dish : dishes) {
        folder.addDish(dish.code, dish.name, dish.group, dish.price, dish.minutes, dish.description,
                       dish.picture);
    }
}

ToolRun runBackupTool(const QStringList& arguments) {
    QProcess tool;
    // The tool is looked for in the parent of the test binary's folder.
    tool.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../backup"), arguments);
    tool.waitForFinished(120000);  // a copy to a server and back takes a while under ASan
    // A crash or a kill gives -1 instead of an exit code; standard error comes before standard
    // output in the text.
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
            QString::fromUtf8(tool.readAllStandardError() + tool.readAllStandardOutput())};
}
