#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace reports {

// The menu export's columns: the grid's titles with the code, description and picture
// beside them. The menu import takes each of them back.
QStringList menuExportTitles();

// The folder beside a CSV file that holds its pictures: "<name>_pictures".
QString pictureFolderFor(const QString& csvPath);

// Writes the whole menu, in the Kazakh alphabet's order of names, as CSV (UTF-8 with a byte
// order mark) with each dish's picture as "<name>_pictures/<code>.png" beside it, named
// relative in the picture column. progress(dish, dishes) is called as it goes.
void exportMenuCsv(const QString& path, const QString& dataFolder,
                   const std::function<void(int, int)>& progress = {});

// The same table as an .xlsx workbook, each picture shown in its dish's row.
void exportMenuXlsx(const QString& path, const QString& dataFolder,
                    const std::function<void(int, int)>& progress = {});

}  // namespace reports
