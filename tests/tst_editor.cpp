/*
 * Tests the dish editor dialog as the main window opens it: adding and changing dishes, required
 * and numeric fields, cancelling, duplicate codes, the work of another running copy, a locked
 * base, and above all pictures. Helpers build image files in memory. These are photos with a red
 * top-left quarter and an optional EXIF orientation, small files whose headers claim huge sides,
 * and a hand-coded GIF. With them the tests check that pictures are refused, turned upright,
 * fitted within 1024 × 768 and stored as bitmaps. Most tests register a whileModal callback that
 * acts inside the dialog, trigger the main window's action that opens it, and then read the base
 * with plain SQL.
 */
#include <sys/stat.h>

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

#include "forms/picturebox.h"
#include "resources/picture.h"
#include "tests/support.h"

namespace {

// The editor's menu: codes 10, 20, 30 and a small green picture on the first.
QList<Dish> editorMenu() {
    // Only code 10 has a picture, 6 × 4 pixels, which the change and refusal tests expect to see
    // in the picture box.
    return {
        {10, QStringLiteral("Бесбармақ"), QStringLiteral("Ет"), 3500, 180,
         QStringLiteral("Жылқы етінен"), sampleBitmap(6, 4, Qt::green)},
        {20, QStringLiteral("Манты"), QStringLiteral("Қамыр"), 2000, 50,
         QStringLiteral("Буға пісірілген")},
        {30, QStringLiteral("Шай"), QStringLiteral("Сусын"), 300, 5, QStringLiteral("Қара шай")},
    };
}

// The values fill DBEdit1, 2, 3, 5 and 6 in order: code, name, group, price and time. DBEdit4 is
// left alone because it is hidden and holds 4. A list shorter than five leaves the remaining edits
// empty through value().
void fill(TForm2& editor, const QStringList& values, const QString& description) {
    QLineEdit* edits[] = {
        control<QLineEdit>(editor, "DBEdit1"), control<QLineEdit>(editor, "DBEdit2"),
        control<QLineEdit>(editor, "DBEdit3"), control<QLineEdit>(editor, "DBEdit5"),
        control<QLineEdit>(editor, "DBEdit6")};
    for (int i = 0; i < 5; ++i) {
        edits[i]->setText(values.value(i));
    }
    control<QPlainTextEdit>(editor, "DBMemo1")->setPlainText(description);
}

// Writes a 30 × 20 picture of one colour in the given format and returns its path; the result of
// save is not checked.
QString writePicture(const QString& folder, const QString& name, const char* format) {
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    const QString path = folder + QLatin1Char('/') + name;
    image.save(path, format);
    return path;
}

// A photo as a camera writes it: a red quarter at its top left on blue (transparent instead
// of blue with alpha), in the format named, with an EXIF orientation for a JPEG (0: none).
QByteArray photoBytes(const QSize& size, const char* format, int orientation, bool alpha) {
    // The red covers the integer half of each side, so an odd size gives a red quarter one pixel
    // short.
    QImage image(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(alpha ? QColor(Qt::transparent) : QColor(Qt::blue));
    for (int y = 0; y < size.height() / 2; ++y) {
        for (int x = 0; x < size.width() / 2; ++x) {
            image.setPixel(x, y, qRgb(255, 0, 0));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    // Orientation 0 returns the encoded bytes as they are. This is also how every format other
    // than JPEG is built here.
    if (orientation == 0) {
        return bytes;
    }
    // APP1 "Exif" right after the start of image: a big-endian TIFF header and one IFD entry,
    // Orientation (0x0112), one SHORT.
    QByteArray exif("Exif\0\0MM\0\x2A\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01", 24);
    // The SHORT value is stored big-endian: a zero high byte, then the orientation.
    exif += char(0);
    exif += char(orientation);
    exif += QByteArray(6, '\0');  // the value's padding, and no next IFD
    // The APP1 marker is followed by a big-endian length that counts its own two bytes but not the
    // marker. For example, 24 + 2 + 6 = 32 bytes of EXIF give a length of 34, written as 0x00 then
    // 0x22.
    QByteArray segment("\xFF\xE1", 2);
    segment += char((exif.size() + 2) >> 8);
    segment += char((exif.size() + 2) & 0xFF);
    // The segment goes right after the start-of-image marker, the first two bytes.
    return bytes.left(2) + segment + exif + bytes.mid(2);
}

// A small picture's file claiming other sides in its header (a huge picture made cheaply):
// a PNG's IHDR (its check sum made again), a bitmap's info header or a JPEG's frame header.
QByteArray withSides(QByteArray bytes, const QSize& sides) {
    // Writes value into size bytes at offset at, most significant byte first.
    const auto bigEndian = [&](qsizetype at, quint32 value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes[at + i] = char(value >> (8 * (size - 1 - i)));
        }
    };
    if (bytes.startsWith("\x89PNG")) {
        // In a PNG the 8-byte signature, the 4-byte chunk length and the 4-byte type IHDR come
        // first, so the width sits at 16 and the height at 20.
        bigEndian(16, quint32(sides.width()), 4);
        bigEndian(20, quint32(sides.height()), 4);
        // The bitwise CRC-32 that PNG specifies, run over the chunk type and its 13 data bytes
        // (offsets 12 to 28) and stored complemented at 29. A decoder that checks CRCs then
        // accepts the altered header.
        quint32 crc = 0xFFFFFFFF;
        for (qsizetype i = 12; i < 29; ++i) {
            crc ^= quint8(bytes[i]);
            for (int bit = 0; bit < 8; ++bit) {
                crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
            }
        }
        bigEndian(29, ~crc, 4);
    } else if (bytes.startsWith("BM")) {
        // The bitmap info header keeps the width at 18 and the height at 22, little-endian, least
        // significant byte first.
        for (int i = 0; i < 4; ++i) {
            bytes[18 + i] = char(sides.width() >> (8 * i));
            bytes[22 + i] = char(sides.height() >> (8 * i));
        }
    } else {
        // In the baseline frame header the marker is followed by two length bytes and one
        // precision byte, so the height is at +5 and the width at +7.
        const qsizetype frame = bytes.indexOf("\xFF\xC0");
        bigEndian(frame + 5, quint32(sides.height()), 2);
        bigEndian(frame + 7, quint32(sides.width()), 2);
    }
    return bytes;
}

// A GIF of the same picture (the toolkit reads GIF but does not write it): two colours, and
// LZW codes kept at 3 bits by a clear code before every second pixel.
QByteArray gifBytes(const QSize& size) {
    // GIF stores 16-bit numbers little-endian, low byte first.
    const auto word = [](int value) {
        return QByteArray(1, char(value & 0xFF)) + QByteArray(1, char(value >> 8));
    };
    QByteArray gif = "GIF89a" + word(size.width()) + word(size.height());
    gif += QByteArray::fromHex(
        "800000"
        "0000ff"
        "ff0000");  // 2 colours: blue, red
    // Image descriptor: the ',' separator, the origin 0, 0, the full size, and a zero flags byte
    // for no local colour table and no interlace.
    gif += "," + word(0) + word(0) + word(size.width()) + word(size.height()) + '\0';
    gif += '\x02';  // minimum code size: codes of 3 bits, clear 4, end 5
    QByteArray codes;
    quint32 bits = 0;
    int count = 0;
    // Packs each 3-bit code least significant bit first, as GIF's LZW stream requires, and moves
    // every whole byte into codes.
    const auto put = [&](int code) {
        bits |= quint32(code) << count;
        count += 3;
        while (count >= 8) {
            codes += char(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    };
    // After a clear code the decoder's next free entry is 6, and each pixel after the first adds
    // one entry. Clearing before every second pixel therefore stops the entries short of 8, where
    // the codes would widen to 4 bits.
    for (int i = 0; i < size.width() * size.height(); ++i) {
        if (i % 2 == 0) {
            put(4);
        }
        const int x = i % size.width();
        const int y = i / size.width();
        // Colour index 1 (red) is used in the top-left quarter and index 0 (blue) elsewhere,
        // matching photoBytes.
        put(x < size.width() / 2 && y < size.height() / 2 ? 1 : 0);
    }
    // The end code comes last, then any leftover bits are written as a final byte.
    put(5);
    if (count > 0) {
        codes += char(bits & 0xFF);
    }
    // The data goes out in sub-blocks of at most 255 bytes, each preceded by its length. A
    // zero-length block ends the data and ';' ends the file.
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        gif += char(block.size()) + block;
    }
    gif += '\0';
    gif += ';';
    return gif;
}

// Where the red of a picture is: which quarter (0 or 1 across, 0 or 1 down).
QPoint redQuarter(const QImage& image) {
    for (int qy = 0; qy < 2; ++qy) {
        for (int qx = 0; qx < 2; ++qx) {
            // Samples each quarter's centre, at 1/4 and 3/4 across and down. For 1024 × 768 these
            // are (256, 192), (768, 192), (256, 576) and (768, 576). The search returns (-1, -1)
            // when no sample is red.
            const QColor c = image.pixelColor(image.width() * (1 + 2 * qx) / 4,
                                              image.height() * (1 + 2 * qy) / 4);
            if (c.red() > 200 && c.blue() < 60) {
                return QPoint(qx, qy);
            }
        }
    }
    return QPoint(-1, -1);
}

// Picks a picture in the editor for a new dish and presses OK; the bitmap stored, if any.
QByteArray chooseAndSave(Session& session, const QString& path) {
    auto& [folder, answers, w] = session;
    whileModal(w.editor, [&] {
        // pictureName is what the file chooser returns when BitBtn1 asks for a picture. The dish
        // is then saved under code 90 so its bitmap can be read back.
        answers.pictureName = path;
        control<QPushButton>(w.editor, "BitBtn1")->click();
        fill(w.editor, {"90", "Сурет", "Топ", "100", "5"}, QStringLiteral("Сипаттама"));
        control<QPushButton>(w.editor, "BitBtn2")->click();
    });
    w.main.action(QStringLiteral("add"))->trigger();
    return folder.scalar(QStringLiteral("select Img from pictures where Code = 90")).toByteArray();
}

}  // namespace

// The dish editor: adding, changing, the required fields, pictures, and cancelling.
class EditorTest : public QObject {
    Q_OBJECT

private slots:
    void addWithoutPriceKeepsSearchAndSort();
    void requiredFieldsAreChecked();
    void changeEditsTheSelectedDish();
    void changeWithNothingToChange();
    void cancelWritesNothing();
    void duplicateCodeKeepsTheDialogOpen();
    void picturesAreStoredAsBitmaps();
    void badPicturesAreRefused();
    void longTextIsShownCutAndSavedWhole();
    void picturesStandUprightWithinTheBound_data();
    void picturesStandUprightWithinTheBound();
    void largePicturesAndTheAllocationLimit();
    void pictureBoxesShowTheWholePicture_data();
    void pictureBoxesShowTheWholePicture();
    void numberEditsTakeWholeNumbersOnly_data();
    void numberEditsTakeWholeNumbersOnly();
    void typedNumbersAreStoredOrRefused_data();
    void typedNumbersAreStoredOrRefused();
    void codesKeepTheirOrders_data();
    void codesKeepTheirOrders();
    void unreadableBaseKeepsTheEditorClosed();
    void saveAfterARefusedSearchClosesTheEditor();
    void anotherCopysWorkIsNotOverwritten_data();
    void anotherCopysWorkIsNotOverwritten();
    void lockedBaseWaitsThenSaysSoAndKeepsTheTyping();
    void hostileTextIsKeptExactly_data();
    void hostileTextIsKeptExactly();
};

// With the list searched for "а" and sorted by name descending, a dish is added with an empty
// price. The list must keep its search and sort, show the new dish, and make it current.
void EditorTest::addWithoutPriceKeepsSearchAndSort() {
    Session session(editorMenu());
    auto& [folder, answers, w] = session;
    control<QLineEdit>(w.main, "Edit1")->setText(QStringLiteral("а"));
    control<QPushButton>(w.main, "BitBtn1")->click();
    w.main.DBGrid1TitleClick(0);  // name descending
    const QString total = w.main.statusText(0);

    whileModal(w.editor, [&] {
        QCOMPARE(w.editor.windowTitle(), QStringLiteral("Жаңадан қосу"));
        QCOMPARE(control<QPushButton>(w.editor, "BitBtn2")->text(), QStringLiteral("Қосу"));
        QCOMPARE(control<QLineEdit>(w.editor, "DBEdit1")->text(), QString());
        // The hidden DBEdit4 starts at 4 for a new dish, and that value is stored as DS (checked
        // below).
        QCOMPARE(control<QLineEdit>(w.editor, "DBEdit4")->text(), QStringLiteral("4"));
        QVERIFY(!control<QLineEdit>(w.editor, "DBEdit4")->isVisible());
        fill(w.editor, {"40", "Палау", "Күріш", "", "75"}, QStringLiteral("Қой еті мен күріш"));
        control<QPushButton>(w.editor, "BitBtn2")->click();
        QVERIFY(!w.editor.isVisible());
    });
    w.main.action(QStringLiteral("add"))->trigger();

    // An empty price is stored as NULL, not as zero.
    QVERIFY(folder.scalar(QStringLiteral("select PS from goods where Code = 40")).isNull());
    QCOMPARE(folder.scalar(QStringLiteral("select DS from goods where Code = 40")).toDouble(), 4.0);
    QCOMPARE(folder.scalar(QStringLiteral("select Vozr from goods where Code = 40")).toInt(), 75);
    QCOMPARE(folder.scalar(QStringLiteral("select Comm from goods where Code = 40")).toString(),
             QStringLiteral("Қой еті мен күріш"));
    // The list keeps its search and sort, now with the new dish; the total is as it was.
    QCOMPARE(w.gridColumn(0), QStringList({QStringLiteral("Шай"), QStringLiteral("Палау"),
                                           QStringLiteral("Манты"), QStringLiteral("Бесбармақ")}));
    // The saved dish is current, so that the next order or delete is about it.
    QCOMPARE(w.main.Query1->currentRow(), 1);
    // The first status field must read as it did before the add.
    QCOMPARE(w.main.statusText(0), total);
}

void EditorTest::requiredFieldsAreChecked() {
    Session session(editorMenu());
    auto& [folder, answers, w] = session;
    // The dialog is shown directly in insert mode rather than through whileModal, so each round
    // below can click OK in the same open dialog.
    w.editor.Mode = TForm2::InsertMode;
    QVERIFY(w.editor.FormShow());
    const QStringList complete = {"41", "Сорпа", "Сорпалар", "900", "90"};
    // The field left empty, and the description too: the focus goes to the first, in the tab
    // order.
    const char* const focused[] = {"DBEdit1", "DBEdit2", "DBEdit3", "", "DBEdit6", "DBMemo1"};
    // Rounds 0 to 4 empty one field each. Round 5 fills all five, leaving only the description
    // empty, because fill gets an empty description in every round.
    for (int missing = 0; missing <= 5; ++missing) {
        QStringList values = complete;
        // Round 3 is the price, which may be empty, so its entry in focused is never read.
        if (missing == 3) {
            continue;  // the price is not required
        }
        if (missing < 5) {
            values[missing].clear();
        }
        fill(w.editor, values, QString());
        answers.messages.clear();
        control<QPushButton>(w.editor, "BitBtn2")->click();
        QCOMPARE(answers.texts(),
                 QStringList({QStringLiteral("Алдымен барлық өрістерді толтырыңыз.")}));
        QCOMPARE(answers.messages[0].kind, ui::MessageKind::Information);
        QCOMPARE(control<QLineEdit>(w.editor, "DBEdit2")->text(),
                 values[1]);  // everything stays as typed
        // The focus must land on the field that is empty, or on DBMemo1 in round 5.
        QCOMPARE(w.editor.focusWidget()->objectName(), QLatin1String(focused[missing]));
    }
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from goods")).toInt(), 3);
    // The dialog was opened by FormShow, so the test closes it here.
    w.editor.reject();
}

void EditorTest::changeEditsTheSelectedDish() {
    Session session(editorMenu());
    auto& [folder, answers, w] = session;
    // Searching by price for ">=2000" leaves Бесбармақ at 3500 and Манты at 2000. Price descending
    // then puts Манты in row 1.
    control<QRadioButton>(w.main, "RadioButton2")->click();
    control<QLineEdit>(w.main, "Edit1")->setText(QStringLiteral(">=2000"));
    control<QPushButton>(w.main, "BitBtn1")->click();
    w.main.DBGrid1TitleClick(2);  // price descending: Бесбармақ, Манты
    control<QTableView>(w.main, "DBGrid1")->selectRow(1);

    whileModal(w.editor, [&] {
        QCOMPARE(w.editor.windowTitle(), QStringLiteral("Мәліметті өзгерту"));
        QCOMPARE(control<QPushButton>(w.editor, "BitBtn2")->text(), QStringLiteral("Өзгерту"));
        QCOMPARE(control<QLineEdit>(w.editor, "DBEdit1")->text(), QStringLiteral("20"));
        QCOMPARE(control<QLineEdit>(w.editor, "DBEdit2")->text(), QStringLiteral("Манты"));
        QCOMPARE(control<QLineEdit>(w.editor, "DBEdit5")->text(), QStringLiteral("2000"));
        QCOMPARE(control<QPlainTextEdit>(w.editor, "DBMemo1")->toPlainText(),
                 QStringLiteral("Буға пісірілген"));
        control<QLineEdit>(w.editor, "DBEdit1")
            ->setText(QStringLiteral("21"));  // the code stays editable
        control<QLineEdit>(w.editor, "DBEdit5")->setText(QStringLiteral("4000"));
        control<QPushButton>(w.editor, "BitBtn2")->click();
    });
    w.main.action(QStringLiteral("change"))->trigger();
    QCOMPARE(folder.scalar(QStringLiteral("select PS from goods where Code = 21")).toInt(), 4000);
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from goods where Code = 20")).toInt(),
             0);
    // After the change Манты costs 4000 and leads Бесбармақ at 3500 under the same search and
    // sort.
    QCOMPARE(w.gridColumn(0), QStringList({QStringLiteral("Манты"), QStringLiteral("Бесбармақ")}));

    // The picture of a changed dish stays with it, byte for byte: an 8-bit bitmap is not
    // converted.
    QImage indexed(6, 4, QImage::Format_Indexed8);
    // An 8-bit indexed bitmap with a one-colour table, written into pictures straight through SQL.
    indexed.setColorTable({qRgb(0, 128, 0)});
    indexed.fill(0);
    QByteArray eightBit;
    {
        QBuffer buffer(&eightBit);
        buffer.open(QIODevice::WriteOnly);
        indexed.save(&buffer, "BMP");
    }
    folder.scalar(QStringLiteral("update pictures set Img = ? where Code = 10"), {eightBit});
    // Row 1 is now Бесбармақ (code 10), since Манты leads at 4000.
    control<QTableView>(w.main, "DBGrid1")->selectRow(1);
    whileModal(w.editor, [&] {
        QCOMPARE(control<forms::PictureBox>(w.editor, "DBImage1")->pixmap().size(), QSize(6, 4));
        control<QLineEdit>(w.editor, "DBEdit2")->setText(QStringLiteral("Ет бесбармақ"));
        control<QPushButton>(w.editor, "BitBtn2")->click();
    });
    w.main.action(QStringLiteral("change"))->trigger();
    // Only the name changed, so the stored picture bytes must be exactly the 8-bit bitmap.
    QCOMPARE(
        folder.scalar(QStringLiteral("select Img from pictures where Code = 10")).toByteArray(),
        eightBit);
}

void EditorTest::changeWithNothingToChange() {
    // With no dishes, change has nothing selected and must warn instead of opening the editor.
    Session session(QList<Dish>{});  // no dishes, the windows shown
    auto& [folder, answers, w] = session;
    w.main.action(QStringLiteral("change"))->trigger();  // empty list
    QCOMPARE(answers.texts(), QStringList({QStringLiteral("Өзгертетін тағам табылмады.")}));
    QCOMPARE(answers.messages[0].kind, ui::MessageKind::Warning);
    QVERIFY(!w.editor.isVisible());

    // The selected dish was deleted behind the list's back.
    folder.addDish(1, QStringLiteral("Шай"), QStringLiteral("Сусын"), 300, 5);
    // Code 2 is deleted straight through SQL after the list was loaded, so change finds its
    // selected dish gone. It gives the same warning and leaves Шай alone.
    folder.addDish(2, QStringLiteral("Сүт"), QStringLiteral("Сусын"), 200, 5);
    w.main.reopenList();
    folder.db().exec(QStringLiteral("delete from goods where Code = 2"));
    w.main.action(QStringLiteral("change"))->trigger();
    QCOMPARE(answers.messages.size(), 2);
    QCOMPARE(answers.lastText(), QStringLiteral("Өзгертетін тағам табылмады."));
    QCOMPARE(folder.scalar(QStringLiteral("select Nm from goods")).toString(),
             QStringLiteral("Шай"));
}

// Three ways of leaving the dialog without saving: the BitBtn3 button, Escape, and close(). None
// of them writes a row or shows a message.
void EditorTest::cancelWritesNothing() {
    Session session(editorMenu());
    auto& [folder, answers, w] = session;
    whileModal(w.editor, [&] {
        fill(w.editor, {"50", "Самса", "Қамыр", "600", "40"}, QStringLiteral("Етті"));
        control<QPushButton>(w.editor, "BitBtn3")->click();
    });
    w.main.action(QStringLiteral("add"))->trigger();
    whileModal(w.editor, [&] {
        // A second showing after a cancel must start blank, not with the text typed before.
        QCOMPARE(control<QLineEdit>(w.editor, "DBEdit2")->text(),
                 QString());  // the next showing starts afresh
        fill(w.editor, {"50", "Самса", "Қамыр", "600", "40"}, QStringLiteral("Етті"));
        QTest::keyClick(&w.editor, Qt::Key_Escape);
    });
    w.main.action(QStringLiteral("add"))->trigger();
    control<QTableView>(w.main, "DBGrid1")->selectRow(0);
    whileModal(w.editor, [&] {
        control<QLineEdit>(w.editor, "DBEdit2")->setText(QStringLiteral("Өзгерген"));
        w.editor.close();
    });
    w.main.action(QStringLiteral("change"))->trigger();
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from goods")).toInt(), 3);
    QCOMPARE(
        folder.scalar(QStringLiteral("select count(*) from goods where Nm = 'Өзгерген'")).toInt(),
        0);
    QVERIFY(answers.messages.isEmpty());
}

// Code 20 already exists, so SQLite's UNIQUE error is shown with a final full stop, while the
// dialog and its typing stay.
void EditorTest::duplicateCodeKeepsTheDialogOpen() {
    Session session(editorMenu());
    auto& [folder, answers, w] = session;
    whileModal(w.editor, [&] {
        fill(w.editor, {"20", "Екінші манты", "Қамыр", "100", "10"}, QStringLiteral("Қайталама"));
        control<QPushButton>(w.editor, "BitBtn2")->click();
        QVERIFY(w.editor.isVisible());
        QCOMPARE(answers.lastText(), QStringLiteral("UNIQUE constraint failed: goods.Code."));
        QCOMPARE(control<QLineEdit>(w.editor, "DBEdit2")->text(), QStringLiteral("Екінші манты"));
        // Corrected, the same pending row saves.
        control<QLineEdit>(w.editor, "DBEdit1")->setText(QStringLiteral("22"));
        // The code is corrected but the price of 1.5 is refused as not a whole number, and the
        // dialog still stays open.
        control<QLineEdit>(w.editor, "DBEdit5")->setText(QStringLiteral("1.5"));
        control<QPushButton>(w.editor, "BitBtn2")->click();
        QVERIFY(w.editor.isVisible());
        QVERIFY(answers.lastText().startsWith(
            QStringLiteral("«Сатылым бағасы» өрісіне жазылған «1.5» бүтін сан емес.")));
        control<QLineEdit>(w.editor, "DBEdit5")->setText(QStringLiteral("150"));
        control<QPushButton>(w.editor, "BitBtn2")->click();
        // The third click saves the same pending row with code 22 and price 150, making four
        // dishes.
        QVERIFY(!w.editor.isVisible());
    });
    w.main.action(QStringLiteral("add"))->trigger();
    QCOMPARE(folder.scalar(QStringLiteral("select Nm from goods where Code = 22")).toString(),
             QStringLiteral("Екінші манты"));
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from goods")).toInt(), 4);
}

void EditorTest::picturesAreStoredAsBitmaps() {
    Session session(editorMenu());
    auto& [folder, answers, w] = session;
    // A JPEG with an upper-case extension and a PNG with no extension at all; both must be stored
    // as BMP.
    const QString jpeg = writePicture(folder.path(), QStringLiteral("plov.JPG"), "JPEG");
    const QString noExtension = writePicture(folder.path(), QStringLiteral("plov"), "PNG");
    whileModal(w.editor, [&] {
        answers.pictureName = jpeg;
        control<QPushButton>(w.editor, "BitBtn1")->click();
        // Every format first, then bitmaps, then any file.
        QVERIFY2(answers.pictureFilter.startsWith(
                     QStringLiteral("Суреттер (*.bmp *.jpg *.jpeg *.png *.gif ")),
                 qPrintable(answers.pictureFilter));
        // The filter ends with a bitmap-only entry and an all-files entry.
        QVERIFY(answers.pictureFilter.endsWith(
            QStringLiteral(");;Суретті таңдаңыз (*.bmp);;Барлық файлдар (*)")));
        QCOMPARE(control<forms::PictureBox>(w.editor, "DBImage1")->pixmap().size(), QSize(30, 20));
        // An empty pictureName means the chooser was cancelled, and the 30 × 20 picture must
        // remain.
        answers.pictureName.clear();  // cancelling the chooser changes nothing
        control<QPushButton>(w.editor, "BitBtn1")->click();
        QCOMPARE(control<forms::PictureBox>(w.editor, "DBImage1")->pixmap().size(), QSize(30, 20));
        fill(w.editor, {"60", "Палау", "Күріш", "2200", "75"}, QStringLiteral("Күріш"));
        control<QPushButton>(w.editor, "BitBtn2")->click();
    });
    w.main.action(QStringLiteral("add"))->trigger();
    const QByteArray stored =
        folder.scalar(QStringLiteral("select Img from pictures where Code = 60")).toByteArray();
    QVERIFY(stored.startsWith("BM"));
    const QImage reloaded = QImage::fromData(stored, "BMP");
    QCOMPARE(reloaded.size(), QSize(30, 20));
    // JPEG is lossy, so the red channel only has to be within 20 of 200.
    QVERIFY(qAbs(qRed(reloaded.pixel(15, 10)) - 200) < 20);

    // A name without an extension goes to the general loader.
    control<QTableView>(w.main, "DBGrid1")
        ->selectRow(static_cast<int>(w.gridColumn(0).indexOf(QStringLiteral("Палау"))));
    // Палау is selected by its index in the grid's first column, and a picture with no extension
    // is then chosen for it.
    whileModal(w.editor, [&] {
        answers.pictureName = noExtension;
        control<QPushButton>(w.editor, "BitBtn1")->click();
        control<QPushButton>(w.editor, "BitBtn2")->click();
    });
    w.main.action(QStringLiteral("change"))->trigger();
    QVERIFY(answers.messages.isEmpty());
    QVERIFY(folder.scalar(QStringLiteral("select Img from pictures where Code = 60"))
                .toByteArray()
                .startsWith("BM"));
    // The saved dish stays current, its new picture shown in the main window.
    QCOMPARE(w.main.Query1->currentRow(),
             static_cast<int>(w.gridColumn(0).indexOf(QStringLiteral("Палау"))));
    // The main window's picture box must show the new 30 × 20 picture of the current dish.
    QCOMPARE(control<forms::PictureBox>(w.main, "DBImage1")->pixmap().size(), QSize(30, 20));
}

// Each file below is refused with an error message that starts with a given text, and the dish's 6
// × 4 picture stays in the box.
void EditorTest::badPicturesAreRefused() {
    Session session(editorMenu());
    auto& [folder, answers, w] = session;
    const QString dir = folder.path();
    // A file that starts with the BMP signature but holds only words after it.
    QVERIFY(writeFile(dir + QStringLiteral("/broken.bmp"), "BM\x20\0\0\0 not a bitmap at all"));
    QVERIFY(writeFile(dir + QStringLiteral("/notes.jpg"), "these are words, not a picture"));
    // A whole bitmap cut in half: its header promises more than the file holds.
    const QByteArray whole = sampleBitmap(40, 40, Qt::red);
    QVERIFY(writeFile(dir + QStringLiteral("/half.bmp"), whole.left(whole.size() / 2)));
    // A FIFO and a folder with picture extensions; each must be named as what it is.
    QVERIFY(::mkfifo(QFile::encodeName(dir + QStringLiteral("/pipe.bmp")).constData(), 0600) == 0);
    QVERIFY(QDir(dir).mkdir(QStringLiteral("folder.png")));
    // Huge pictures are measured before they are decoded, whatever their format.
    const QSize huge(30000, 30000);
    // Small 8 × 8 pictures whose headers claim 30000², 20000² and 65000² pixels, so the size must
    // be read before decoding.
    QVERIFY(writeFile(dir + QStringLiteral("/huge.png"),
                      withSides(photoBytes(QSize(8, 8), "PNG", 0, false), huge)));
    QVERIFY(writeFile(dir + QStringLiteral("/huge.bmp"),
                      withSides(photoBytes(QSize(8, 8), "BMP", 0, false), QSize(20000, 20000))));
    QVERIFY(writeFile(dir + QStringLiteral("/huge.jpg"),
                      withSides(photoBytes(QSize(8, 8), "JPEG", 0, false), QSize(65000, 65000))));
    // A photo whose copy broke off: the decoder only warns, and would fill the rest grey.
    const QByteArray photo = photoBytes(QSize(800, 600), "JPEG", 0, false);
    // The first 40% of an 800 × 600 JPEG.
    QVERIFY(writeFile(dir + QStringLiteral("/cut.jpg"), photo.left(photo.size() * 4 / 10)));
    // quoted leaves %2 open for the file name. For example, quoted.arg("broken.bmp") gives
    // «dir/broken.bmp» with the folder's path as dir.
    const QString quoted = QStringLiteral("«%1/%2»").arg(dir);
    // Its %1 fills both sides, so tooLarge.arg(30000) reads 30000 × 30000.
    const QString tooLarge = QStringLiteral(" суреті тым үлкен: %1 × %1 пиксель. Программа ");
    // missing.jpg and logo.WMF are never written. The missing file fails on open, and the metafile
    // is refused by its extension alone.
    const QList<std::pair<QString, QString>> refusals = {
        {QStringLiteral("broken.bmp"),
         quoted.arg(QStringLiteral("broken.bmp")) + QStringLiteral(" файлындағы сурет оқылмады: ")},
        {QStringLiteral("notes.jpg"),
         quoted.arg(QStringLiteral("notes.jpg")) +
             QStringLiteral(" файлындағы сурет оқылмады: пішімі танылмады; программа мына "
                            "пішімдерді ашады: bmp, jpg, jpeg, png, gif, ")},
        {QStringLiteral("half.bmp"),
         quoted.arg(QStringLiteral("half.bmp")) +
             QStringLiteral(" файлындағы BMP суреті толық емес: тақырыбы бойынша %1 байт болуы "
                            "керек, файлда %2 байт қана бар.")
                 .arg(whole.size())
                 .arg(whole.size() / 2)},
        {QStringLiteral("missing.jpg"), quoted.arg(QStringLiteral("missing.jpg")) +
                                            QStringLiteral(" файлы ашылмады: No such file or "
                                                           "directory.")},
        {QStringLiteral("logo.WMF"),
         quoted.arg(QStringLiteral("logo.WMF")) + QStringLiteral(" — метафайл (.WMF): ")},
        // Never opened, so that the program cannot wait for a writer that never comes.
        {QStringLiteral("pipe.bmp"),
         quoted.arg(QStringLiteral("pipe.bmp")) +
             QStringLiteral(" сурет ретінде ашылмайды: бұл — атаулы арна (FIFO), "
                            "кәдімгі файл емес.")},
        {QStringLiteral("folder.png"),
         quoted.arg(QStringLiteral("folder.png")) +
             QStringLiteral(" сурет ретінде ашылмайды: бұл — бума, кәдімгі файл емес.")},
        {QStringLiteral("huge.png"),
         quoted.arg(QStringLiteral("huge.png")) + tooLarge.arg(30000) +
             QStringLiteral("%1 МБ-қа").arg(QImageReader::allocationLimit())},
        {QStringLiteral("huge.bmp"), quoted.arg(QStringLiteral("huge.bmp")) + tooLarge.arg(20000)},
        {QStringLiteral("huge.jpg"), quoted.arg(QStringLiteral("huge.jpg")) + tooLarge.arg(65000) +
                                         QStringLiteral("JPEG суретін 250 миллион пиксельге")},
        {QStringLiteral("cut.jpg"),
         quoted.arg(QStringLiteral("cut.jpg")) +
             QStringLiteral(" файлындағы сурет оқылмады: файл толық емес немесе бүлінген (")},
    };

    control<QTableView>(w.main, "DBGrid1")->selectRow(0);
    whileModal(w.editor, [&] {
        QCOMPARE(control<forms::PictureBox>(w.editor, "DBImage1")->pixmap().size(), QSize(6, 4));
        // The refusals run in list order inside one opening of the dialog, and each must add
        // exactly one error message.
        for (const auto& [name, text] : refusals) {
            answers.pictureName = dir + QLatin1Char('/') + name;
            const qsizetype before = answers.messages.size();
            control<QPushButton>(w.editor, "BitBtn1")->click();
            QCOMPARE(answers.messages.size(), before + 1);
            QVERIFY2(answers.lastText().startsWith(text), qPrintable(answers.lastText()));
            QCOMPARE(answers.messages.last().kind, ui::MessageKind::Error);
            QCOMPARE(control<forms::PictureBox>(w.editor, "DBImage1")->pixmap().size(),
                     QSize(6, 4));  // the old picture stays
        }
        // Saving after all the refusals must keep the original 6 × 4 picture, which is checked by
        // decoding the stored bytes.
        control<QPushButton>(w.editor, "BitBtn2")->click();
    });
    w.main.action(QStringLiteral("change"))->trigger();
    QCOMPARE(
        resources::pictures::pictureFromBytes(
            folder.scalar(QStringLiteral("select Img from pictures where Code = 10")).toByteArray())
            .size(),
        QSize(6, 4));
}

// A name and a description of one word far too long to lay out: shown cut, read-only, and
// saved again whole when another field changes; the next dish is editable again.
void EditorTest::longTextIsShownCutAndSavedWhole() {
    // A name made of 20000 copies of one letter, and a description of 30000 x characters ending in
    // a short word.
    const QString name(20000, QChar(0x04D9));
    const QString description = QString(30000, QLatin1Char('x')) + QStringLiteral("соңы");
    Session session({{10, name, QStringLiteral("Ет"), 3500, 180, description}});
    auto& [folder, answers, w] = session;
    // The main window's memo shows fewer than 10200 characters of the 30004-character description.
    QVERIFY(control<QPlainTextEdit>(w.main, "DBMemo1")->toPlainText().size() < 10200);
    control<QTableView>(w.main, "DBGrid1")->selectRow(0);
    whileModal(w.editor, [&] {
        // The editor shows the first 10000 characters and makes both fields read-only, so the cut
        // text cannot be typed over and saved.
        QCOMPARE(control<QLineEdit>(w.editor, "DBEdit2")->text(), name.left(10000));
        QVERIFY(control<QLineEdit>(w.editor, "DBEdit2")->isReadOnly());
        QVERIFY(control<QPlainTextEdit>(w.editor, "DBMemo1")->isReadOnly());
        control<QLineEdit>(w.editor, "DBEdit5")->setText(QStringLiteral("4000"));
        control<QPushButton>(w.editor, "BitBtn2")->click();
    });
    w.main.action(QStringLiteral("change"))->trigger();
    QVERIFY(answers.messages.isEmpty());
    // Only the price changed; the name and description are stored whole, as they were.
    QCOMPARE(folder.scalar(QStringLiteral("select Nm || '|' || Comm || '|' || PS from goods")),
             QVariant(name + QLatin1Char('|') + description + QStringLiteral("|4000")));
    // The next opening, for a new dish, has both fields editable again.
    whileModal(w.editor, [&] {
        QVERIFY(!control<QLineEdit>(w.editor, "DBEdit2")->isReadOnly());
        QVERIFY(!control<QPlainTextEdit>(w.editor, "DBMemo1")->isReadOnly());
    });
    w.main.action(QStringLiteral("add"))->trigger();
}

void EditorTest::picturesStandUprightWithinTheBound_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QPoint>("red");  // the quarter the red stands in, as the eye sees it
    QTest::addColumn<bool>("whiteGround");

    // The bound is 1024 × 768. A 2048 × 1536 photo halves to 1024 × 768. EXIF 6 stands it upright
    // at 1536 × 2048, which fits as 576 × 768, and the red moves to the top right. EXIF 8 puts the
    // red at the bottom left. EXIF 3 keeps 800 × 600 with the red at the bottom right.
    const QSize photo(2048, 1536);
    QTest::newRow("4:3 JPEG") << "IMG_0001.JPG" << photoBytes(photo, "JPEG", 1, false)
                              << QSize(1024, 768) << QPoint(0, 0) << false;
    QTest::newRow("JPEG turned right (EXIF 6)")
        << "portrait.jpg" << photoBytes(photo, "JPEG", 6, false) << QSize(576, 768) << QPoint(1, 0)
        << false;
    QTest::newRow("JPEG turned left (EXIF 8)")
        << "portrait.jpeg" << photoBytes(photo, "JPEG", 8, false) << QSize(576, 768) << QPoint(0, 1)
        << false;
    QTest::newRow("JPEG upside down (EXIF 3)")
        << "upside.jpg" << photoBytes(QSize(800, 600), "JPEG", 3, false) << QSize(800, 600)
        << QPoint(1, 1) << false;
    // 1600 × 1600 shrinks to 768 × 768, and the transparent ground must come out white.
    QTest::newRow("transparent PNG") << "logo.png" << photoBytes(QSize(1600, 1600), "PNG", 0, true)
                                     << QSize(768, 768) << QPoint(0, 0) << true;
    // 4096 × 512 shrinks to 1024 × 128, and the tall 400 × 1536 bitmap below to 200 × 768.
    QTest::newRow("wide PNG") << "panorama.png" << photoBytes(QSize(4096, 512), "PNG", 0, false)
                              << QSize(1024, 128) << QPoint(0, 0) << false;
    QTest::newRow("GIF that fits")
        << "a.gif" << gifBytes(QSize(300, 200)) << QSize(300, 200) << QPoint(0, 0) << false;
    QTest::newRow("bitmap at the bound") << "a.bmp" << photoBytes(QSize(1024, 768), "BMP", 0, false)
                                         << QSize(1024, 768) << QPoint(0, 0) << false;
    QTest::newRow("tall bitmap") << "tall.bmp" << photoBytes(QSize(400, 1536), "BMP", 0, false)
                                 << QSize(200, 768) << QPoint(0, 0) << false;
    // PNG content under a .jpg name must still load and keep its 64 × 48 size.
    QTest::newRow("PNG named .jpg")
        << "really-a-png.jpg" << photoBytes(QSize(64, 48), "PNG", 0, false) << QSize(64, 48)
        << QPoint(0, 0) << false;
    // Formats of Qt's image-format plugins, which the README promises.
    QTest::newRow("WebP photo") << "photo.webp" << photoBytes(photo, "WEBP", 0, false)
                                << QSize(1024, 768) << QPoint(0, 0) << false;
    QTest::newRow("TIFF scan") << "scan.tif" << photoBytes(QSize(800, 600), "TIFF", 0, false)
                               << QSize(800, 600) << QPoint(0, 0) << false;
}

void EditorTest::picturesStandUprightWithinTheBound() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, stored);
    QFETCH(QPoint, red);
    QFETCH(bool, whiteGround);
    // The format is the name's lower-case suffix. For example, IMG_0001.JPG gives jpg, which must
    // be among the formats the reader supports.
    const QByteArray suffix = QFileInfo(name).suffix().toLower().toLatin1();
    REQUIRE_SERVICE(QImageReader::supportedImageFormats().contains(suffix),
                    "no image-format plugin reads this format (qt6-image-formats-plugins)");
    Session session(QList<Dish>{});  // no dishes, the windows shown
    auto& [folder, answers, w] = session;
    const QString path = folder.path() + QLatin1Char('/') + name;
    QVERIFY(writeFile(path, bytes));
    // chooseAndSave adds the dish as code 90 and returns its stored bitmap.
    const QByteArray bitmap = chooseAndSave(session, path);
    QVERIFY2(answers.messages.isEmpty(), qPrintable(answers.lastText()));
    // The chooser offers every format that can be read.
    QVERIFY2(answers.pictureFilter.contains(QStringLiteral("*.") + QString::fromLatin1(suffix)),
             qPrintable(answers.pictureFilter));
    QVERIFY(bitmap.startsWith("BM"));
    // A 24-bit bitmap at the bound is 1024 × 768 × 3 + 54 = 2,359,350 bytes. Every width here
    // gives rows of a multiple of four bytes.
    QVERIFY(bitmap.size() <= 1024 * 768 * 3 + 54);  // about 2.4 MB at most
    const QImage image = QImage::fromData(bitmap, "BMP");
    QCOMPARE(image.size(), stored);
    QCOMPARE(redQuarter(image), red);
    // The ground is sampled in the quarter diagonally opposite the red. Red at (0, 0) samples
    // (3w/4, 3h/4); red at (1, 0) samples (w/4, 3h/4).
    const QPoint ground((1 - red.x()) * (image.width() * 3 / 4) + red.x() * image.width() / 4,
                        (1 - red.y()) * (image.height() * 3 / 4) + red.y() * image.height() / 4);
    const QColor seen = image.pixelColor(ground);
    // A white ground needs every channel above 230; otherwise the ground must be blue.
    QVERIFY2(whiteGround ? std::min({seen.red(), seen.green(), seen.blue()}) > 230
                         : seen.blue() > 200 && seen.red() < 60,
             qPrintable(seen.name()));
}

void EditorTest::largePicturesAndTheAllocationLimit() {
    // The toolkit's limit made small: a bitmap over it is named too large, with its pixels and
    // the limit; a JPEG of the same size is decoded small and loads.
    const int limit = QImageReader::allocationLimit();
    // The limit is global to QImageReader and is in megabytes, as the expected message shows; the
    // old value is put back further down.
    QImageReader::setAllocationLimit(4);
    Session session(QList<Dish>{});  // no dishes, the windows shown
    auto& [folder, answers, w] = session;
    const QString bitmap = folder.path() + QStringLiteral("/big.bmp");
    const QString jpeg = folder.path() + QStringLiteral("/big.jpg");
    // A 1200 × 1200 bitmap as 32-bit pixels is 5,760,000 bytes, over the 4 MB allowed.
    QVERIFY(writeFile(bitmap, photoBytes(QSize(1200, 1200), "BMP", 0, false)));
    // A 2048 × 1536 JPEG decoded whole would also exceed 4 MB, but it must load and be stored at
    // 1024 × 768.
    QVERIFY(writeFile(jpeg, photoBytes(QSize(2048, 1536), "JPEG", 0, false)));
    answers.pictureName = bitmap;
    whileModal(w.editor, [&] { control<QPushButton>(w.editor, "BitBtn1")->click(); });
    w.main.action(QStringLiteral("add"))->trigger();
    QCOMPARE(answers.texts(),
             QStringList({QStringLiteral("«%1» суреті тым үлкен: 1200 × 1200 пиксель. Программа 4 "
                                         "МБ-қа (шамамен 1 миллион пиксельге) дейінгі суретті "
                                         "ғана аша алады; суретті кішірейтіп сақтаңыз.")
                              .arg(bitmap)}));
    // The refusal is cleared so that the check below sees only what the JPEG produced.
    answers.messages.clear();
    const QImage stored = QImage::fromData(chooseAndSave(session, jpeg), "BMP");
    QImageReader::setAllocationLimit(limit);
    QVERIFY2(answers.messages.isEmpty(), qPrintable(answers.lastText()));
    QCOMPARE(stored.size(), QSize(1024, 768));
}

void EditorTest::pictureBoxesShowTheWholePicture_data() {
    QTest::addColumn<QSize>("picture");
    QTest::newRow("small: its own size") << QSize(6, 4);
    QTest::newRow("wide photo") << QSize(1024, 768);
    QTest::newRow("tall photo") << QSize(300, 900);
    QTest::newRow("long strip") << QSize(1024, 20);
}

void EditorTest::pictureBoxesShowTheWholePicture() {
    QFETCH(QSize, picture);
    Session session(
        {{10, QStringLiteral("Бесбармақ"), QStringLiteral("Ет"), 3500, 180, QStringLiteral("Ет"),
          sampleBitmap(picture.width(), picture.height(), Qt::red)}});
    auto& [folder, answers, w] = session;
    // Checks one picture box. A picture that fits is shown at its own size. A larger one is scaled
    // to touch two sides of the box and keep its shape, with a rounding tolerance of one pixel
    // expressed through cross-multiplication.
    auto check = [&](forms::PictureBox* box) {
        const QSize room = box->contentsRect().size();
        const bool fits = picture.width() <= room.width() && picture.height() <= room.height();
        const QSize shown = box->pixmap().deviceIndependentSize().toSize();
        if (fits) {
            QCOMPARE(shown, picture);
        } else {
            // Whole: inside the box, touching two of its sides, the shape kept.
            QVERIFY(shown.width() <= room.width() && shown.height() <= room.height());
            QVERIFY(shown.width() == room.width() || shown.height() == room.height());
            // For example, for 1024 × 20 the difference w × 20 − h × 1024 may be at most 1024.
            QVERIFY(qAbs(shown.width() * picture.height() - shown.height() * picture.width()) <=
                    std::max(picture.width(), picture.height()));
        }
        // Centred: the red is as far from the left as from the right, and from top and bottom.
        const QImage seen = box->grab().toImage().scaled(box->size());
        // The grab is scaled to the widget size so that a device pixel ratio does not change the
        // measured rectangle.
        QRect red;
        for (int y = 0; y < seen.height(); ++y) {
            for (int x = 0; x < seen.width(); ++x) {
                const QColor c = seen.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 60) {
                    red |= QRect(x, y, 1, 1);
                }
            }
        }
        // The red's bounding box must equal the shown size, and its margins must be equal within
        // one pixel on each axis.
        QCOMPARE(red.size(), shown);
        QVERIFY(qAbs(red.left() - (box->width() - 1 - red.right())) <= 1);
        QVERIFY(qAbs(red.top() - (box->height() - 1 - red.bottom())) <= 1);
    };
    check(control<forms::PictureBox>(w.main, "DBImage1"));
    control<QTableView>(w.main, "DBGrid1")->selectRow(0);
    whileModal(w.editor, [&] { check(control<forms::PictureBox>(w.editor, "DBImage1")); });
    w.main.action(QStringLiteral("change"))->trigger();
}

void EditorTest::numberEditsTakeWholeNumbersOnly_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");  // what the edit holds: every character typed
    // Every character typed is kept, so the number edits filter nothing as keys arrive; the check
    // comes when OK is pressed.
    for (const char* typed : {"12.50", "12,5", "-15", "15-3", "+1e3", "1 0x0"}) {
        QTest::newRow(typed) << QString::fromLatin1(typed) << QString::fromLatin1(typed);
    }
}

void EditorTest::numberEditsTakeWholeNumbersOnly() {
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    Session session(QList<Dish>{});  // no dishes, the windows shown
    auto& [folder, answers, w] = session;
    whileModal(w.editor, [&] {
        // The code, price and time edits are each tried with the same typing.
        for (QLineEdit* edit :
             {control<QLineEdit>(w.editor, "DBEdit1"), control<QLineEdit>(w.editor, "DBEdit5"),
              control<QLineEdit>(w.editor, "DBEdit6")}) {
            edit->clear();
            QTest::keyClicks(edit, typed);
            QCOMPARE(edit->text(), kept);
        }
    });
    w.main.action(QStringLiteral("add"))->trigger();
}

// Numbers typed or pasted into a new dish: stored as the number they read as, or refused
// before anything is written, the field named, its text quoted and focused, all kept as typed.
void EditorTest::typedNumbersAreStoredOrRefused_data() {
    QTest::addColumn<int>("field");  // 0 the code, 3 the price, 4 the time (fill()'s order)
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QVariant>("stored");  // the stored number, or no value for a refusal
    QTest::addColumn<QString>("label");    // the field named by a refusal
    const QVariant refused;
    const QString nbsp = QString(QChar(0x00A0));
    // Zero fractions are read as the whole number, and plain or no-break spaces are read as
    // thousands separators. Any other fraction, a sign, a letter or a currency suffix is refused.
    QTest::newRow("price, comma fraction") << 3 << "1500,00" << false << QVariant(1500) << "";
    QTest::newRow("price, point fraction") << 3 << "1500.00" << false << QVariant(1500) << "";
    QTest::newRow("price, pasted with no-break space")
        << 3 << QStringLiteral("1") + nbsp + QStringLiteral("500") << true << QVariant(1500) << "";
    QTest::newRow("code with a space") << 0 << "1 001" << false << QVariant(1001) << "";
    QTest::newRow("time 0 takes the dish off the list") << 4 << "0" << false << QVariant(0) << "";
    QTest::newRow("price with cents") << 3 << "1500,50" << false << refused << "Сатылым бағасы";
    QTest::newRow("price pasted with its currency")
        << 3 << QStringLiteral("1 500,50тг") << true << refused << "Сатылым бағасы";
    QTest::newRow("negative time") << 4 << "-5" << false << refused << "Дайындалу уақыты";
    QTest::newRow("negative price") << 3 << "-1" << false << refused << "Сатылым бағасы";
    QTest::newRow("code with a letter") << 0 << QStringLiteral("12а") << true << refused << "Коды";
}

void EditorTest::typedNumbersAreStoredOrRefused() {
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(bool, pasted);
    QFETCH(QVariant, stored);
    QFETCH(QString, label);
    Session session(editorMenu());
    auto& [folder, answers, w] = session;
    const char* const names[] = {"DBEdit1", "DBEdit2", "DBEdit3", "DBEdit5", "DBEdit6"};
    QStringList values = {"40", "Палау", "Күріш", "900", "75"};
    // The tested field is emptied first, so the typed or pasted text is its whole content.
    values[field].clear();
    QVariant code = 40;
    whileModal(w.editor, [&] {
        fill(w.editor, values, QStringLiteral("Қой еті мен күріш"));
        auto* edit = control<QLineEdit>(w.editor, names[field]);
        if (pasted) {
            // A paste goes through the system clipboard, so the no-break space arrives the way a
            // user's paste would bring it.
            QGuiApplication::clipboard()->setText(typed);
            edit->paste();
        } else {
            QTest::keyClicks(edit, typed);
        }
        control<QPushButton>(w.editor, "BitBtn2")->click();
        // An accepted number closes the dialog; the stored value is checked after the action
        // returns.
        if (stored.isValid()) {
            QVERIFY2(!w.editor.isVisible(), qPrintable(answers.lastText()));
            return;
        }
        QVERIFY(w.editor.isVisible());
        QCOMPARE(answers.messages.size(), 1);
        QCOMPARE(answers.messages[0].kind, ui::MessageKind::Warning);
        QVERIFY2(answers.lastText().startsWith(
                     QStringLiteral("«%1» өрісіне жазылған «%2»").arg(label, typed)),
                 qPrintable(answers.lastText()));
        QCOMPARE(w.editor.focusWidget(), edit);
        QCOMPARE(edit->text(), typed);
        QCOMPARE(control<QLineEdit>(w.editor, "DBEdit2")->text(), QStringLiteral("Палау"));
        // After a refusal the dialog is still open, so the test closes it here.
        w.editor.reject();
    });
    w.main.action(QStringLiteral("add"))->trigger();
    // When the code itself is the field under test, the row is found by the stored code instead of
    // 40.
    if (field == 0) {
        code = stored;
    }
    // Column names by fill() index; entries 1 and 2 are never used because only numeric fields are
    // tested.
    const char* const columns[] = {"Code", "", "", "PS", "Vozr"};
    if (!stored.isValid()) {
        QCOMPARE(folder.scalar(QStringLiteral("select count(*) from goods")).toInt(), 3);
        return;
    }
    const QVariant value = folder.scalar(
        QStringLiteral("select %1 from goods where Code = ?").arg(columns[field]), {code});
    QCOMPARE(value, QVariant(stored.toLongLong()));
}

// A changed code takes the dish's order lines along; a code that holds the lines of a deleted
// dish asks first whether they count for the dish saved, and "No" writes nothing.
void EditorTest::codesKeepTheirOrders_data() {
    QTest::addColumn<bool>("adding");  // else changing Манты (20) to the code
    QTest::addColumn<bool>("yes");
    QTest::newRow("new dish, yes") << true << true;
    QTest::newRow("new dish, no") << true << false;
    QTest::newRow("changed code, yes") << false << true;
    QTest::newRow("changed code, no") << false << false;
}

void EditorTest::codesKeepTheirOrders() {
    QFETCH(bool, adding);
    QFETCH(bool, yes);
    Session session(editorMenu());
    auto& [folder, answers, w] = session;
    // Code 10 has two lines (2025-03-01 and 2025-03-09) and code 20 has one, which sets the counts
    // and the date range in the question.
    folder.addOrder(10, QStringLiteral("Асан"), 1, 3500, QStringLiteral("2025-03-01"));
    folder.addOrder(10, QStringLiteral("Асан"), 2, 3500, QStringLiteral("2025-03-09"));
    folder.addOrder(20, QStringLiteral("Әсел"), 3, 2000, QStringLiteral("2025-03-05"));
    // Бесбармақ (10) deleted through the list: its name is kept.
    control<QTableView>(w.main, "DBGrid1")->selectRow(0);
    // The single true answers the delete confirmation.
    answers.answers = {true};
    w.main.action(QStringLiteral("delete"))->trigger();
    QCOMPARE(folder.scalar(QStringLiteral("select Nm from goods_deleted where Code = 10")),
             QVariant(QStringLiteral("Бесбармақ")));

    answers.answers = {yes};
    answers.questions.clear();
    // Once Бесбармақ is deleted, row 0 of the reopened list is Манты.
    if (!adding) {
        w.main.reopenList();
        control<QTableView>(w.main, "DBGrid1")->selectRow(0);  // Манты
    }
    whileModal(w.editor, [&] {
        if (adding) {
            fill(w.editor, {"10", "Қуырдақ", "Ет", "2500", "30"}, QStringLiteral("Бауыр"));
        } else {
            QCOMPARE(control<QLineEdit>(w.editor, "DBEdit2")->text(), QStringLiteral("Манты"));
            control<QLineEdit>(w.editor, "DBEdit1")->setText(QStringLiteral("10"));
        }
        control<QPushButton>(w.editor, "BitBtn2")->click();
        // "Yes" saves and closes the dialog; "No" leaves it open with code 10 still typed, and the
        // test closes it.
        QCOMPARE(w.editor.isVisible(), !yes);
        QCOMPARE(answers.questions.size(), 1);
        const QString name = adding ? QStringLiteral("Қуырдақ") : QStringLiteral("Манты");
        // The question names the code, the deleted dish, its two lines with their dates in the
        // locale's short format, and the dish being saved.
        const QString question =
            QStringLiteral(
                "10 коды бұрын өшірілген «Бесбармақ» тағамына тиесілі болған; оның 2 "
                "тапсырыс жолы қалған (%1 – %2).\nБұл тапсырыстар «%3» "
                "тағамына есептелсін бе?")
                .arg(QLocale().toString(QDate(2025, 3, 1), QLocale::ShortFormat),
                     QLocale().toString(QDate(2025, 3, 9), QLocale::ShortFormat), name);
        QVERIFY2(answers.questions[0].contains(question), qPrintable(answers.questions[0]));
        if (!yes) {
            QCOMPARE(control<QLineEdit>(w.editor, "DBEdit1")->text(), QStringLiteral("10"));
            w.editor.reject();
        }
    });
    w.main.action(adding ? QStringLiteral("add") : QStringLiteral("change"))->trigger();

    // The lines under each code, and whether the deleted dish's name is still kept.
    const auto lines = [&](int code) {
        return folder.scalar(QStringLiteral("select count(*) from orders where code = ?"), {code})
            .toInt();
    };
    // kept is 1 while the deleted dish's name is still in goods_deleted for code 10.
    const int kept =
        folder.scalar(QStringLiteral("select count(*) from goods_deleted where Code = 10")).toInt();
    if (!yes) {
        QCOMPARE(folder.scalar(QStringLiteral("select count(*) from goods")).toInt(), 2);
        // After "No" nothing moves: two dishes remain, the lines stay 2 under code 10 and 1 under
        // code 20, and the name is still kept.
        QCOMPARE(std::tuple(lines(10), lines(20), kept), std::tuple(2, 1, 1));
        return;
    }
    // After "Yes" a new dish takes the two lines of code 10. A changed Манты brings its own line
    // along, giving 3 under code 10 and none under 20. The kept name is removed in both cases.
    QCOMPARE(std::tuple(lines(10), lines(20), kept), std::tuple(adding ? 2 : 3, adding ? 1 : 0, 0));
    // The orders view's join shows them under the dish now holding the code.
    QCOMPARE(folder
                 .scalar(QStringLiteral("select count(*) from orders o, goods g where o.code = "
                                        "g.code and g.Code = 10"))
                 .toInt(),
             lines(10));
}

void EditorTest::unreadableBaseKeepsTheEditorClosed() {
    // With no data folder the base cannot be opened. The singleShot records whether the editor
    // ever became visible and closes it so the test cannot hang.
    Session session(false);  // no data folder at all
    auto& [folder, answers, w] = session;
    w.show();
    answers.messages.clear();
    bool opened = false;
    QTimer::singleShot(0, &w.editor, [&] {
        opened = w.editor.isVisible();
        w.editor.done(QDialog::Rejected);
    });
    w.main.action(QStringLiteral("add"))->trigger();
    QCoreApplication::processEvents();
    QVERIFY(!opened);
    QCOMPARE(answers.messages.size(), 1);
    QVERIFY(answers.lastText().startsWith(QStringLiteral("unable to open database file")));
    // The title stays the dialog's initial one and is not switched to the insert-mode title, which
    // shows the editor was never prepared.
    QCOMPARE(w.editor.windowTitle(), QStringLiteral("Жаңа тағам қосу"));
}

void EditorTest::saveAfterARefusedSearchClosesTheEditor() {
    Session session(editorMenu());
    auto& [folder, answers, w] = session;
    // A price search for "abc" is refused, so the list stays closed while a dish is added.
    control<QRadioButton>(w.main, "RadioButton2")->click();
    control<QLineEdit>(w.main, "Edit1")->setText(QStringLiteral("abc"));
    control<QPushButton>(w.main, "BitBtn1")->click();  // refused: the list stays closed
    answers.messages.clear();
    bool ran = false;
    whileModal(w.editor, [&] {
        ran = true;
        fill(w.editor, {"50", "Самса", "Қамыр", "600", "40"}, QStringLiteral("Етті"));
        control<QLineEdit>(w.editor, "DBEdit3")
            ->setText(QString(1000000, QChar(0x049B)));  // a long paste, kept whole
        QCOMPARE(control<QLineEdit>(w.editor, "DBEdit3")->text().size(), 1000000);
        control<QPushButton>(w.editor, "BitBtn2")->click();
        QVERIFY(!w.editor.isVisible());  // saved, so closed: a second OK cannot save twice
    });
    w.main.action(QStringLiteral("add"))->trigger();
    QVERIFY(ran);
    QCOMPARE(folder.scalar(QStringLiteral("select length(Tys) from goods where Code = 50")).toInt(),
             1000000);
    // The only message is the refusal, shown again when the list reopens after the save.
    QCOMPARE(answers.messages.size(), 1);  // the refusal, shown again by the list's reopening
    QVERIFY(answers.lastText().startsWith(QStringLiteral("'abc'")));
}

void EditorTest::anotherCopysWorkIsNotOverwritten_data() {
    // While the dialog is open the other copy renames code 10, replaces its picture, or deletes
    // it. The save must then be refused, leaving the other copy's work as it was.
    QTest::addColumn<QString>("elsewhere");  // what the other running copy does meanwhile
    QTest::addColumn<QString>("nameAfter");
    QTest::newRow("renamed") << "update goods set Nm = 'Бауырсақ' where Code = 10"
                             << "Бауырсақ";
    QTest::newRow("new picture") << "update pictures set Img = x'00' where Code = 10"
                                 << "Бесбармақ";
    QTest::newRow("deleted") << "delete from goods where Code = 10"
                             << "";
}

void EditorTest::anotherCopysWorkIsNotOverwritten() {
    QFETCH(QString, elsewhere);
    QFETCH(QString, nameAfter);
    Session session(editorMenu());
    auto& [folder, answers, w] = session;
    control<QTableView>(w.main, "DBGrid1")->selectRow(0);  // Бесбармақ, code 10
    bool ran = false;
    whileModal(w.editor, [&] {
        ran = true;
        folder.db().exec(elsewhere);
        control<QLineEdit>(w.editor, "DBEdit5")->setText(QStringLiteral("777"));
        control<QPushButton>(w.editor, "BitBtn2")->click();
        QVERIFY(w.editor.isVisible());  // nothing saved: the dialog stays, as typed
        QCOMPARE(control<QLineEdit>(w.editor, "DBEdit5")->text(), QStringLiteral("777"));
    });
    w.main.action(QStringLiteral("change"))->trigger();
    QVERIFY(ran);
    QCOMPARE(answers.messages.size(), 1);
    QVERIFY2(
        answers.lastText().startsWith(QStringLiteral("Тағам осы терезеде ашылғаннан кейін оны "
                                                     "бағдарламаның басқа көшірмесі өзгертті")),
        qPrintable(answers.lastText()));
    // For the deleted row, no name is found, which reads as an empty string.
    QCOMPARE(folder.scalar(QStringLiteral("select Nm from goods where Code = 10")).toString(),
             nameAfter);
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from goods where PS = 777")).toInt(), 0);
}

void EditorTest::lockedBaseWaitsThenSaysSoAndKeepsTheTyping() {
    Session session(editorMenu());
    auto& [folder, answers, w] = session;
    // The test's own connection holds an exclusive lock until the rollback below, so the editor's
    // write must fail.
    folder.db().exec(QStringLiteral("BEGIN EXCLUSIVE"));  // another program writing, for long
    QElapsedTimer waited;
    whileModal(w.editor, [&] {
        fill(w.editor, {"50", "Самса", "Қамыр", "600", "40"}, QStringLiteral("Етті"));
        waited.start();
        control<QPushButton>(w.editor, "BitBtn2")->click();
        // Somewhat under five seconds is allowed, because the message reports a five-second wait.
        QVERIFY(waited.elapsed() >= 4500);  // the busy wait came first
        QVERIFY(w.editor.isVisible());
        QCOMPARE(control<QLineEdit>(w.editor, "DBEdit2")->text(),
                 QStringLiteral("Самса"));  // nothing typed lost
    });
    w.main.action(QStringLiteral("add"))->trigger();
    // The lock is released before the base is read for the checks.
    folder.db().exec(QStringLiteral("ROLLBACK"));
    QCOMPARE(answers.messages.size(), 1);
    QVERIFY2(answers.lastText().contains(QStringLiteral("5 секунд бойы құлыптап ұстады; ештеңе "
                                                        "жазылмады, сәлден соң")),
             qPrintable(answers.lastText()));
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from goods")).toInt(), 3);
}

void EditorTest::hostileTextIsKeptExactly_data() {
    QTest::addColumn<QString>("text");
    // The texts cover quotes, LIKE wildcards, text shaped like SQL, a long run of one letter,
    // control characters, a right-to-left override, emoji joined by a zero-width joiner, and mixed
    // line breaks.
    QTest::newRow("quotes") << QStringLiteral("O'Brien \"қызыл\" `x`");
    QTest::newRow("backslash and wildcards") << QStringLiteral("a\\b %_% 100%");
    QTest::newRow("statement") << QStringLiteral("x'); drop table goods; --");
    QTest::newRow("10 000 characters") << QString(10000, QChar(0x04E9));
    QTest::newRow("control characters") << QStringLiteral("a\tb\x01c\x7F");
    QTest::newRow("right to left") << QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u202Eabc");
    QTest::newRow("emoji") << QStringLiteral("Шай ☕🍲👨‍🍳");
    QTest::newRow("line breaks") << QStringLiteral("бір\nекі\r\nүш");
}

void EditorTest::hostileTextIsKeptExactly() {
    QFETCH(QString, text);
    Session session(editorMenu());
    auto& [folder, answers, w] = session;
    whileModal(w.editor, [&] {
        // The same text goes into the name, the group and the description.
        fill(w.editor, {"77", text, text, "5", "5"}, text);
        control<QPushButton>(w.editor, "BitBtn2")->click();
    });
    w.main.action(QStringLiteral("add"))->trigger();
    QVERIFY2(answers.messages.isEmpty(), qPrintable(answers.lastText()));
    QCOMPARE(folder.scalar(QStringLiteral("select Nm from goods where Code = 77")).toString(),
             text);
    // The description box holds lines: a CR LF in it is one line break.
    QCOMPARE(folder.scalar(QStringLiteral("select Comm from goods where Code = 77")).toString(),
             QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // A search for the whole text finds exactly that dish.
    control<QLineEdit>(w.main, "Edit1")->setText(text);
    control<QPushButton>(w.main, "BitBtn1")->click();
    // A search for the whole text must find only this dish, so its wildcards and quotes match only
    // as plain characters.
    QCOMPARE(w.main.Query1->recordCount(), 1);
    QCOMPARE(w.main.Query1->fieldByName(QStringLiteral("Code")).asInteger(), 77);
    // Its report keeps one item per line: the cell is one line of its own.
    w.main.action(QStringLiteral("report"))->trigger();
    QFile report(folder.path() + QStringLiteral("/current.doc"));
    QVERIFY(report.open(QIODevice::ReadOnly));
    const QByteArray written = report.readAll();
    // Every line feed in the report belongs to a CR LF, so none of the text's own breaks reaches
    // the file on its own.
    QCOMPARE(written.count("\r\n"), written.count('\n'));
    // The report must have 3 + 1 + 4 + 1 + 7 + 1 = 17 lines, whatever breaks the text holds.
    QCOMPARE(written.count("\r\n"), 3 + 1 + 4 + 1 + (2 + 4 + 1) + 1);
    // The same text as a waiter's name: recorded, found by the orders search, reported.
    whileModal(w.order, [&] {
        // The same text becomes a waiter's name on an order of quantity 2.
        control<QLineEdit>(w.order, "Edit1")->setText(text);
        control<QLineEdit>(w.order, "Edit2")->setText(QStringLiteral("2"));
        control<QPushButton>(w.order, "BitBtn1")->click();
    });
    w.main.action(QStringLiteral("order"))->trigger();
    QCOMPARE(folder.scalar(QStringLiteral("select fio from orders")).toString(), text);
    whileModal(w.orders, [&] {
        control<QLineEdit>(w.orders, "Edit1")->setText(text);
        // BitBtn2 searches the orders by the waiter's name; BitBtn1 then writes the table read
        // below from current.xls.
        control<QPushButton>(w.orders, "BitBtn2")->click();
        QCOMPARE(w.orders.Query1.recordCount(), 1);
        control<QPushButton>(w.orders, "BitBtn1")->click();
        w.orders.close();
    });
    w.main.action(QStringLiteral("orders"))->trigger();
    QFile orders(folder.path() + QStringLiteral("/current.xls"));
    QVERIFY(orders.open(QIODevice::ReadOnly));
    const QByteArray table = orders.readAll();
    QCOMPARE(table.count("\r\n"), table.count('\n'));
    // The orders table must have 3 + 6 + 1 + 8 + 1 = 19 lines, again unaffected by the text's
    // breaks.
    QCOMPARE(table.count("\r\n"), 3 + 6 + 1 + (1 + 6 + 1) + 1);
    QVERIFY2(answers.messages.size() == 1, qPrintable(answers.texts().join(u'|')));  // the count
}

QTEST_MAIN(EditorTest)
#include "tst_editor.moc"
