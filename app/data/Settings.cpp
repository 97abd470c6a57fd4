#include "app/data/Settings.h"

#include "syscom/files/AppPaths.h"
#include "syscom/files/PrivateFiles.h"

#include <QFileInfo>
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
    const QString file = fileOf(application);
    // The configuration folder and a new settings file are their owner's alone.
    vl::MakePrivateFolder(vl::ConfigFolder());
    const bool made = !QFileInfo::exists(file);
    {
        QSettings store(file, QSettings::IniFormat);
        store.setValue(entry(section, key), value);
    }
    if (made)
        vl::MakeFilePrivate(file);
}

}  // namespace kv
