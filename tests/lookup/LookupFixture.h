#pragma once
// A fresh account set in temporary folders, in use (kv::DataPath) for the life of the object.
#include "app/data/AccountSet.h"
#include "app/data/Schema.h"
#include "support/TestSupport.h"
#include "syscom/DbConnection.h"

#include <QSqlQuery>

namespace kvtest {

class AccountSetFixture
{
public:
    explicit AccountSetFixture(kv::AccountSetContent content = kv::AccountSetContent::Delivered)
    {
        path = folders.path(QStringLiteral("prog/data/test.dll"));
        QString err;
        created = kv::CreateAccountSetFile(path, content, err);
        if (!created)
            qWarning("account set not created: %s", qPrintable(err));
        kv::DataPath = path;
    }
    ~AccountSetFixture() { kv::DataPath.clear(); }

    bool run(const QString &sql, std::initializer_list<QVariant> values = {})
    {
        vl::DbConnection cn(path, kv::DbPassword);
        const bool ok = cn.exec(sql, values).isActive();
        if (!ok)
            qWarning("%s: %s", qPrintable(sql), qPrintable(cn.errorText()));
        return ok;
    }

    // The first column of every row of `sql`, as text.
    QStringList column(const QString &sql, std::initializer_list<QVariant> values = {}) const
    {
        vl::DbConnection cn(path, kv::DbPassword);
        QSqlQuery q = cn.exec(sql, values);
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    TempFolders folders;
    QString path;
    bool created = false;
};

}  // namespace kvtest
