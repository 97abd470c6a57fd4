#include "app/data/Settings.h"

#include "syscom/files/AppPaths.h"

#include <QSettings>

namespace kv {

namespace {

// <configuration folder>/<application>.conf: where QSettings(organisation, application) keeps
// its values on this platform, with the organisation's folder as the configuration folder.
QString fileOf(const QString &application) { return vl::ConfigPath(application + QStringLiteral(".conf")); }

QString entry(const QString &section, const QString &key) { return section + QLatin1Char('/') + key; }

}  // namespace

QString GetSetting(const QString &application, const QString &section, const QString &key, const QString &defaultValue)
{
    const QSettings store(fileOf(application), QSettings::IniFormat);
    return store.value(entry(section, key), defaultValue).toString();
}

void SaveSetting(const QString &application, const QString &section, const QString &key, const QString &value)
{
    QSettings store(fileOf(application), QSettings::IniFormat);
    store.setValue(entry(section, key), value);
}

}  // namespace kv
