/*
 * Opens the desktop's save dialog again and again until every path that the chosen name yields may
 * be written, and adds a suffix to a chosen name that lacks it.
 */
#include "forms/savename.h"

#include "ui/desktop.h"
#include "ui/messages.h"

namespace forms {

QStringList chooseSaveName(QWidget* parent, const QString& title, const QString& filter,
                           const std::function<QStringList(const QString& chosen)>& files) {
    for (;;) {
        const QString chosen = ui::desktop().saveFileName(parent, title, filter);
        if (chosen.isEmpty()) {
            return {};
        }
        const QStringList paths = files(chosen);
        bool mayWrite = true;
        // Asking stops at the first refusal, so later paths are not offered; the outer loop then
        // opens the dialog again.
        for (auto path = paths.begin(); mayWrite && path != paths.end(); ++path) {
            mayWrite = ui::mayReplace(*path, title);
        }
        if (mayWrite) {
            return paths;
        }
    }
}

QString withSuffix(const QString& chosen, const QString& suffix) {
    return chosen.endsWith(suffix, Qt::CaseInsensitive) ? chosen : chosen + suffix;
}

}  // namespace forms
