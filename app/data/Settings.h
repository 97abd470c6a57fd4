#pragma once
// The per-user settings store: values kept by application, section and key (list column widths,
// window positions). Each application is one file in the configuration folder, so tests that
// point the folder elsewhere never touch the user's own settings.
#include <QString>

namespace kv {

// The stored value, or `defaultValue` when the application, section or key is missing.
QString GetSetting(const QString &application, const QString &section, const QString &key,
                   const QString &defaultValue = QString());
// Stores `value`, creating the application's file as needed.
void SaveSetting(const QString &application, const QString &section, const QString &key, const QString &value);

}  // namespace kv
