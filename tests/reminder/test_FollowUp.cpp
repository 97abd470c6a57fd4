// N天后跟进 from a business record, through the business-record frame with a fixed clock: a
// one-off reminder about the record's customer N days from today naming the record's subject,
// stored as any reminder is; without a chosen record a message and nothing stored.
#include "ReminderFixture.h"
#include "app/customer/BusinessRecordFrame.h"
#include "app/reminder/Clock.h"
#include "app/reminder/FollowUp.h"

#include <QPushButton>
#include <QSpinBox>
#include <QTreeView>

// Runs the follow-up button of the business-record frame against an empty account set, with a
// ManualClock set to 2024-02-20 10:00, so the follow-up date expected below is that day plus the
// chosen number of days.
class TestFollowUp : public QObject
{
    Q_OBJECT

    std::unique_ptr<kvtest::ReminderFixture> data;
    std::unique_ptr<kv::ManualClock> clock;

private Q_SLOTS:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("vorlandCustom")); }

    void init()
    {
        // The clock is made before the fixture. With 20 February 2024 as today, a 3-day follow-up
        // gives 2024-02-23.
        clock = std::make_unique<kv::ManualClock>(QDateTime(QDate(2024, 2, 20), QTime(10, 0)));
        data = std::make_unique<kvtest::ReminderFixture>();
        QVERIFY(data->created);
        QVERIFY(data->addCustomer(1, "C1", "甲公司"));
        // One business record, 501, for customer 1. Its content starts with a line holding an
        // apostrophe and has a second line, so the stored reminder shows that only the first line
        // is kept and that the quote is written as typed.
        QVERIFY(data->run(QStringLiteral("insert into ACustomOperation(id,Custom_Id,rq,manager,nr,ywlx)"
                                         " values(501,1,'2024-02-19 09:30:00','经理',?,'产品销售')"),
                          {QStringLiteral("报价单 A'型\n第二行细节")}));
    }

    // Windows are closed and the end of the test is checked while the database and the clock still
    // exist. Only then are both released.
    void cleanup()
    {
        kvtest::closeAllWindows();
        kvtest::checkTestEnd();
        data.reset();
        clock.reset();
    }

    // Each row gives a record's nr, ywlx and lx and the text FollowUpText makes from them. The
    // first line of nr, trimmed, comes first. When nr is blank, ywlx is used. When both are empty,
    // lx is used. A content of 70 characters is cut to 60 and "…" is added.
    void texts_data()
    {
        QTest::addColumn<QString>("nr");
        QTest::addColumn<QString>("ywlx");
        QTest::addColumn<QString>("lx");
        QTest::addColumn<QString>("text");
        // " 报价\n细节" loses its leading space and its second line, giving "跟进：报价".
        QTest::newRow("first line of the content") << " 报价\n细节" << "产品销售" << "电话联系" << "跟进：报价";
        QTest::newRow("business type") << "  " << "售后服务" << "电话联系" << "跟进：售后服务";
        QTest::newRow("visit type") << "" << "" << "上门拜访" << "跟进：上门拜访";
        QTest::newRow("long content") << QString(70, QChar(u'长')) << "" << "" << "跟进：" + QString(60, QChar(u'长')) + "…";
    }

    void texts()
    {
        QFETCH(QString, nr);
        QFETCH(QString, ywlx);
        QFETCH(QString, lx);
        QFETCH(QString, text);
        kv::BusinessRecord r;
        r.nr = nr;
        r.ywlx = ywlx;
        r.lx = lx;
        QCOMPARE(kv::FollowUpText(r), text);
    }

    // The default of 7 days and the button text are checked first. A click with no record chosen
    // must only show a message. Choosing the first row and setting 3 days then stores a reminder.
    void followUpFromARecord()
    {
        kvtest::MessageRecorder messages;
        BusinessRecordFrame frame;
        frame.show();
        frame.setCustomer(1);
        QVERIFY(frame.Init_operList());
        QCOMPARE(frame.Cmd_followup->text(), QStringLiteral("天后跟进"));
        QCOMPARE(frame.Spn_followup->value(), 7);

        // No record chosen yet.
        frame.Cmd_followup->click();
        QCOMPARE(messages.texts(), QStringList{"请先选择一条业务往来记录！"});
        QCOMPARE(data->column(QStringLiteral("select count(*) from prompt")), QStringList{"0"});

        // The click goes through the viewport at the cell's centre, so the frame picks the record
        // through its own selection handling, as it does for a user.
        const QModelIndex first = frame.LVw1->model()->index(0, 1);
        QTest::mouseClick(frame.LVw1->viewport(), Qt::LeftButton, {}, frame.LVw1->visualRect(first).center());
        frame.Spn_followup->setValue(3);
        frame.Cmd_followup->click();
        QCOMPARE(messages.last().text, QStringLiteral("已添加2024-02-23的跟进提醒。"));
        QCOMPARE(messages.last().title, QStringLiteral("提示"));
        // An ordinary one-off reminder about the customer: one prompt row, no rule beside it.
        QCOMPARE(data->column(QStringLiteral("select id||'|'||khid||'|'||tag||'|'||content||'|'||substr(rq,1,10) from prompt")),
                 QStringList{"1|1|0|跟进：报价单 A'型|2024-02-23"});
        // The reminder is a one-off, so promptRepeat stays empty.
        QCOMPARE(data->column(QStringLiteral("select count(*) from promptRepeat")), QStringList{"0"});
    }
};

QTEST_MAIN(TestFollowUp)
#include "test_FollowUp.moc"
