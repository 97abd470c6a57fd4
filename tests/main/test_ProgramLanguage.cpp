// The widgets speak Chinese whatever the system's locale (the tests run under LC_ALL=C.UTF-8):
// Qt's own button texts, the calendar's month and day names; KELVANTO_LOCALE chooses another.
#include "app/main/ProgramLanguage.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

class TestProgramLanguage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        // Unsetting the variable and applying the language again returns the program to its
        // default Chinese, so the English row cannot leak into the next test.
        qunsetenv("KELVANTO_LOCALE");
        kv::UseProgramLanguage();
    }

    void widgetsFollowTheProgramLanguage_data()
    {
        QTest::addColumn<QString>("override");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("december");
        QTest::addColumn<QString>("monday");
        // A null QString stands for "variable not set": the test checks isNull, so only a null
        // value skips qputenv.
        QTest::newRow("not set: Chinese") << QString() << "取消" << "十二月" << "周一";
        QTest::newRow("English chosen") << "en_US" << "Cancel" << "December" << "Mon";
    }

    void widgetsFollowTheProgramLanguage()
    {
        QFETCH(QString, override);
        QFETCH(QString, cancel);
        QFETCH(QString, december);
        QFETCH(QString, monday);
        // With the system locale at C, the Chinese texts of the first row can only come from
        // kv::UseProgramLanguage, not from the environment.
        QCOMPARE(QLocale::system().language(), QLocale::C);  // the tests' own environment
        if (!override.isNull())
            qputenv("KELVANTO_LOCALE", override.toUtf8());
        kv::UseProgramLanguage();

        QDialogButtonBox buttons(QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), cancel);
        QDateEdit box(QDate(2026, 12, 14));
        box.setCalendarPopup(true);
        QCOMPARE(box.locale().monthName(12), december);
        // In QLocale's numbering day 1 is Monday, so the short name is 周一 under Chinese and Mon
        // under en_US.
        QCOMPARE(box.calendarWidget()->locale().dayName(1, QLocale::ShortFormat), monday);
    }

    void systemLocaleOnRequest()
    {
        // "system" asks for the system locale itself, an empty name falls back to Chinese, and any
        // other name is read as a locale, so zh_TW keeps its territory.
        QCOMPARE(kv::ProgramLocale(QStringLiteral("system")), QLocale::system());
        QCOMPARE(kv::ProgramLocale(QString()).language(), QLocale::Chinese);
        QCOMPARE(kv::ProgramLocale(QStringLiteral("zh_TW")).territory(), QLocale::Taiwan);
    }
};

QTEST_MAIN(TestProgramLanguage)
#include "test_ProgramLanguage.moc"
