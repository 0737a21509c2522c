/*
 * Matches the columns of an imported sheet to dish fields, and plans row by row what the import
 * would do to the menu. Headings are normalised and looked up in a fixed word table, and
 * matchColumns keeps the first column for each field. Planner indexes the menu by code and folded
 * name, finds codes and names repeated in the sheet, and finds the first free code up front. step
 * then plans the rows in order, and each row ends as New, Changed, Unchanged or Refused, with a
 * reason, a list of changes and the dish to write.
 */
#include "rules/menuimport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include "rules/number.h"

namespace rules::menuimport {

namespace {

QString normalHeading(const QString& heading) {
    // Normalising makes "  Бағасы : " and "бағасы" the same key: simplified and folded it is
    // "бағасы :", the colon is chopped and the trailing space is trimmed.
    QString text = heading.simplified().toCaseFolded();
    while (text.endsWith(u':') || text.endsWith(u'*')) {
        text.chop(1);
    }
    return text.trimmed();
}

const QHash<QString, Field>& headingWords() {
    // Built once, on first use; every word goes through normalHeading, so the keys and the
    // headings looked up are compared in the same form.
    static const QHash<QString, Field> words = [] {
        const std::pair<Field, const char*> table[] = {
            {Field::Code, "код"},
            {Field::Code, "коды"},
            {Field::Code, "тағам коды"},
            {Field::Code, "code"},
            {Field::Code, "id"},
            {Field::Code, "артикул"},
            {Field::Code, "код блюда"},
            {Field::Name, "атауы"},
            {Field::Name, "атау"},
            {Field::Name, "тағамның атауы"},
            {Field::Name, "тағам"},
            {Field::Name, "name"},
            {Field::Name, "dish"},
            {Field::Name, "название"},
            {Field::Name, "наименование"},
            {Field::Name, "блюдо"},
            {Field::Group, "тобы"},
            {Field::Group, "топ"},
            {Field::Group, "санаты"},
            {Field::Group, "санат"},
            {Field::Group, "group"},
            {Field::Group, "category"},
            {Field::Group, "группа"},
            {Field::Group, "категория"},
            {Field::Price, "бағасы"},
            {Field::Price, "баға"},
            {Field::Price, "сатылым бағасы"},
            {Field::Price, "price"},
            {Field::Price, "цена"},
            {Field::Price, "стоимость"},
            {Field::Minutes, "дайын. уақыты (мин.)"},
            {Field::Minutes, "дайындалу уақыты"},
            {Field::Minutes, "дайындалу уақыты (мин.)"},
            {Field::Minutes, "уақыты"},
            {Field::Minutes, "уақыт"},
            {Field::Minutes, "time"},
            {Field::Minutes, "minutes"},
            {Field::Minutes, "preparation time"},
            {Field::Minutes, "время"},
            {Field::Minutes, "время приготовления"},
            {Field::Minutes, "минут"},
            {Field::Description, "құрамы"},
            {Field::Description, "сипаттамасы"},
            {Field::Description, "сипаттама"},
            {Field::Description, "description"},
            {Field::Description, "описание"},
            {Field::Description, "состав"},
            {Field::Picture, "суреті"},
            {Field::Picture, "сурет"},
            {Field::Picture, "picture"},
            {Field::Picture, "image"},
            {Field::Picture, "photo"},
            {Field::Picture, "фото"},
            {Field::Picture, "изображение"},
            {Field::Picture, "картинка"},
        };
        QHash<QString, Field> map;
        for (const auto& [field, word] : table) {
            map.insert(normalHeading(QString::fromUtf8(word)), field);
        }
        return map;
    }();
    return words;
}

QString numberText(const QVariant& value) {
    // A missing value compares as empty text, so none and 0 stay distinct, and a price removed
    // shows as a change from "1500" to "".
    return value.isNull() ? QString() : QString::number(value.toLongLong());
}

}  // namespace

QString fieldTitle(Field field) {
    switch (field) {
        case Field::Code:
            return QStringLiteral("Коды");
        case Field::Name:
            return QStringLiteral("Атауы");
        case Field::Group:
            return QStringLiteral("Тобы");
        case Field::Price:
            return QStringLiteral("Бағасы");
        case Field::Minutes:
            return QStringLiteral("Дайын. уақыты (мин.)");
        case Field::Description:
            return QStringLiteral("Құрамы");
        case Field::Picture:
            return QStringLiteral("Суреті");
        // Ignored, and any value outside the enum, gets the "not taken" title.
        case Field::Ignored:
            break;
    }
    return QStringLiteral("(алынбайды)");
}

Field fieldForHeading(const QString& heading) {
    return headingWords().value(normalHeading(heading), Field::Ignored);
}

QList<Field> matchColumns(const QStringList& headings) {
    QList<Field> columns;
    // Indexed by field, and Ignored is never marked, so any number of columns may be ignored.
    // Example: the headings Code, Name, ID give Code, Name, Ignored, because "id" also names Code.
    bool taken[kFieldCount] = {};
    for (const QString& heading : headings) {
        Field field = fieldForHeading(heading);
        if (taken[static_cast<int>(field)]) {
            field = Field::Ignored;
        }
        taken[static_cast<int>(field)] = field != Field::Ignored;
        columns.append(field);
    }
    return columns;
}

QString foldedName(const QString& name) {
    return name.simplified().toCaseFolded();
}

QString pictureSource(const QString& path) {
    const QFileInfo info(path);
    return QStringLiteral("%1|%2|%3")
        .arg(info.absoluteFilePath())
        .arg(info.size())
        .arg(info.lastModified().toMSecsSinceEpoch());
}

Planner::Planner(const QStringList& headings, const QList<QStringList>& rows,
                 const QList<int>& lines, const QList<Field>& columns, const QString& sheetFolder,
                 const QList<store::MenuDish>& menu, PictureCheck checkPicture)
    : headings_(headings),
      columns_(columns),
      sheetFolder_(sheetFolder),
      menu_(menu),
      checkPicture_(std::move(checkPicture)) {
    // column_ holds, for each field, the index of the first column that takes it, or -1 when no
    // column does; hasColumn and cell read it.
    std::fill(std::begin(column_), std::end(column_), -1);
    for (qsizetype c = 0; c < columns_.size(); ++c) {
        const int field = static_cast<int>(columns_[c]);
        if (columns_[c] != Field::Ignored && column_[field] < 0) {
            column_[field] = static_cast<int>(c);
        }
    }
    qint64 last = 0;
    for (qsizetype i = 0; i < menu_.size(); ++i) {
        // When two menu dishes share a code or a folded name, the later one is the one found.
        byCode_.insert(menu_[i].code, i);
        byName_.insert(foldedName(menu_[i].name), i);
        // last ends as the highest code in the menu and the sheet, so codes given to rows without
        // one clash with neither. Example: a menu up to 120 and a sheet row coded 150 give new
        // dishes 151, 152 and on.
        last = std::max(last, menu_[i].code);
    }
    rows_.reserve(rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        Row row;
        row.line = r < lines.size() ? lines[r] : static_cast<int>(r + 2);
        row.cells = rows[r];
        rows_.append(std::move(row));
    }
    // Codes and names seen twice refuse every row that holds them: which one is meant is
    // the owner's to say.
    QHash<qint64, QList<qsizetype>> codes;
    QHash<QString, QList<qsizetype>> names;
    for (qsizetype r = 0; r < rows_.size(); ++r) {
        // Codes are keyed by value, so "1 500" and "1500" in two rows are the same code. Every row
        // whose code reads, whether it is refused later or not, raises last.
        if (const auto code = readWholeNumber(cell(rows_[r], Field::Code));
            code && !cell(rows_[r], Field::Code).isEmpty()) {
            codes[*code].append(r);
            last = std::max(last, *code);
        }
        const QString name = foldedName(cell(rows_[r], Field::Name));
        if (!name.isEmpty()) {
            names[name].append(r);
        }
    }
    // Each row's message waits here until plan reaches that row; an empty message means the row
    // was not seen twice.
    twice_.resize(rows_.size());
    const auto lineList = [this](const QList<qsizetype>& at) {
        QStringList list;
        for (const qsizetype r : at) {
            list.append(QString::number(rows_[r].line));
        }
        return list.join(QStringLiteral(", "));
    };
    for (auto it = codes.cbegin(); it != codes.cend(); ++it) {
        if (it.value().size() > 1) {
            for (const qsizetype r : it.value()) {
                twice_[r] = QStringLiteral("%1 коды файлда бірнеше рет бар (%2-жолдар)")
                                .arg(it.key())
                                .arg(lineList(it.value()));
            }
        }
    }
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        if (it.value().size() > 1) {
            for (const qsizetype r : it.value()) {
                // A row repeated by both code and name keeps the code's message.
                if (twice_[r].isEmpty()) {
                    twice_[r] = QStringLiteral("«%1» атауы файлда бірнеше рет бар (%2-жолдар)")
                                    .arg(cell(rows_[r], Field::Name).simplified())
                                    .arg(lineList(it.value()));
                }
            }
        }
    }
    nextCode_ = last + 1;
}

// A field with no column, or a row shorter than that column, reads as empty text.
QString Planner::cell(const Row& row, Field field) const {
    const int c = column_[static_cast<int>(field)];
    return c >= 0 && c < row.cells.size() ? row.cells[c] : QString();
}

QStringList Planner::ignoredHeadings() const {
    QStringList ignored;
    for (qsizetype c = 0; c < headings_.size(); ++c) {
        // Columns past the end of columns_ also count as ignored, and a blank heading is shown by
        // its position from 1, as "(3-баған)".
        if (c >= columns_.size() || columns_[c] == Field::Ignored) {
            ignored.append(headings_[c].isEmpty() ? QStringLiteral("(%1-баған)").arg(c + 1)
                                                  : headings_[c]);
        }
    }
    return ignored;
}

bool Planner::step(int count) {
    // plan reads twice_[next_], so each row must be planned while next_ still points at it; next_
    // goes up only afterwards.
    for (int n = 0; n < count && next_ < rows_.size(); ++n, ++next_) {
        Row& row = rows_[next_];
        plan(row);
        ++counts_[static_cast<int>(row.kind)];
    }
    return !finished();
}

void Planner::plan(Row& row) {
    const auto refuse = [&row](const QString& reason) {
        row.kind = Kind::Refused;
        row.reason = reason;
    };
    row.dish.name = cell(row, Field::Name).simplified();  // shown also when refused
    if (!twice_[next_].isEmpty()) {
        return refuse(twice_[next_]);
    }
    const QString codeText = cell(row, Field::Code);
    std::optional<qint64> code;
    if (!codeText.isEmpty()) {
        code = readWholeNumber(codeText);
        // An empty code is allowed and means a lookup by name; a code of 0, a negative code or
        // text like "12а" is refused.
        if (!code || *code <= 0) {
            return refuse(QStringLiteral("«%1» коды оң бүтін сан емес").arg(codeText));
        }
    }
    const QString name = cell(row, Field::Name).simplified();
    if (name.isEmpty()) {
        return refuse(QStringLiteral("тағамның атауы жоқ"));
    }
    // The dish it changes: by its code, or, without one, the dish of the same name.
    const store::MenuDish* old = nullptr;
    if (code) {
        if (const auto it = byCode_.constFind(*code); it != byCode_.cend()) {
            old = &menu_[*it];
        }
    } else if (const auto it = byName_.constFind(foldedName(name)); it != byName_.cend()) {
        old = &menu_[*it];
    }
    // A code that is new to the menu, paired with a name the menu already has, is refused rather
    // than making a second dish of that name.
    if (code && !old) {
        if (const auto it = byName_.constFind(foldedName(name)); it != byName_.cend()) {
            return refuse(QStringLiteral("мәзірде «%1» атаулы тағам басқа кодпен (%2) бар")
                              .arg(name)
                              .arg(menu_[*it].code));
        }
    }
    // Starting from the old dish keeps the values of the fields the sheet has no column for.
    store::MenuDish dish = old ? *old : store::MenuDish();
    dish.name = name;
    if (hasColumn(Field::Group)) {
        dish.group = cell(row, Field::Group).simplified();
    }
    if (hasColumn(Field::Description)) {
        dish.description = cell(row, Field::Description).trimmed();
    }
    if (hasColumn(Field::Price)) {
        const QString price = cell(row, Field::Price);
        if (price.isEmpty()) {
            // With a price column, an empty cell clears the price; without the column, the old
            // price stays.
            dish.price = QVariant();
        } else if (const auto value = readWholeNumber(price)) {
            dish.price = *value;
        } else {
            return refuse(QStringLiteral("«%1» бағасы бүтін сан емес").arg(price));
        }
    }
    if (hasColumn(Field::Minutes)) {
        const QString minutes = cell(row, Field::Minutes);
        const auto value = readWholeNumber(minutes);
        if (!minutes.isEmpty() && !value) {
            return refuse(QStringLiteral("«%1» дайындалу уақыты бүтін сан емес").arg(minutes));
        }
        // An empty time cell leaves the time null, and the check below refuses a null time.
        dish.minutes = value ? QVariant(*value) : QVariant();
    }
    // What the dish editor requires. A time of 0 or less is taken, as the editor takes it:
    // such a dish is kept but not listed (the dry run says so).
    if (dish.group.isEmpty()) {
        return refuse(QStringLiteral("тобы жоқ"));
    }
    if (dish.minutes.isNull()) {
        return refuse(QStringLiteral("дайындалу уақыты жоқ"));
    }
    if (dish.description.isEmpty()) {
        return refuse(QStringLiteral("құрамы жоқ"));
    }
    const QString picture = cell(row, Field::Picture).trimmed();
    QString source = old ? old->pictureSource : QString();
    if (!picture.isEmpty()) {
        // A relative picture path is resolved against the sheet's folder, after native separators
        // are turned into '/'.
        const QString path =
            QDir(sheetFolder_).absoluteFilePath(QDir::fromNativeSeparators(picture));
        // Without a checkPicture_, every picture is taken unchecked.
        const QString problem = checkPicture_ ? checkPicture_(path) : QString();
        if (!problem.isEmpty()) {
            return refuse(QStringLiteral("суреті: %1").arg(problem));
        }
        source = pictureSource(path);
        // The file is read again only for a new dish, a dish without a picture, or a fingerprint
        // that differs; an unchanged path, size and time leave picturePath empty.
        if (!old || !old->hasPicture || old->pictureSource != source) {
            row.picturePath = path;
        }
    }
    // The fingerprint goes with the dish only when a picture is to be written.
    dish.pictureSource = row.picturePath.isEmpty() ? QString() : source;
    if (!old) {
        // Rows without a code take nextCode_ in planning order, so their codes follow the sheet's
        // row order.
        dish.code = code ? *code : nextCode_++;
        row.kind = Kind::New;
        row.dish = dish;
        return;
    }
    const auto compare = [&row](Field field, const QString& before, const QString& after) {
        if (before != after) {
            row.changes.append({field, before, after});
        }
    };
    compare(Field::Name, old->name, dish.name);
    compare(Field::Group, old->group, dish.group);
    // Numbers are compared as text, so a price of none against 0 counts as a change.
    compare(Field::Price, numberText(old->price), numberText(dish.price));
    compare(Field::Minutes, numberText(old->minutes), numberText(dish.minutes));
    compare(Field::Description, old->description, dish.description);
    // The picture is listed only when one is to be written. Before shows "(бар сурет)" or nothing,
    // and after shows the path as typed.
    if (!row.picturePath.isEmpty()) {
        compare(Field::Picture, old->hasPicture ? QStringLiteral("(бар сурет)") : QString(),
                picture);
    }
    // A matched row whose fields all equal the menu dish's is Unchanged, but it still carries the
    // dish.
    row.kind = row.changes.isEmpty() ? Kind::Unchanged : Kind::Changed;
    row.dish = dish;
}

}  // namespace rules::menuimport
