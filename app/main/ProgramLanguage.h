#pragma once
// The language of Qt's own texts (the buttons of message boxes, file dialogs, context menus) and
// the locale of dates and numbers in the widgets (the calendar's month and day names, the file
// dialog's dates): Chinese like the rest of the program, whatever the system's locale is.
//
// The environment variable KELVANTO_LOCALE overrides it: "system" follows the system's locale,
// a locale name ("en_US", "zh_TW") uses that one.
#include <QLocale>
#include <QString>

namespace kv {

// The locale the program's widgets use for `override` (the value of KELVANTO_LOCALE).
QLocale ProgramLocale(const QString &override);

// Makes the locale of KELVANTO_LOCALE (Chinese when it is not set) the default of every widget
// made from now on and loads Qt's translation for it. Called once at start; a second call
// replaces the first one's translation.
void UseProgramLanguage();

}  // namespace kv
