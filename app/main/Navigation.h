#pragma once
// What the main window reads at load: the navigation groups and their entries (tables
// ApowerMain and apower), and whether today's reminders open by themselves.
#include "app/data/Store.h"

#include <QList>
#include <QString>

namespace kv {

struct NavEntry {
    QString code;  // apower.powercode: what a double click acts on
    QString name;  // apower.powername: the entry's caption
};

struct NavGroup {
    QString code;  // ApowerMain.maincode, trimmed
    QString name;  // ApowerMain.mainname, trimmed
    QList<NavEntry> entries;  // in order1 order
};

// A store on the caller's connection (app/data/Store.h).
class NavigationStore : public Store
{
public:
    using Store::Store;

    // The groups in order1 order, each with its entries in order1 order.
    Outcome groups(QList<NavGroup> &out);
};

// Whether the main window opens today's reminders when it loads: [VUSOFT] IfDisplayWhenRun of
// ShowAtStartIniPath(). A missing file or key, an empty value, or a value whose number is exactly
// 1 ("1", "1.0", " 1 ") means yes; "0", "2", "abc" mean no.
bool ShowTodayAtStart();

}  // namespace kv
