/*
 * Turns an XlsxTable into an .xlsx file through libxlsxwriter. writeXlsx builds the workbook in a
 * temporary folder, with the heading on row 0, the titles on row 2 and the records from row 3, and
 * keeps an estimated width for each column as it goes. Once workbook_close has written the file,
 * its bytes are read back and handed to OutputFile, whose commit puts them at the target.
 */
#include "reports/xlsxfile.h"

#include <xlsxwriter.h>

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

#include "reports/cnumbers.h"
#include "reports/outputfile.h"
#include "store/error.h"

namespace reports {

namespace {

// Column widths in Excel's units, about one a character.
double widthOf(const QString& text) {
    // The width follows the character count: a 7-character cell such as "1234.50" gives 7 × 1.15 +
    // 2 = 10.05.
    return static_cast<double>(text.size()) * 1.15 + 2;
}

// Any status other than LXW_NO_ERROR becomes an AppError carrying the library's own text, which
// ends writeXlsx before anything reaches the target.
void check(lxw_error error) {
    if (error != LXW_NO_ERROR) {
        throw AppError(QStringLiteral("Excel файлы жазылмады: %1")
                           .arg(QString::fromUtf8(lxw_strerror(error))));
    }
}

}  // namespace

void writeXlsx(const QString& filePath, const XlsxTable& table) {
    // libxlsxwriter writes a file of a name it is given: it writes one in a folder of its
    // own, and the bytes go to the target as every other file of the program does.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        throw AppError(QStringLiteral("Уақытша қалта жасалмады: %1").arg(scratch.errorString()));
    }
    const QByteArray made = QFile::encodeName(scratch.filePath(QStringLiteral("table.xlsx")));
    const CNumbersOnThisThread cNumbers;  // until the workbook is written
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    const QByteArray tmp = QFile::encodeName(scratch.path());
    // The library's own temporary files also go into the scratch folder. tmp lives in this scope,
    // so its bytes stay valid until the workbook is closed.
    options.tmpdir = const_cast<char*>(tmp.constData());
    lxw_workbook* book = workbook_new_opt(made.constData(), &options);
    if (book == nullptr) {
        throw AppError(QStringLiteral("Excel файлы жасалмады"));
    }
    // Excel allows at most 31 characters in a sheet name, so a longer name is cut.
    const QByteArray sheetName = table.sheet.left(31).toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.constData());
    lxw_format* heading = workbook_add_format(book);
    format_set_bold(heading);
    format_set_font_size(heading, 12);
    lxw_format* title = workbook_add_format(book);
    format_set_bold(title);
    format_set_bottom(title, LXW_BORDER_THIN);
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "dd.mm.yyyy");
    lxw_format* boldDate = workbook_add_format(book);
    format_set_num_format(boldDate, "dd.mm.yyyy");
    format_set_bold(boldDate);
    lxw_format* decimals = workbook_add_format(book);
    format_set_num_format(decimals, "0.00");
    lxw_format* boldDecimals = workbook_add_format(book);
    format_set_num_format(boldDecimals, "0.00");
    format_set_bold(boldDecimals);

    // There is one width per title. The loop below replaces each entry with its title's width, and
    // after that a width only grows with the cells.
    std::vector<double> widths(static_cast<std::size_t>(table.titles.size()), 8);
    const QByteArray headingText = table.heading.toUtf8();
    worksheet_write_string(sheet, 0, 0, headingText.constData(), heading);
    for (qsizetype c = 0; c < table.titles.size(); ++c) {
        const QByteArray text = table.titles[c].toUtf8();
        worksheet_write_string(sheet, 2, static_cast<lxw_col_t>(c), text.constData(), title);
        widths[static_cast<std::size_t>(c)] = widthOf(table.titles[c]);
    }
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        const auto row = static_cast<lxw_row_t>(r + 3);
        // A negative boldRowsFrom, which is the default -1, makes no row bold.
        const bool isBold = table.boldRowsFrom >= 0 && r >= table.boldRowsFrom;
        const QVariantList& cells = table.rows[r];
        // Cells past the last title are dropped, so a record never adds columns that have no
        // title.
        for (qsizetype c = 0; c < cells.size() && c < table.titles.size(); ++c) {
            const auto col = static_cast<lxw_col_t>(c);
            const QVariant& cell = cells[c];
            double& width = widths[static_cast<std::size_t>(c)];
            switch (cell.typeId()) {
                case QMetaType::LongLong:
                case QMetaType::Int:
                case QMetaType::Double: {
                    // Two-decimal columns get the 0.00 format. Other numbers take no format, or
                    // bold alone on bold rows.
                    const bool two = table.twoDecimals.contains(static_cast<int>(c));
                    lxw_format* format =
                        two ? (isBold ? boldDecimals : decimals) : (isBold ? bold : nullptr);
                    check(worksheet_write_number(sheet, row, col, cell.toDouble(), format));
                    // The width is estimated from roughly the text Excel shows: two decimals, or
                    // up to 15 significant digits.
                    const QString shown = two ? QString::number(cell.toDouble(), 'f', 2)
                                              : QString::number(cell.toDouble(), 'g', 15);
                    width = std::max(width, widthOf(shown));
                    break;
                }
                case QMetaType::QDate: {
                    const QDate day = cell.toDate();
                    lxw_datetime when{day.year(), day.month(), day.day(), 0, 0, 0};
                    check(
                        worksheet_write_datetime(sheet, row, col, &when, isBold ? boldDate : date));
                    // A date always shows as dd.mm.yyyy, which is ten characters, so its column is
                    // at least 10 × 1.15 + 2 = 13.5 wide.
                    width = std::max(width, widthOf(QStringLiteral("00.00.0000")));
                    break;
                }
                default: {
                    // A null QVariant leaves the cell empty. Any other type is written as its
                    // toString text.
                    if (cell.isNull()) {
                        break;
                    }
                    const QString text = cell.toString();
                    const QByteArray bytes = text.toUtf8();
                    check(worksheet_write_string(sheet, row, col, bytes.constData(),
                                                 isBold ? bold : nullptr));
                    width = std::max(width, widthOf(text));
                }
            }
        }
    }
    for (std::size_t c = 0; c < widths.size(); ++c) {
        // Widths are capped at 80, so a 100-character text gives 80 rather than 117.
        worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                             std::min(widths[c], 80.0), nullptr);
    }
    // The file on disk is complete only after workbook_close succeeds, so it is read back only
    // after this point.
    check(workbook_close(book));
    QFile built(QFile::decodeName(made));
    if (!built.open(QIODevice::ReadOnly)) {
        throw AppError(QStringLiteral("Excel файлы оқылмады: %1").arg(built.errorString()));
    }
    OutputFile out(filePath);
    out.write(built.readAll());
    out.commit();
}

}  // namespace reports
