// Takes a consistent copy of a running program's base with SQLite's backup API: the copy
// holds every order and dish committed when it was taken, whatever the program writes
// meanwhile. A plain file copy taken while orders are saved can be torn, and the base file
// without its -wal file misses what was written last. The copy is checked before it takes its
// name; a damaged base is said so, and the run fails.
//
// Restores a checked copy the same way, page by page through SQLite into the base: the base's
// own -wal file stays consistent with it. Refused while the program runs; the replaced base is
// kept as orvelin.db.before-restore. The work is the store's (store/backup.h), which the
// program's own windows use too.
//
//   backup PROGRAM_FOLDER/base/orvelin.db COPY.db
//   backup --restore COPY.db PROGRAM_FOLDER/base/orvelin.db
//
// Moves a base to a PostgreSQL server and back (store/servercopy.h): into an empty server
// database, its schema made there, in one transaction with every table counted; and from a
// server into a new base file. CONNINFO is a libpq connection string or URI, its password in
// ~/.pgpass.
//   backup --to-server BASE.db CONNINFO
//   backup --from-server CONNINFO NEW.db
#include <sys/stat.h>

#include <QFile>
#include <QLocale>
#include <cstdio>
#include <cstring>

#include "store/backup.h"
#include "store/error.h"
#include "store/servercopy.h"

namespace {

void say(std::FILE* to, const QString& text) {
    std::fputs((text + u'\n').toUtf8().constData(), to);
}

QString contents(const store::CopySummary& summary) {
    const QLocale locale(QLocale::Kazakh, QLocale::Kazakhstan);
    return QStringLiteral("%1 тағам, %2 тапсырыс жолы, соңғы тапсырыс күні %3")
        .arg(summary.dishes)
        .arg(summary.orderLines)
        .arg(summary.lastOrderDay.isValid() ? summary.lastOrderDay.toString(Qt::ISODate)
                                            : QStringLiteral("жоқ"));
}

int takeCopy(const QString& base, const QString& copy) {
    // Whatever stands under the copy's name, a link that leads nowhere included, stays.
    struct stat there {};
    if (::lstat(QFile::encodeName(copy).constData(), &there) == 0) {
        say(stderr, QStringLiteral("backup: %1 бар (файл не сілтеме); көшірмеге жаңа атау беріңіз")
                        .arg(copy));
        return 2;
    }
    const store::CopySummary summary = store::copyBase(base, copy);
    say(stdout, QStringLiteral("%1 базасы %2 файлына көшірілді және тексерілді: %3")
                    .arg(base, copy, contents(summary)));
    return 0;
}

int restore(const QString& copy, const QString& base) {
    const store::CopySummary summary = store::restoreBase(copy, base);
    say(stdout, QStringLiteral("%1 көшірмесі %2 базасына қалпына келтірілді: %3. Бұрынғы база "
                               "%4 файлында сақталды")
                    .arg(copy, base, contents(summary), store::beforeRestorePath(base)));
    return 0;
}

int toServer(const QString& base, const QString& conninfo) {
    const store::CopySummary summary = store::copyToServer(base, conninfo);
    say(stdout, QStringLiteral("%1 базасы серверге көшірілді, жолдары серверде саналды: %2")
                    .arg(base, contents(summary)));
    return 0;
}

int fromServer(const QString& conninfo, const QString& target) {
    const store::CopySummary summary = store::copyFromServer(conninfo, target);
    say(stdout, QStringLiteral("Сервердегі база %1 файлына көшірілді және тексерілді: %2")
                    .arg(target, contents(summary)));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 4 && std::strcmp(argv[1], "--restore") == 0) {
            return restore(QFile::decodeName(argv[2]), QFile::decodeName(argv[3]));
        }
        if (argc == 4 && std::strcmp(argv[1], "--to-server") == 0) {
            return toServer(QFile::decodeName(argv[2]), QString::fromLocal8Bit(argv[3]));
        }
        if (argc == 4 && std::strcmp(argv[1], "--from-server") == 0) {
            return fromServer(QString::fromLocal8Bit(argv[2]), QFile::decodeName(argv[3]));
        }
        if (argc == 3) {
            return takeCopy(QFile::decodeName(argv[1]), QFile::decodeName(argv[2]));
        }
    } catch (const AppError& error) {
        say(stderr, QStringLiteral("backup: ") + error.message());
        return 1;
    }
    say(stderr, QStringLiteral("Қолданылуы:\n"
                               "  backup БАЗА.db КӨШІРМЕ.db            базаның сақтық көшірмесін "
                               "жасайды (бағдарлама жұмыс істеп тұрса да)\n"
                               "  backup --restore КӨШІРМЕ.db БАЗА.db  көшірмені базаға қалпына "
                               "келтіреді (бағдарлама жабық болғанда)\n"
                               "  backup --to-server БАЗА.db ҚОСЫЛУ_ЖОЛЫ  базаны PostgreSQL "
                               "серверіндегі бос базаға көшіреді\n"
                               "  backup --from-server ҚОСЫЛУ_ЖОЛЫ ЖАҢА.db  сервердегі базаны "
                               "жаңа файлға көшіреді"));
    return 2;
}
