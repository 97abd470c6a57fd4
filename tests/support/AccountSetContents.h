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
#include "syscom/sqlcipher/DbConnection.h"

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

}  // namespace kvtest
