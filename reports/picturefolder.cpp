/*
 * Writes a saved file's pictures into a new hidden folder beside it and, on commit, moves them
 * into the "<base>_files" folder that the saved file points at. The constructor refuses anything
 * at the target path that is neither a folder nor a link, then creates the temporary folder.
 * newPicture records the highest number handed out, and both commit and discard walk pictures 1 to
 * that number. commit either renames the whole temporary folder onto a missing or link target, or
 * renames each picture into an existing folder. The destructor discards whatever temporary folder
 * is still left.
 */
#include "reports/picturefolder.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "reports/outputfile.h"
#include "store/error.h"

namespace reports {

namespace {

QString reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Never returns, so callers need no code after it.
[[noreturn]] void failed(const QString& path, int error) {
    throw AppError(
        QStringLiteral("«%1» қалтасына суреттер жазылмады: %2").arg(path, reason(error)));
}

}  // namespace

// completeBaseName drops only the last suffix: "week.v2.html" gives "week.v2_files".
QString PictureFolder::folderName(const QString& savedFile) {
    return QFileInfo(savedFile).completeBaseName() + QStringLiteral("_files");
}

PictureFolder::PictureFolder(const QString& savedFile)
    : target_(QFileInfo(savedFile).path() + QLatin1Char('/') + folderName(savedFile)),
      name_(folderName(savedFile)) {
    // lstat does not follow a link. A missing path, a folder or a link passes; anything else
    // throws before anything is created.
    struct stat status {};
    if (::lstat(QFile::encodeName(target_).constData(), &status) == 0 && !S_ISDIR(status.st_mode) &&
        !S_ISLNK(status.st_mode)) {
        throw AppError(
            QStringLiteral("«%1» — қалта емес: суреттер қалтасының орнына ол ауыстырылмайды")
                .arg(target_));
    }
    // The temporary folder sits in the same directory as the target, because rename only moves
    // within one filesystem.
    QByteArray folder = QFile::encodeName(QFileInfo(savedFile).path() + QStringLiteral("/.") +
                                          name_ + QStringLiteral(".XXXXXX"));
    // mkdtemp rewrites the XXXXXX in place, so the buffer must be writable and afterwards holds
    // the real name.
    if (::mkdtemp(folder.data()) == nullptr) {
        throw AppError(OutputFile::reportCreateError(target_, errno));
    }
    temporary_ = QFile::decodeName(folder);
    // A new folder is private; the saved folder is made as any other the user makes.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(folder.constData(), static_cast<mode_t>(0777 & ~mask));
}

PictureFolder::~PictureFolder() {
    discard();
}

// Only names the path; the caller writes the file. Numbers are expected to start at 1, since
// commit counts from 1.
QString PictureFolder::newPicture(int n) {
    pictures_ = std::max(pictures_, n);
    return QStringLiteral("%1/%2.bmp").arg(temporary_).arg(n);
}

QString PictureFolder::src(int n) const {
    return QStringLiteral("%1/%2.bmp").arg(name_).arg(n);
}

void PictureFolder::commit() {
    const QByteArray target = QFile::encodeName(target_);
    struct stat status {};
    // Checked again here, because the target may have changed since the constructor ran.
    const bool exists = ::lstat(target.constData(), &status) == 0;
    if (exists && S_ISLNK(status.st_mode) && ::unlink(target.constData()) != 0) {
        failed(target_, errno);
    }
    if (!exists || S_ISLNK(status.st_mode)) {
        // No folder there (or only a link): the new folder becomes it, whole.
        if (::rename(QFile::encodeName(temporary_).constData(), target.constData()) != 0) {
            failed(target_, errno);
        }
        // Cleared so that the destructor does not remove what is now the target.
        temporary_.clear();
        return;
    }
    // A folder of an earlier save: each picture takes its number's place in it.
    for (int n = 1; n <= pictures_; ++n) {
        const QByteArray from = QFile::encodeName(newPicture(n));
        const QByteArray to = QFile::encodeName(QStringLiteral("%1/%2.bmp").arg(target_).arg(n));
        if (::rename(from.constData(), to.constData()) != 0) {
            failed(target_, errno);
        }
    }
    // The pictures have already moved, so their unlinks fail and rmdir removes the now-empty
    // folder.
    discard();
}

void PictureFolder::discard() {
    // Empty once the folder has been committed whole or already discarded.
    if (temporary_.isEmpty()) {
        return;
    }
    for (int n = 1; n <= pictures_; ++n) {
        ::unlink(QFile::encodeName(newPicture(n)).constData());
    }
    ::rmdir(QFile::encodeName(temporary_).constData());
    temporary_.clear();
}

}  // namespace reports
