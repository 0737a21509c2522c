#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace forms {

// Asks for the name to save under, through the desktop's file dialog, until the files that name
// gives (files: one path or more, from the name as chosen) may all be written: none of them is
// there yet, or the user agrees to replace each, asked in turn; a No chooses again. Empty when
// the dialog is cancelled.
QStringList chooseSaveName(QWidget* parent, const QString& title, const QString& filter,
                           const std::function<QStringList(const QString& chosen)>& files);

// The chosen name with the suffix (".csv") after it, unless it already ends so, in any case.
QString withSuffix(const QString& chosen, const QString& suffix);

}  // namespace forms
