#pragma once
// Account sets with business rows, snapshots of their contents and of their bytes, for the
// backup, restore and clearing tests and for any test that needs customers in an account set.
//
// Usage:
//   QVERIFY(kvtest::makeAccountSet(path));
//   QVERIFY(kvtest::addBusinessRows(path, 20, QStringLiteral("A")));   // 20 customers tagged "A"
//   const QStringList before = kvtest::snapshot(path);                  // every row as text
#include "app/data/AccountSet.h"
#include "app/data/Dbms.h"
#include "app/data/Schema.h"
#include "app/data/SqlDialect.h"
#include "syscom/sqlcipher/DbConnection.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTest>

namespace kvtest {

inline const QStringList kBusinessTables{QStringLiteral("ACustomAndClass"), QStringLiteral("ACustom"),
                                         QStringLiteral("ACustomOperation"), QStringLiteral("prompt"),
                                         QStringLiteral("CustomLb")};
inline const QStringList kKeptTables{QStringLiteral("cssz"),       QStringLiteral("user1"),
                                     QStringLiteral("ApowerMain"), QStringLiteral("apower"),
                                     QStringLiteral("prompt_class"), QStringLiteral("idtable")};

inline bool makeAccountSet(const QString &path)
{
    QString err;
    const bool ok = kv::CreateAccountSetFile(path, kv::AccountSetContent::Delivered, err);
    if (!ok)
        qWarning("%s", qPrintable(err));
    return ok;
}

// Adds `customers` customers, each in a new category, with one business record and one
// reminder; numbers come from the counters as the program's forms take them. `tag` marks the
// rows so that two states of one file can be told apart.
inline bool addBusinessRows(const QString &path, int customers, const QString &tag)
{
    vl::DbConnection cn(path, kv::DbPassword);
    if (!cn.isOpen())
        return false;
    vl::Transaction tx(cn);
    for (int i = 0; i < customers; ++i) {
        const qint64 classId = kv::GetNewId(cn, QStringLiteral("CustomLb")).value_or(0);
        const qint64 customId = kv::GetNewId(cn, QStringLiteral("CustomLb")).value_or(0);
        const qint64 operationId = kv::GetNewId(cn, QStringLiteral("ACustomOperation")).value_or(0);
        const qint64 promptId = kv::GetNewId(cn, QStringLiteral("prompt")).value_or(0);
        if (classId == 0 || customId == 0 || operationId == 0 || promptId == 0)
            return false;
        const QString name = tag + QStringLiteral("客户'%1").arg(i);
        const bool ok = cn.exec(QStringLiteral("insert into CustomLb(id,parentid,code,mc) values(?,0,?,?)"),
                                {classId, QStringLiteral("L%1").arg(i), tag + QStringLiteral("类别")})
                            .isActive()
            && cn.exec(QStringLiteral("insert into Acustom(ID,number1,name1,address,bz) values(?,?,?,?,?)"),
                       {customId, tag + QString::number(i), name, QStringLiteral("地址 100%"),
                        QString(200, QChar(u'备'))})
                   .isActive()
            && cn.exec(QStringLiteral("insert into ACustomAndClass(custom_id,customclass_id) values(?,?)"),
                       {customId, classId})
                   .isActive()
            && cn.exec(QStringLiteral("insert into ACustomOperation(id,Custom_Id,rq,nr,je) values(?,?,?,?,?)"),
                       {operationId, customId, QStringLiteral("2024-03-07 15:30:12"), name, 12.5})
                   .isActive()
            && cn.exec(QStringLiteral("insert into prompt(id,content,rq,khid,tag) values(?,?,?,?,0)"),
                       {promptId, name, QStringLiteral("2024-03-08"), customId})
                   .isActive();
        if (!ok)
            return false;
    }
    return tx.commit();
}

// Every row of every table, as text, in a fixed order; empty when the file does not open.
inline QStringList snapshot(const QString &path)
{
    QStringList rows;
    vl::DbConnection cn(path, kv::DbPassword);
    if (!cn.isOpen())
        return rows;
    for (const QString &table : kBusinessTables + kKeptTables) {
        QSqlQuery q = cn.exec(QStringLiteral("select * from ") + table + QStringLiteral(" order by 1, 2"));
        if (!q.isActive()) {
            rows << table + QStringLiteral(": missing");
            continue;
        }
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i).toString();
            rows << table + QLatin1String(": ") + values.join(QLatin1Char('|'));
        }
    }
    return rows;
}

// Every row of every table of an account set, file or server (the server's version table
// aside): table name in lower case -> its rows, each column named, sorted. Two engines' copies
// of one account set compare equal whatever order their rows come in.
using Contents = QMap<QString, QStringList>;

inline QString valueText(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("<null>");
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::Double:
        return QString::number(v.toDouble());
    default:
        return v.toString();
    }
}

inline Contents contents(const QString &path)
{
    Contents out;
    vl::DbConnection cn(path, kv::DbPassword);
    QSqlQuery tables = cn.exec(kv::sql::TableNames(cn));
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    for (const QString &table : names) {
        if (table.compare(QLatin1String("kv_schema_version"), Qt::CaseInsensitive) == 0)
            continue;
        QSqlQuery q = cn.exec(QStringLiteral("select * from ") + table);
        QStringList rows;
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << q.record().fieldName(i).toLower() + QLatin1Char('=') + valueText(q.value(i));
            rows << values.join(QLatin1Char('|'));
        }
        rows.sort();
        out.insert(table.toLower(), rows);
    }
    return out;
}

inline int rowCount(const QString &path, const QString &table)
{
    vl::DbConnection cn(path, kv::DbPassword);
    const QVariant n = cn.scalar(QStringLiteral("select count(*) from ") + table);
    return n.isValid() ? n.toInt() : -1;
}

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<no file>");
    return f.readAll();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Names in `folder` that look like a copy left behind (temporary file or journal).
inline QStringList leftovers(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.tmp"), QStringLiteral("*-journal")}, QDir::Files | QDir::Hidden);
}

// Overwrites bytes in the last pages of an encrypted file, so that reading them fails while the
// schema at the start still reads.
inline bool damageTail(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || f.size() < 32 * 1024)
        return false;
    f.seek(f.size() - 3 * 1024 + 100);
    return f.write(QByteArray(64, '\x5a')) == 64;
}

// The ways a backup or an account set can be damaged that only a check of the whole file finds.
inline const QStringList kDamageKinds{QStringLiteral("zero page in the middle"), QStringLiteral("zero page 1"),
                                      QStringLiteral("truncated by one page"),   QStringLiteral("sparse file"),
                                      QStringLiteral("sparse past its end"),     QStringLiteral("flipped byte")};

// Damages the account set `path` (pages of 1024 bytes) in the way `kind` names (kDamageKinds),
// or replaces it by a file that is whole but no account set: "another key" or "plain SQLite"
// (both hold the tables ACustom and cssz). `page` is set to the page the damage starts at, 0
// when no page is to blame (a file of the wrong length, a file that is not damaged).
inline bool damageFile(const QString &path, const QString &kind, qint64 &page)
{
    constexpr qint64 kPage = 1024;
    page = 0;
    if (kind == QLatin1String("another key") || kind == QLatin1String("plain SQLite")) {
        if (!QFile::remove(path))
            return false;
        const bool plain = kind == QLatin1String("plain SQLite");
        vl::DbConnection cn(path, plain ? QString() : QStringLiteral("another key"),
                            plain ? QStringLiteral("KV_CREATE;KV_PLAINTEXT") : QStringLiteral("KV_CREATE"));
        return cn.exec(QStringLiteral("create table ACustom(id integer)")).isActive()
            && cn.exec(QStringLiteral("create table cssz(id integer)")).isActive();
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || f.size() % kPage != 0 || f.size() < 16 * kPage)
        return false;
    const qint64 pages = f.size() / kPage;
    const qint64 middle = pages / 2;
    if (kind == QLatin1String("zero page in the middle")) {
        page = middle;
        return f.seek((middle - 1) * kPage) && f.write(QByteArray(kPage, '\0')) == kPage;
    }
    if (kind == QLatin1String("zero page 1")) {
        page = 1;
        return f.write(QByteArray(kPage, '\0')) == kPage;
    }
    if (kind == QLatin1String("truncated by one page"))
        return f.resize((pages - 1) * kPage);
    if (kind == QLatin1String("sparse file")) {
        // The same bytes written again around a hole of three pages, which reads as zeros.
        page = middle;
        const QByteArray bytes = f.readAll();
        const qint64 resume = (middle + 2) * kPage;
        return f.resize(0) && f.seek(0) && f.write(bytes.left((middle - 1) * kPage)) == (middle - 1) * kPage
            && f.seek(resume) && f.write(bytes.mid(resume)) == bytes.size() - resume;
    }
    if (kind == QLatin1String("sparse past its end"))
        return f.resize((pages + 8) * kPage);
    if (kind == QLatin1String("flipped byte")) {
        page = middle;
        char byte = 0;
        return f.seek((middle - 1) * kPage + 200) && f.getChar(&byte) && f.seek((middle - 1) * kPage + 200)
            && f.putChar(char(byte ^ 0x01));
    }
    return false;
}

}  // namespace kvtest
