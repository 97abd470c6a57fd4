#include "app/main/Navigation.h"

#include "app/data/AccountSet.h"
#include "app/data/Dbms.h"
#include "syscom/files/Comm_oper.h"

namespace kv {

Outcome NavigationStore::groups(QList<NavGroup> &out)
{
    out.clear();
    QList<NavGroup> groups;
    {
        QSqlQuery q = m_cn.exec(QStringLiteral("select maincode,mainname from ApowerMain order by order1"));
        if (!q.isActive())
            return fail();
        while (q.next())
            groups.append(NavGroup{q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), {}});
    }
    for (NavGroup &group : groups) {
        QSqlQuery q = m_cn.exec(QStringLiteral("select powercode,powername\r\nfrom apower where parentmenu=? order by order1"),
                                {group.code});
        if (!q.isActive())
            return fail();
        while (q.next())
            group.entries.append(NavEntry{q.value(0).toString(), q.value(1).toString()});
    }
    out = std::move(groups);
    return Outcome::Done;
}

bool ShowTodayAtStart()
{
    const QString value = Comm_oper()
                              .GetINI(ShowAtStartIniPath(), QStringLiteral("VUSOFT"), QStringLiteral("IfDisplayWhenRun"),
                                      QString())
                              .trimmed();
    if (value.isEmpty())
        return true;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && number == 1.0;
}

}  // namespace kv
