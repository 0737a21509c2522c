#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "store/menuimport.h"

// The menu import's decisions, without a window: which column of the owner's sheet is which
// field, and what each row would do to the menu (the dry run shown before anything is written).
namespace rules::menuimport {

enum class Field { Ignored, Code, Name, Group, Price, Minutes, Description, Picture };
inline constexpr int kFieldCount = 8;

// The field's name as the import window shows it.
QString fieldTitle(Field field);

// The field a column heading names, in Kazakh, Russian or English, the grid's own titles
// included; case, spaces and a trailing colon do not count.
Field fieldForHeading(const QString& heading);
// Every column's field; a field named by two columns goes to the first.
QList<Field> matchColumns(const QStringList& headings);

enum class Kind { New, Changed, Unchanged, Refused };

struct Change {
    Field field;
    QString before;
    QString after;
};

struct Row {
    int line = 0;  // in the file
    QStringList cells;
    Kind kind = Kind::Refused;
    QString reason;         // why it is refused
    QList<Change> changes;  // of a changed dish
    store::MenuDish dish;   // what is written
    QString picturePath;    // the picture to read and store, or empty
};

// Whether a picture file can be read as the dish editor reads a chosen one: the text of the
// refusal, or empty. Only the file's kind and its picture header are looked at.
using PictureCheck = std::function<QString(const QString& path)>;

// The dry run, made a few rows at a time so that the window shows the first rows at once.
// Codes and names twice in the file, and the codes rows without one get, are settled first
// over the whole sheet; each row's fields and picture are checked as the run reaches it.
class Planner {
public:
    Planner(const QStringList& headings, const QList<QStringList>& rows, const QList<int>& lines,
            const QList<Field>& columns, const QString& sheetFolder,
            const QList<store::MenuDish>& menu, PictureCheck checkPicture);

    // Plans up to count more rows; false once every row is planned.
    bool step(int count);
    bool finished() const { return next_ >= rows_.size(); }
    int planned() const { return static_cast<int>(next_); }
    const QList<Row>& rows() const { return rows_; }
    int count(Kind kind) const { return counts_[static_cast<int>(kind)]; }
    // The headings of the columns no field takes.
    QStringList ignoredHeadings() const;

private:
    void plan(Row& row);
    QString cell(const Row& row, Field field) const;
    bool hasColumn(Field field) const { return column_[static_cast<int>(field)] >= 0; }

    QStringList headings_;
    QList<Field> columns_;
    int column_[kFieldCount];
    QString sheetFolder_;
    QList<store::MenuDish> menu_;
    QHash<qint64, qsizetype> byCode_;
    QHash<QString, qsizetype> byName_;  // folded name
    PictureCheck checkPicture_;
    QList<Row> rows_;
    QList<QString> twice_;  // per row: why it is refused for a code or name seen twice
    qsizetype next_ = 0;
    qint64 nextCode_ = 1;
    int counts_[4] = {0, 0, 0, 0};
};

// A dish's name compared with regard to nothing but its letters: case folded (Kazakh and
// Russian letters too), spaces around dropped.
QString foldedName(const QString& name);

// The picture's fingerprint: its path, size and time of change.
QString pictureSource(const QString& path);

}  // namespace rules::menuimport
