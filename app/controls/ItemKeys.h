#pragma once
// Keys of tree and list rows: a row of record number 12 has the key "k12" (a letter, then the
// number); the number is the key without its first character. Rows keep their key in the
// Qt::UserRole data of column 0.
//
// Usage:
//   kv::SetItemKey(row, kv::ItemKey(entry.id));        // "k" + id
//   const qint64 id = kv::ItemNumber(row);              // 12 from "k12"
//   kv::ItemKey(id, u'm')                               // another letter: "m12"
#include <QString>
#include <QTreeWidgetItem>

namespace kv {

// `letter` followed by `number`: "k12".
inline QString ItemKey(qint64 number, QChar letter = u'k') { return letter + QString::number(number); }
// The text of a key without its first character: "12" from "k12".
inline QString KeyNumberText(const QString &key) { return key.mid(1); }
// The number of a key: 12 from "k12"; 0 when the rest is not a number.
inline qint64 KeyNumber(const QString &key) { return KeyNumberText(key).toLongLong(); }

inline void SetItemKey(QTreeWidgetItem *item, const QString &key) { item->setData(0, Qt::UserRole, key); }
inline QString ItemKeyOf(const QTreeWidgetItem *item) { return item->data(0, Qt::UserRole).toString(); }
inline qint64 ItemNumber(const QTreeWidgetItem *item) { return KeyNumber(ItemKeyOf(item)); }

}  // namespace kv
