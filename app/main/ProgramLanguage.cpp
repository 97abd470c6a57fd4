/*
 * Chooses a locale from an override string, makes it the default, and installs Qt's own
 * translation for it.
 */
#include "app/main/ProgramLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace kv {

QLocale ProgramLocale(const QString &override)
{
    const QString wanted = override.trimmed();
    if (wanted.isEmpty())
        return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    if (wanted.compare(QLatin1String("system"), Qt::CaseInsensitive) == 0)
        return QLocale::system();
    return QLocale(wanted);
}

void UseProgramLanguage()
{
    // Static, so a later call can remove the translator it installed before replacing it.
    static std::unique_ptr<QTranslator> qtTexts;
    const QLocale locale = ProgramLocale(qEnvironmentVariable("KELVANTO_LOCALE"));
    QLocale::setDefault(locale);
    if (qtTexts)
        QCoreApplication::removeTranslator(qtTexts.get());
    qtTexts = std::make_unique<QTranslator>();
    // English needs no translation: Qt's texts are written in it.
    if (qtTexts->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTexts.get());
}

}  // namespace kv
