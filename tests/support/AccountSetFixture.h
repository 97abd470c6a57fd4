#pragma once
// A fresh account set in temporary program and configuration folders, in use (kv::DataPath and
// kv::DefaultPath) for the life of the object. In a test's server variant (TestEngine.h) the
// account set is a database of its own on the test server, and `path` its URI.
//
// Usage:
//   kvtest::AccountSetFixture data;                        // prog/data/test.dll, delivered content
//   kvtest::AccountSetFixture data(kv::AccountSetContent::Empty, QStringLiteral("prog/data/vlcustom.dll"));
//   QVERIFY(data.created);
//   data.run("insert into cssz(mc,sl,lx) values(?,?,?)", {name, 1, 0});
//   QCOMPARE(data.column("select mc from cssz where lx=0 order by sl"), expected);
// Business rows (customers, records, reminders) and file snapshots: support/AccountSetContents.h.
#include "app/data/AccountSet.h"
#include "app/data/Schema.h"
#include "support/TestEngine.h"
#include "support/TestSupport.h"
#include "syscom/sqlcipher/DbConnection.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace kvtest {

class AccountSetFixture
{
public:
    explicit AccountSetFixture(kv::AccountSetContent content = kv::AccountSetContent::Delivered,
                               const QString &relativePath = QStringLiteral("prog/data/test.dll"))
    {
        QString err;
        if (OnServer()) {
            path = NewServerDatabase();
            created = !path.isEmpty() && kv::CreateServerAccountSet(path, content, err);
        } else {
            path = folders.path(relativePath);
            QDir().mkpath(QFileInfo(path).absolutePath());
            created = kv::CreateAccountSetFile(path, content, err);
        }
        if (!created)
            qWarning("account set not created: %s", qPrintable(err));
        kv::DataPath = path;
        kv::DefaultPath = path;
    }
    ~AccountSetFixture()
    {
        kv::DataPath.clear();
        kv::DefaultPath.clear();
        if (OnServer())
            DropServerDatabase(path);
    }
    AccountSetFixture(const AccountSetFixture &) = delete;
    AccountSetFixture &operator=(const AccountSetFixture &) = delete;

    // A path under the temporary root.
    QString pathOf(const QString &relative) const { return folders.path(relative); }

    // Runs `sql` straight on the file. Rows inserted or updated so are then brought to the form
    // the program's stores write (dates in ISO form, a birthday's month and day beside it), as an
    // older file's rows are when it is upgraded: a test may write a date in an older form
    // ("2024/3/7 9:05") or a birth date alone.
    bool run(const QString &sql, std::initializer_list<QVariant> values = {})
    {
        vl::DbConnection cn(path, kv::DbPassword);
        const bool ok = cn.exec(sql, values).isActive();
        if (!ok)
            qWarning("%s: %s", qPrintable(sql), qPrintable(cn.errorText()));
        const QString verb = sql.trimmed().left(6).toLower();
        QString err;
        if (ok && (verb == QLatin1String("insert") || verb == QLatin1String("update")) && !kv::NormaliseStoredDates(cn, err))
            qWarning("dates not normalised: %s", qPrintable(err));  // a test that dropped a table
        return ok;
    }

    // From now on every `event` ("insert", "update", "delete") on `table` fails with `message`
    // (a trigger, written for the engine in use).
    bool refuse(const QString &event, const QString &table, const QString &message)
    {
        const QString name = QStringLiteral("refuse_%1_%2").arg(event, table);
        if (!OnServer())
            return run(QStringLiteral("create trigger %1 before %2 on %3 begin select raise(abort,'%4'); end")
                           .arg(name, event, table, message));
        return run(QStringLiteral("create function %1() returns trigger language plpgsql as $$ begin raise exception '%2';"
                                  " end $$")
                       .arg(name, message))
            && run(QStringLiteral("create trigger %1 before %2 on %3 for each row execute function %1()")
                       .arg(name, event, table));
    }

    // Takes back refuse(event, table, ...).
    bool allow(const QString &event, const QString &table)
    {
        const QString name = QStringLiteral("refuse_%1_%2").arg(event, table);
        return run(OnServer() ? QStringLiteral("drop trigger %1 on %2").arg(name, table)
                              : QStringLiteral("drop trigger %1").arg(name));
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
