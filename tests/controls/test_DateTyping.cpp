// Typing a date into a date box, key by key as the user does after tabbing into it (the year
// part selected): the date lands as typed whatever separates its parts, and a date that does
// not exist is refused with a message.
#include "app/controls/DateTyping.h"
#include "support/TestSupport.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QVBoxLayout>

class TestDateTyping : public QObject
{
    Q_OBJECT

    // A window with the date box (on 2026-12-13) and a box after it to move on to.
    struct Window {
        QWidget window;
        QDateEdit *box = new QDateEdit(QDate(2026, 12, 13));
        QLineEdit *next = new QLineEdit;
        Window()
        {
            box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            kv::AcceptTypedDates(box);
            auto *layout = new QVBoxLayout(&window);
            layout->addWidget(box);
            layout->addWidget(next);
            window.show();
        }
        // Tabs into the box, types `keys`, then tabs on.
        void type(const QString &keys)
        {
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            next->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(next, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), box);
            QTest::keyClicks(box, keys);
            QTest::keyClick(box, Qt::Key_Tab);
        }
    };

private Q_SLOTS:
    void cleanup() { kvtest::checkTestEnd(); }

    void landsAsTyped_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QDate>("date");
        QTest::newRow("dashes") << "2028-02-29" << QDate(2028, 2, 29);
        QTest::newRow("slashes") << "2028/02/29" << QDate(2028, 2, 29);
        QTest::newRow("dots") << "2028.02.29" << QDate(2028, 2, 29);
        QTest::newRow("no separator") << "20280229" << QDate(2028, 2, 29);
        QTest::newRow("one-digit month and day") << "2028-3-5" << QDate(2028, 3, 5);
        QTest::newRow("month that could go on") << "2028/1/15" << QDate(2028, 1, 15);
        QTest::newRow("December") << "2027.12.31" << QDate(2027, 12, 31);
    }

    void landsAsTyped()
    {
        QFETCH(QString, keys);
        QFETCH(QDate, date);
        kvtest::MessageRecorder messages;
        Window w;
        w.type(keys);
        QCOMPARE(w.box->date(), date);
        QCOMPARE(messages.texts(), QStringList());
    }

    void missingDateRefused_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::newRow("29 February of a common year") << "2027-02-29" << "2027-02-29";
        QTest::newRow("31 April") << "20280431" << "2028-04-31";
    }

    void missingDateRefused()
    {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        kvtest::MessageRecorder messages;
        Window w;
        w.type(keys);
        QTRY_COMPARE(messages.texts(), QStringList{"日期[" + shown + "]不存在！"});
        QCOMPARE(messages.last().title, QStringLiteral("警告"));
        QCOMPARE(w.box->date(), QDate(2026, 12, 13));
        QCOMPARE(QApplication::focusWidget(), w.box);
    }
};

QTEST_MAIN(TestDateTyping)
#include "test_DateTyping.moc"
