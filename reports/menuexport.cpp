/*
 * Exports the whole menu from the data folder as a CSV file or an .xlsx workbook, both with the
 * seven columns of menuExportTitles. Each export first counts the dishes with menuSize to give
 * progress a total, then walks them once through store::walkMenuForExport. The CSV path writes
 * each decodable picture as its own PNG beside the table and holds all rows in memory until
 * writeCsv. The XLSX path builds the workbook in a temporary folder, embeds a scaled thumbnail in
 * each dish's row, and copies the finished file to the target through OutputFile. A dish without a
 * readable picture gets an empty picture cell.
 */
#include "reports/menuexport.h"

#include <sys/stat.h>
#include <xlsxwriter.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "reports/cnumbers.h"
#include "reports/csvfile.h"
#include "reports/outputfile.h"
#include "store/error.h"
#include "store/menuimport.h"

namespace reports {

namespace {

// An absent value gives an empty cell rather than 0; any other value is written as a whole number.
QString numberText(const QVariant& value) {
    return value.isNull() ? QString() : QString::number(value.toLongLong());
}

// Encodes the image as PNG in memory; the bytes become a picture file for CSV or are embedded in
// the workbook.
QByteArray pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The pictures' folder: made when missing; one that is a link or no folder is refused, so
// that the pictures never land where a link points.
void preparePictureFolder(const QString& folder) {
    struct stat info {};
    const QByteArray name = QFile::encodeName(folder);
    // lstat does not follow a link, so a link, even one to a folder, fails the S_ISDIR test and is
    // refused.
    if (::lstat(name.constData(), &info) == 0) {
        if (!S_ISDIR(info.st_mode)) {
            throw AppError(QStringLiteral("«%1» суреттер бумасы бола алмайды: бұл бума емес "
                                          "(не сілтеме)")
                               .arg(folder));
        }
        return;
    }
    // Reached whenever lstat fails, taken as the folder being absent; mkdir makes only the last
    // level, so the CSV's own folder must already exist.
    if (!QDir().mkdir(folder)) {
        throw AppError(QStringLiteral("«%1» бумасы жасалмады").arg(folder));
    }
}

// Reads the whole menu one extra time, only to learn the total that progress reports against.
int menuSize(const QString& dataFolder) {
    return static_cast<int>(store::menuForImport(dataFolder).size());
}

// Turns any libxlsxwriter failure into an AppError carrying the library's own message.
void check(lxw_error error) {
    if (error != LXW_NO_ERROR) {
        throw AppError(
            QStringLiteral("XLSX файлы жазылмады: %1").arg(QString::fromUtf8(lxw_strerror(error))));
    }
}

}  // namespace

// Seven titles, in the order both exports write their cells; the XLSX column widths give one width
// per title in the same order.
QStringList menuExportTitles() {
    return {QStringLiteral("Коды"),
            QStringLiteral("Атауы"),
            QStringLiteral("Тобы"),
            QStringLiteral("Бағасы"),
            QStringLiteral("Дайын. уақыты (мин.)"),
            QStringLiteral("Құрамы"),
            QStringLiteral("Суреті")};
}

// Returns only a folder name, not a path; completeBaseName keeps every dot but the last, so
// /data/menu.v2.csv gives menu.v2_pictures. Callers join it to the CSV's folder.
QString pictureFolderFor(const QString& csvPath) {
    const QFileInfo info(csvPath);
    return info.completeBaseName() + QStringLiteral("_pictures");
}

void exportMenuCsv(const QString& path, const QString& dataFolder,
                   const std::function<void(int, int)>& progress) {
    const QString folderName = pictureFolderFor(path);
    const QString folder = QFileInfo(path).dir().filePath(folderName);
    const int dishes = menuSize(dataFolder);
    QList<QStringList> rows;
    // The folder is made at the first decodable picture, so a menu without pictures leaves no
    // empty folder.
    bool folderReady = false;
    store::walkMenuForExport(dataFolder, [&](const store::MenuDish& dish, const QByteArray& bmp) {
        QString picture;
        if (!bmp.isEmpty()) {
            const QImage image = QImage::fromData(bmp);
            // Bytes the image reader cannot decode are treated as no picture.
            if (!image.isNull()) {
                if (!folderReady) {
                    preparePictureFolder(folder);
                    folderReady = true;
                }
                // The cell holds the path relative to the CSV's folder, e.g. menu_pictures/12.png
                // for dish 12, so the table and its folder can be moved together.
                picture = folderName + QLatin1Char('/') + QString::number(dish.code) +
                          QStringLiteral(".png");
                // Each picture goes through OutputFile, so a link already standing at that name is
                // replaced rather than written through.
                OutputFile file(QFileInfo(path).dir().filePath(picture));
                file.write(pngBytes(image));
                file.commit();
            }
        }
        rows.append({QString::number(dish.code), dish.name, dish.group, numberText(dish.price),
                     numberText(dish.minutes), dish.description, picture});
        // rows.size() is the number of dishes handled so far, measured against the total counted
        // up front.
        if (progress) {
            progress(static_cast<int>(rows.size()), dishes);
        }
    });
    // The table is written only after every picture; a failure during the walk leaves no CSV,
    // though pictures already written remain.
    writeCsv(path, menuExportTitles(), rows);
}

void exportMenuXlsx(const QString& path, const QString& dataFolder,
                    const std::function<void(int, int)>& progress) {
    // The library writes its file itself, so it writes into a folder of the program's own;
    // the bytes then go to the target as every file the program writes.
    QTemporaryDir work;
    if (!work.isValid()) {
        throw AppError(QStringLiteral("Уақытша бума жасалмады: %1").arg(work.errorString()));
    }
    // The scratch workbook's name inside the temporary folder, in the system's file name encoding;
    // the folder and its contents are removed when work goes out of scope.
    const QByteArray scratch = QFile::encodeName(work.filePath(QStringLiteral("menu.xlsx")));
    const CNumbersOnThisThread cNumbers;  // until the workbook is written
    const QByteArray temporaryFolder = QFile::encodeName(work.path());
    lxw_workbook_options options{};
    // The library's own working files also go into this folder instead of the system's default
    // one.
    options.tmpdir = const_cast<char*>(temporaryFolder.constData());
    lxw_workbook* book = workbook_new_opt(scratch.constData(), &options);
    if (!book) {
        throw AppError(QStringLiteral("XLSX файлы жасалмады"));
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Мәзір");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    format_set_text_wrap(bold);
    format_set_align(bold, LXW_ALIGN_VERTICAL_TOP);
    lxw_format* wrap = workbook_add_format(book);
    format_set_text_wrap(wrap);
    format_set_align(wrap, LXW_ALIGN_VERTICAL_TOP);
    const QStringList titles = menuExportTitles();
    // A title row of 45 points leaves room for the wrapped bold titles.
    worksheet_set_row(sheet, 0, 45, nullptr);
    // Widths in character units, one per title; the loop reads widths[c] for each title, so the
    // two lists must stay the same length.
    const double widths[] = {8, 28, 18, 10, 14, 40, 24};
    for (int c = 0; c < titles.size(); ++c) {
        worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), widths[c],
                             nullptr);
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), titles[c].toUtf8().constData(),
                               bold);
    }
    const int dishes = menuSize(dataFolder);
    // The current dish's sheet row; it is raised before each write, so the first dish lands in row
    // 1 under the titles and row ends equal to the number of dishes.
    lxw_row_t row = 0;
    constexpr int kThumbWidth = 160;
    constexpr int kThumbHeight = 120;
    try {
        store::walkMenuForExport(dataFolder, [&](const store::MenuDish& dish,
                                                 const QByteArray& bmp) {
            ++row;
            worksheet_write_number(sheet, row, 0, static_cast<double>(dish.code), wrap);
            // Empty texts and absent numbers leave the cell blank rather than holding an empty
            // string or 0.
            const auto text = [&](lxw_col_t column, const QString& value) {
                if (!value.isEmpty()) {
                    worksheet_write_string(sheet, row, column, value.toUtf8().constData(), wrap);
                }
            };
            const auto number = [&](lxw_col_t column, const QVariant& value) {
                if (!value.isNull()) {
                    worksheet_write_number(sheet, row, column, value.toDouble(), wrap);
                }
            };
            text(1, dish.name);
            text(2, dish.group);
            number(3, dish.price);
            number(4, dish.minutes);
            text(5, dish.description);
            const QImage image = bmp.isEmpty() ? QImage() : QImage::fromData(bmp);
            if (!image.isNull()) {
                // Fits the picture within 160 by 120 pixels, keeping its proportions; for example,
                // 800 by 400 becomes 160 by 80.
                const QImage thumb = image.scaled(kThumbWidth, kThumbHeight, Qt::KeepAspectRatio,
                                                  Qt::SmoothTransformation);
                const QByteArray png = pngBytes(thumb);  // the library copies it
                // The row is 4 pixels taller than the largest thumbnail, matching the 2-pixel
                // offsets on each side.
                worksheet_set_row_pixels(sheet, row, kThumbHeight + 4, wrap);
                lxw_image_options place{};
                place.x_offset = 2;
                place.y_offset = 2;
                place.x_scale = 1;
                place.y_scale = 1;
                // The picture moves and resizes with its cell when rows or columns change.
                place.object_position = LXW_OBJECT_MOVE_AND_SIZE;
                check(worksheet_insert_image_buffer_opt(
                    sheet, row, 6, reinterpret_cast<const unsigned char*>(png.constData()),
                    static_cast<size_t>(png.size()), &place));
            }
            if (progress) {
                progress(static_cast<int>(row), dishes);
            }
        });
    } catch (...) {
        // On any failure the workbook is closed to release it before the exception goes on; the
        // partly written scratch file goes with the temporary folder.
        workbook_close(book);
        throw;
    }
    // Keeps the title row in view while scrolling.
    worksheet_freeze_panes(sheet, 1, 0);
    // Printed (or turned into PDF) across, one page wide, the titles on every page.
    worksheet_set_landscape(sheet);
    worksheet_set_paper(sheet, 9);  // A4
    worksheet_fit_to_pages(sheet, 1, 0);
    worksheet_repeat_rows(sheet, 0, 0);
    // Closing is what writes the workbook to the scratch file, so its error is the write's error.
    check(workbook_close(book));
    QFile written(QFile::decodeName(scratch));
    if (!written.open(QIODevice::ReadOnly)) {
        throw AppError(QStringLiteral("XLSX файлы жазылмады: %1").arg(written.errorString()));
    }
    OutputFile file(path);
    // Copied in 1 MiB pieces so the workbook is never held in memory whole; commit then puts it in
    // the target's place.
    while (!written.atEnd()) {
        file.write(written.read(1 << 20));
    }
    file.commit();
}

}  // namespace reports
