#pragma once
// The structural check of a decrypted account set (PlainImage): as strong as SQLite's integrity
// check, in a fraction of its time, on two threads.
//
// SQLite's quick check proves the structure: every page in use exactly once or free, every
// b-tree well formed, the rows of every table in order. What the integrity check adds is that
// every index holds its table's rows: it looks every row up in every index, one search per row
// and index, which is most of its time. Here each index is read in order once instead, straight
// from its b-tree pages: its entries must be strictly ascending (as the index's collations
// order them) and, as a multiset, equal to the entries its table's rows make (compared by count
// and by a sum of hashes of the entries). An index that passes holds exactly the right entries in
// the right order, so every search in it finds what it should, which is what the integrity
// check's searches prove. Indexes this cannot read (on expressions, with collations of their
// own, of tables without rowids) make the whole check fall back to SQLite's integrity check.
#include "syscom/VlSysComExport.h"

#include <QString>

#include <functional>

namespace vl {

class PlainImage;

struct ImageCheckResult {
    bool whole = false;
    qint64 page = 0;   // the page the damage was found on, where known
    QString detail;    // what was found (SQLite's words, or which index is wrong)
};

// Checks the database in `image` (pages of `pageSize` bytes). `partDone`, when given, is called
// on the calling thread as parts of the check end (done, all), for a progress report.
VLSYSCOM_EXPORT ImageCheckResult CheckPlainImage(const PlainImage &image, int pageSize,
                                                 const std::function<void(int done, int all)> &partDone = {});

}  // namespace vl
