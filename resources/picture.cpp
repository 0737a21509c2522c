#include "resources/picture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageIOHandler>
#include <QImageReader>
#include <QPainter>
#include <QStringList>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "store/error.h"

namespace resources::pictures {

namespace {

// The extensions of every format the toolkit reads, the common camera and web ones first.
QStringList readableExtensions() {
    QStringList extensions = {QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                              QStringLiteral("png"), QStringLiteral("gif")};
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        const QString extension = QString::fromLatin1(format).toLower();
        if (!extensions.contains(extension)) {
            extensions.append(extension);
        }
    }
    return extensions;
}

QString quoted(const QString& path) {
    return QStringLiteral("«%1»").arg(path);
}

QString systemReason(int error) {
    return qt_error_string(error);
}

// What a path that is not a regular file is, in the user's words.
QString kindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return QStringLiteral("бума");
    }
    if (S_ISFIFO(mode)) {
        return QStringLiteral("атаулы арна (FIFO)");
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return QStringLiteral("құрылғы");
    }
    if (S_ISSOCK(mode)) {
        return QStringLiteral("сокет");
    }
    return QStringLiteral("арнайы файл");
}

[[noreturn]] void cannotOpen(const QString& path, int error) {
    throw AppError(QStringLiteral("%1 файлы ашылмады: %2").arg(quoted(path), systemReason(error)));
}

[[noreturn]] void notARegularFile(const QString& path, mode_t mode) {
    throw AppError(QStringLiteral("%1 сурет ретінде ашылмайды: бұл — %2, кәдімгі файл емес")
                       .arg(quoted(path), kindOf(mode)));
}

// Opens a regular file for reading, and nothing else: a named pipe, a device or a folder is
// refused before it is opened, and the opening itself cannot wait (the file could be swapped
// for a pipe in between).
void openRegularFile(const QString& path, QFile& file) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) {
        cannotOpen(path, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        notARegularFile(path, info.st_mode);
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        cannotOpen(path, errno);
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = errno;
        ::close(fd);
        if (S_ISREG(info.st_mode)) {
            cannotOpen(path, error);
        }
        notARegularFile(path, info.st_mode);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw AppError(
            QStringLiteral("%1 файлы ашылмады: %2").arg(quoted(path), file.errorString()));
    }
}

// A bitmap shorter than its header says: the reader would fill the missing rows with black.
void refuseTruncatedBitmap(QFile& file, const QString& path) {
    const QByteArray header = file.peek(14);
    if (header.size() < 14 || !header.startsWith("BM")) {
        return;  // the reader says what is wrong
    }
    const auto byte = [&](int i) { return static_cast<quint32>(static_cast<quint8>(header[i])); };
    const quint32 declared = byte(2) | byte(3) << 8 | byte(4) << 16 | byte(5) << 24;
    if (file.size() < static_cast<qint64>(declared)) {
        throw AppError(QStringLiteral("%1 файлындағы BMP суреті толық емес: тақырыбы бойынша %2 "
                                      "байт болуы керек, файлда %3 байт қана бар")
                           .arg(quoted(path))
                           .arg(declared)
                           .arg(file.size()));
    }
}

// The width and height a bitmap's header gives, for a bitmap the toolkit's reader will not
// measure (it gives no size for a very large one).
QSize bitmapHeaderSize(QFile& file) {
    const QByteArray header = file.peek(26);
    if (header.size() < 26 || !header.startsWith("BM")) {
        return {};
    }
    const auto word = [&](int i, int bytes) {
        quint32 value = 0;
        for (int b = bytes - 1; b >= 0; --b) {
            value = value << 8 | static_cast<quint8>(header[i + b]);
        }
        return value;
    };
    if (word(14, 4) == 12) {  // the oldest header, of 16-bit sides
        return QSize(static_cast<int>(word(18, 2)), static_cast<int>(word(20, 2)));
    }
    // Signed; a negative height stands for rows stored top down.
    const qint64 width = static_cast<qint32>(word(18, 4));
    const qint64 height = static_cast<qint32>(word(22, 4));
    return QSize(static_cast<int>(std::min<qint64>(std::abs(width), INT_MAX)),
                 static_cast<int>(std::min<qint64>(std::abs(height), INT_MAX)));
}

// The most pixels a picture of that format may have, judged before it is decoded. A JPEG is
// decoded at as little as an eighth of its sides, so a 200-megapixel camera's photo loads in
// about a second; every other format is decoded whole, and the toolkit's memory limit for one
// picture (four bytes a pixel) bounds both its memory and its time (a third of a second for a
// PNG at the default limit, where a 30 000 x 30 000 one took eight seconds).
constexpr qint64 kMostJpegPixels = 250'000'000;

bool isJpeg(const QByteArray& format) {
    return format == "jpeg" || format == "jpg";
}

qint64 mostPixels(const QByteArray& format) {
    return isJpeg(format) ? kMostJpegPixels : qint64(QImageReader::allocationLimit()) * 1024 * 256;
}

bool beyondLimit(const QSize& size, const QByteArray& format) {
    const qint64 most = mostPixels(format);
    return most > 0 && size.isValid() && qint64(size.width()) * size.height() > most;
}

[[noreturn]] void tooLarge(const QString& path, const QSize& size, const QByteArray& format) {
    const QString pixels = QStringLiteral("%1 суреті тым үлкен: %2 × %3 пиксель. ")
                               .arg(quoted(path))
                               .arg(size.width())
                               .arg(size.height());
    if (isJpeg(format)) {
        throw AppError(pixels + QStringLiteral("Программа JPEG суретін %1 миллион пиксельге дейін "
                                               "ғана аша алады; суретті кішірейтіп сақтаңыз")
                                    .arg(kMostJpegPixels / 1'000'000));
    }
    const int limitMegabytes = QImageReader::allocationLimit();
    throw AppError(pixels + QStringLiteral("Программа %1 МБ-қа (шамамен %2 миллион пиксельге) "
                                           "дейінгі суретті ғана аша алады; суретті кішірейтіп "
                                           "сақтаңыз")
                                .arg(limitMegabytes)
                                .arg(limitMegabytes / 4));
}

// A decoder that meets the end of a file early (a copy still being written, a download cut
// short) may fill the missing part grey and only warn, in the toolkit's log: libjpeg says
// "Premature end of JPEG file" or "Corrupt JPEG data: premature end of data segment". The
// warnings of the thread that reads are caught while it reads; every message still goes on to
// the handler before. The handler is installed once for the run and stays: pictures are read
// on several threads at once (the menu import), and handlers installed and put back by each
// read in turn would end up calling themselves.
class DecoderWarnings {
public:
    DecoderWarnings() {
        static std::once_flag installed;
        std::call_once(installed,
                       [] { previous_ = qInstallMessageHandler(&DecoderWarnings::handle); });
        current_ = this;
    }
    ~DecoderWarnings() { current_ = nullptr; }
    DecoderWarnings(const DecoderWarnings&) = delete;
    DecoderWarnings& operator=(const DecoderWarnings&) = delete;

    // The first warning that the picture's data ends or breaks off, or none.
    QString cutShort() const { return cutShort_; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        DecoderWarnings* reading = current_;
        if (reading && type == QtWarningMsg && context.category &&
            QByteArrayView(context.category).startsWith("qt.gui.imageio") &&
            reading->cutShort_.isEmpty() &&
            (text.contains(QLatin1String("premature end"), Qt::CaseInsensitive) ||
             text.contains(QLatin1String("bad Huffman code"), Qt::CaseInsensitive))) {
            reading->cutShort_ = text;
        }
        if (QtMessageHandler next = previous_.load()) {
            next(type, context, text);
        } else {
            std::fputs(qPrintable(qFormatLogMessage(type, context, text) + QLatin1Char('\n')),
                       stderr);
        }
    }

    static thread_local DecoderWarnings* current_;  // the read of this thread, if any
    // Every thread's messages pass through here, to the handler that was there before.
    static std::atomic<QtMessageHandler> previous_;
    QString cutShort_;
};

thread_local DecoderWarnings* DecoderWarnings::current_ = nullptr;
std::atomic<QtMessageHandler> DecoderWarnings::previous_{nullptr};

QString readFailure(const QImageReader& reader) {
    switch (reader.error()) {
        case QImageReader::UnsupportedFormatError:
            return QStringLiteral("пішімі танылмады; программа мына пішімдерді ашады: %1")
                .arg(readableExtensions().join(QStringLiteral(", ")));
        case QImageReader::InvalidDataError:
            return QStringLiteral("сурет деректері бүлінген (%1)").arg(reader.errorString());
        default:
            return reader.errorString();
    }
}

// The content decides (a photo saved under another extension is common); the extension
// only names the reader for content that no reader recognises.
QByteArray readerHint(const QString& extension) {
    return readableExtensions().contains(extension) ? extension.toLatin1() : QByteArray();
}

// A picture's size as its header gives it (a large bitmap's from its own header, which the
// toolkit does not read), measured before anything is decoded: past the limit it is named
// too large, whatever its format, and costs no time.
QSize measure(QImageReader& reader, const QSize& bitmapSides, const QString& path) {
    QSize size = reader.size();
    QByteArray format = reader.format();
    if (!size.isValid() && bitmapSides.isValid()) {
        size = bitmapSides;
        format = "bmp";
    }
    if (beyondLimit(size, format)) {
        tooLarge(path, size, format);
    }
    return size;
}

// Opens a chosen picture file for its reader and measures it, as both the editor and the
// import's dry run do before any pixel is decoded: a metafile, a file that is no regular
// file, a bitmap cut short and a picture past the limit are refused here.
QSize openMeasured(const QString& path, QFile& file, QImageReader& reader) {
    const QString suffix = QFileInfo(path).suffix();
    const QString extension = suffix.toLower();
    if (extension == QLatin1String("wmf") || extension == QLatin1String("emf")) {
        throw AppError(QStringLiteral("%1 — метафайл (.%2): программа метафайлдарды көрсете "
                                      "алмайды; суретті алдымен BMP, JPEG немесе PNG етіп сақтаңыз")
                           .arg(quoted(path), suffix));
    }
    openRegularFile(path, file);
    refuseTruncatedBitmap(file, path);
    const QSize bitmapSides = bitmapHeaderSize(file);  // read before the reader moves on
    reader.setDevice(&file);
    reader.setFormat(readerHint(extension));
    reader.setDecideFormatFromContent(true);
    return measure(reader, bitmapSides, path);
}

}  // namespace

QString chooserFilter() {
    QStringList patterns;
    for (const QString& extension : readableExtensions()) {
        patterns.append(QStringLiteral("*.") + extension);
    }
    return QStringLiteral("Суреттер (%1);;Суретті таңдаңыз (*.bmp);;Барлық файлдар (*)")
        .arg(patterns.join(QLatin1Char(' ')));
}

QImage loadPicture(const QString& path) {
    QFile file;
    QImageReader reader;
    const QSize stored = openMeasured(path, file, reader);
    reader.setAutoTransform(true);
    // The bound applies to the picture as it stands: a camera's quarter turn swaps its sides.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize bound = turned ? kLargest.transposed() : kLargest;
    const bool larger =
        stored.isValid() && (stored.width() > bound.width() || stored.height() > bound.height());
    // A reader that can (JPEG, PNG) decodes a larger picture at a fraction of its size, which
    // is most of the time saved and lets a photo beyond the toolkit's memory limit load at all;
    // it finishes with a smooth scaling to the exact size. Other formats are read whole and
    // scaled smoothly below.
    const bool decodedSmall = larger && reader.supportsOption(QImageIOHandler::ScaledSize);
    if (decodedSmall) {
        reader.setScaledSize(stored.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    QImage image;
    QString cutShort;
    {
        const DecoderWarnings warnings;
        image = reader.read();
        cutShort = warnings.cutShort();
    }
    if (image.isNull()) {
        throw AppError(QStringLiteral("%1 файлындағы сурет оқылмады: %2")
                           .arg(quoted(path), readFailure(reader)));
    }
    if (!cutShort.isEmpty()) {
        throw AppError(QStringLiteral("%1 файлындағы сурет оқылмады: файл толық емес немесе "
                                      "бүлінген (%2); оны қайта көшіріп алыңыз")
                           .arg(quoted(path), cutShort));
    }
    if (image.width() > kLargest.width() || image.height() > kLargest.height()) {
        image = image.scaled(kLargest, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

QString pictureProblem(const QString& path) {
    try {
        QFile file;
        QImageReader reader;
        const QSize size = openMeasured(path, file, reader);
        if (!reader.canRead() || !size.isValid()) {
            return QStringLiteral("%1 файлындағы сурет оқылмады: %2")
                .arg(quoted(path), readFailure(reader));
        }
        return {};
    } catch (const AppError& error) {
        return error.message();
    }
}

QByteArray bitmapBytes(const QImage& image) {
    QByteArray bytes;
    if (image.isNull()) {
        return bytes;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.hasAlphaChannel()) {
        image.convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP");
        return bytes;
    }
    // Bitmaps keep no alpha: flatten transparent pictures onto white first.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    flat.save(&buffer, "BMP");
    return bytes;
}

QImage pictureFromBytes(const QByteArray& bytes) {
    return bytes.isEmpty() ? QImage() : QImage::fromData(bytes);
}

}  // namespace resources::pictures
