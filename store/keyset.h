#pragma once

#include <QString>

namespace store {

// How a statement is read in pages: the key its rows come in (the scan's own order, so the
// rows keep the order the statement gives them), as statement lines that follow its filter.
// A query given a keyset reads on demand: its first line stands for the select the keyset
// pages, and the lines after it are the filter.
struct Keyset {
    QString keyedSelect;  // the select with the key as its first column
    QString range;        // keys after the first value, up to and with the second
    QString ascending;    // in key order: limit, offset
    QString descending;   // against key order: limit, offset
    QString count;        // counts what the select yields, in front of the same filter
    QString bounds;       // the table's smallest and largest key
};

}  // namespace store
