#pragma once
// The rows the customer form works on: a customer with its categories, a category, a membership
// of a customer in a category, and a business record.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

namespace kv {

// One row of CustomLb.
struct CategoryRow {
    qint64 id = 0;
    qint64 parentId = 0;  // 0: a top-level category
    QString code;
    QString mc;
};

// A customer filed in a category (ACustomAndClass joined with Acustom).
struct Membership {
    qint64 categoryId = 0;
    qint64 customerId = 0;
    QString name1;
};

// The columns of Acustom that the customer form shows and writes.
struct CustomerRecord {
    qint64 id = 0;
    QString number1, name1, jm, jc, address;
    QString tel1, tel2, tel3, mobile, homeTel, fax, email, yb, lxr, bz;
    QString zyd, myd, yhd, khly, zhpj, qq, msn;
    QDate birthDate;  // null when not stored
    QString birthdayPrompt;  // "Y" or "N"
};

// One row of ACustomOperation.
struct BusinessRecord {
    qint64 id = 0;
    qint64 customerId = 0;
    QDateTime rq;  // invalid when not stored
    QString manager, lx, zyd, myd, yhd, nr;
    QVariant je;   // a number, or null
    QString ywlx, qtjg;
};

}  // namespace kv
