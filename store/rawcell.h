#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace store {

// One cell of a result as the base holds it, for a writer that turns rows into bytes itself
// rather than through a QVariant and a QString a cell. The text's bytes are valid only while
// the row is handed out.
struct RawCell {
    enum Kind : unsigned char {
        Null,
        Integer,   // integer
        Real,      // real
        Text,      // text: the stored bytes, meant as UTF-8 (a blob's bytes too)
        DateText,  // text of a date field: a date when it is "YYYY-MM-DD" (see dateFieldText)
    };
    Kind kind = Null;
    qint64 integer = 0;
    double real = 0;
    QByteArrayView text;
};

}  // namespace store
