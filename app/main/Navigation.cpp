/*
 * Reads the navigation tree in two passes: one query for the groups in order1 order, then one
 * query per group for its entries. It also reads a start-up switch from an ini file. Groups are
 * collected in a local list and moved into the caller's list only at the end.
 */
#include "app/main/Navigation.h"

#include "app/data/AccountSet.h"
#include "app/data/Dbms.h"
#include "app/data/TableColumns.h"
#include "syscom/files/Comm_oper.h"

namespace kv {

Outcome NavigationStore::groups(QList<NavGroup> &out)
{
    // The caller's list is emptied first, so a failed query leaves it empty rather than half
    // filled.
    out.clear();
    QList<NavGroup> groups;
    {
        namespace G = NavigationGroupColumn;
        QSqlQuery q = m_cn.exec(kNavigationGroupTable.selectSql({G::maincode, G::mainname}) + QStringLiteral(" order by ")
                                + G::order1);
        if (!q.isActive())
            return fail();
        const RowReader row(q);
        while (q.next())
            groups.append(NavGroup{row.text(G::maincode).trimmed(), row.text(G::mainname).trimmed(), {}});
    }
    for (NavGroup &group : groups) {
        namespace E = NavigationEntryColumn;
        QSqlQuery q = m_cn.exec(kNavigationEntryTable.selectSql({E::powercode, E::powername}) + QStringLiteral(" where ")
                                    + E::parentmenu + QStringLiteral("=? order by ") + E::order1,
                                {group.code});
        if (!q.isActive())
            return fail();
        const RowReader row(q);
        while (q.next())
            group.entries.append(NavEntry{row.text(E::powercode), row.text(E::powername)});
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
