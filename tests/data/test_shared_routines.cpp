// Account-set paths, the connection test, record numbers and combo filling.
#include "app/data/AccountSet.h"
#include "app/data/Dbms.h"
#include "app/controls/EnterKeys.h"
#include "app/lookup/LookupCombos.h"
#include "app/maintenance/ConnectionCheck.h"
#include "app/data/Schema.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QFontMetrics>
#include <QMessageBox>
#include <QThread>
#include <QVBoxLayout>

class TestSharedRoutines : public QObject
{
    Q_OBJECT

    std::unique_ptr<kvtest::TempFolders> m_folders;

private Q_SLOTS:
    // Runs before every test function, and before every row of the data-driven ones, so each run
    // starts from a newly created delivered account set; a failing create stops the test and
    // prints the error text.
    void init()
    {
        m_folders = std::make_unique<kvtest::TempFolders>();
        // Routines that read the global kv::DataPath, such as kv::OpenClientConnection, reach this
        // file; a test that points DataPath elsewhere is reset by the next init.
        kv::DataPath = m_folders->path(QStringLiteral("prog/data/vlcustom.dll"));
        QString err;
        QVERIFY2(kv::CreateAccountSetFile(kv::DataPath, kv::AccountSetContent::Delivered, err), qPrintable(err));
    }

    // Destroying TempFolders deletes this test's files before kvtest::checkTestEnd runs.
    void cleanup() { m_folders.reset(); kvtest::checkTestEnd(); }

    // The rows fix the rule: a path that already ends in .dll, in either case, is returned
    // unchanged, and otherwise the last character is dropped, so "/a/b.dllx" becomes "/a/b.dll".
    void normalisePath_data()
    {
        QTest::addColumn<QString>("dfile");
        QTest::addColumn<QString>("expected");
        QTest::newRow("dll") << "/a/帐套/b.dll" << "/a/帐套/b.dll";
        QTest::newRow("DLL kept as is") << "/a/B.DLL" << "/a/B.DLL";
        QTest::newRow("last char dropped") << "/a/b.dllx" << "/a/b.dll";
        // With a blank after the extra character, both go: "/a/b.dllx " becomes "/a/b.dll" and not
        // "/a/b.dllx".
        QTest::newRow("trailing blank after the extra character") << "/a/b.dllx " << "/a/b.dll";
        QTest::newRow("empty") << "" << "";
        // A single character gives the empty string, the same result as empty input.
        QTest::newRow("one char") << "x" << "";
    }

    // The comparison is exact, so letter case and non-ASCII folder names must come back untouched.
    void normalisePath()
    {
        QFETCH(QString, dfile);
        QFETCH(QString, expected);
        QCOMPARE(kv::NormaliseDataPath(dfile), expected);
    }

    // Opens the delivered file with the program's key and compares the complete table list, so any
    // table a later schema step adds has to be added to the expected list here.
    void schemaHasTheElevenTables()
    {
        vl::DbConnection cn(kv::DataPath, kv::DbPassword);
        QStringList tables = cn.database().tables();
        // Both lists are sorted case-insensitively, so creation order does not matter, but
        // QCOMPARE still needs each name's letter case to match exactly.
        tables.sort(Qt::CaseInsensitive);
        QStringList expected = {"Acustom", "ACustomAndClass", "CustomLb", "ACustomOperation", "cssz", "prompt",
                                "prompt_class", "idtable", "user1", "ApowerMain", "apower"};
        // and the tables later schema steps add (repeating reminders)
        expected << "promptRepeat" << "promptSkip";
        // (the customer search index)
        expected << "CustomerSearchKey" << "CustomerSearchPending";
        expected.sort(Qt::CaseInsensitive);
        QCOMPARE(tables, expected);
        // The seeded user row must hold kv::kInitialPassword as its pwd.
        QCOMPARE(cn.scalar("select pwd from user1 where code='FRXO'").toString(), kv::kInitialPassword);
        // All four named rights must be present in apower, and each only once.
        QCOMPARE(cn.scalar("select count(*) from apower where powercode in ('B01txgl','B02jrtx','C01khgl','CyzlSet')").toInt(), 4);
        // Delivered lookup entries cover eight distinct lx kinds.
        QCOMPARE(cn.scalar("select count(distinct lx) from cssz").toInt(), 8);
        // cssz numbers come from the database.
        QVERIFY(cn.exec("insert into cssz(mc,sl,lx) values('x',1,0)").isActive());
        // The insert gave no id, so a positive id shows that the database assigned one and that
        // idtable was not used.
        QVERIFY(cn.scalar("select id from cssz where mc='x'").toInt() > 0);
    }

    // An Empty account set has the schema but no lookup rows, and creating over a path that
    // already exists fails.
    void emptyAccountSetHasNoLookupEntries()
    {
        const QString path = m_folders->path(QStringLiteral("second.dll"));
        QString err;
        QVERIFY(kv::CreateAccountSetFile(path, kv::AccountSetContent::Empty, err));
        vl::DbConnection cn(path, kv::DbPassword);
        QCOMPARE(cn.scalar("select count(*) from cssz").toInt(), 0);
        // Even the Empty content seeds exactly one user row.
        QCOMPARE(cn.scalar("select count(*) from user1").toInt(), 1);
        // An existing file is never replaced.
        QVERIFY(!kv::CreateAccountSetFile(path, kv::AccountSetContent::Delivered, err));
        // The error text returned for the refused create must contain the path that was given.
        QVERIFY(err.contains(path));
    }

    // Each kind except "good" names one way the check must fail; the test function turns the kind
    // into a path or a key.
    void testConnection_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("ok");
        QTest::newRow("good") << "good" << true;
        QTest::newRow("missing") << "missing" << false;
        QTest::newRow("other key") << "otherkey" << false;
        QTest::newRow("text renamed") << "text" << false;
        QTest::newRow("empty path") << "empty" << false;
    }

    // kv::DataPath and kv::DbPassword are the starting values, and each kind changes only one of
    // them.
    void testConnection()
    {
        QFETCH(QString, kind);
        QFETCH(bool, ok);
        kvtest::MessageRecorder messages;
        QString path = kv::DataPath;
        QString key = kv::DbPassword;
        // "text" writes a plain file with a .dll name, so the file exists but is not a database of
        // this kind, while "empty" clears the path completely.
        if (kind == QLatin1String("missing"))
            path = m_folders->path("nothing.dll");
        else if (kind == QLatin1String("otherkey"))
            key = QStringLiteral("wrong");
        else if (kind == QLatin1String("empty"))
            path.clear();
        else if (kind == QLatin1String("text")) {
            QFile f(m_folders->path("notes.dll"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("hello");
            f.close();
            path = f.fileName();
        }
        const kv::CnnCheck check = kv::TestConnection(path, key);
        QCOMPARE(check.Ok, ok);
        // Every outcome, including an empty path, must still report a connection string that
        // contains "Data Source=".
        QVERIFY(check.CnnStr.contains(QStringLiteral("Data Source=")));
        if (ok) {
            QVERIFY(messages.messages.isEmpty());
            QVERIFY(check.ErrText.isEmpty());
        } else {
            // A failure shows exactly one message with the fixed text, and its title is empty but
            // not null; the realMessageBox rows show that a null title would make MsgBox show the
            // application name instead.
            QCOMPARE(messages.texts(), QStringList{QStringLiteral("数据库连接失败!")});
            QCOMPARE(messages.last().title, QString(""));
            QVERIFY(!messages.last().title.isNull());
            QVERIFY(!check.ErrText.isEmpty());
        }
    }

    // Counter names are matched without regard to case: CustomLb, customLb and CUSTOMLB give 1, 2
    // and 3 from one row, while prompt counts on its own from 1.
    void getNewIdSharesOneSequence()
    {
        // Each call opens a new connection, so the numbers have to be kept in the file and not in
        // the state of a connection.
        auto next = [](const QString &counter) {
            auto cn = kv::OpenClientConnection();
            return kv::GetNewId(cn, counter);
        };
        QCOMPARE(next(QStringLiteral("CustomLb")), std::optional<qint64>(1));
        QCOMPARE(next(QStringLiteral("customLb")), std::optional<qint64>(2));
        QCOMPARE(next(QStringLiteral("CUSTOMLB")), std::optional<qint64>(3));
        QCOMPARE(next(QStringLiteral("prompt")), std::optional<qint64>(1));
        // A counter without a row starts at 1 and gets a row at 1.
        QCOMPARE(next(QStringLiteral("brandNew")), std::optional<qint64>(1));
        vl::DbConnection cn(kv::DataPath, kv::DbPassword);
        // A row for the new counter is found under the name "brandnew".
        QCOMPARE(cn.scalar("select count(*) from idtable where tablename='brandnew'").toInt(), 1);
        // The three differently cased calls all advanced the same row, so its maxid stands at 3.
        QCOMPARE(cn.scalar("select maxid from idtable where tablename='customlb'").toInt(), 3);
    }

    // When kv::DataPath names a file that does not exist, GetNewId returns an empty optional
    // instead of a number, and the connection keeps an error text.
    void getNewIdFailureGivesNoNumber()
    {
        kv::DataPath = m_folders->path("gone.dll");
        auto cn = kv::OpenClientConnection();
        QCOMPARE(kv::GetNewId(cn, QStringLiteral("CustomLb")), std::optional<qint64>());
        QVERIFY(!cn.errorText().isEmpty());
    }

    // GetNewId writes inside the caller's open transaction: the scope ends without a commit, so
    // the increase is undone and the next caller gets 1 again.
    void getNewIdJoinsCallersTransaction()
    {
        {
            auto cn = kv::OpenClientConnection();
            vl::Transaction tx(cn);
            QCOMPARE(kv::GetNewId(cn, QStringLiteral("ACustomOperation")), std::optional<qint64>(1));
            // not committed: the number goes back with the caller's rows
        }
        // This connection is opened only after the first one and its transaction have gone out of
        // scope.
        auto cn = kv::OpenClientConnection();
        QCOMPARE(kv::GetNewId(cn, QStringLiteral("ACustomOperation")), std::optional<qint64>(1));
    }

    // Two threads each take 60 numbers from the prompt counter and open a new connection for every
    // number; 120 distinct numbers, none of them 0, show that no two writers were given the same
    // value.
    void getNewIdNeverRepeatsAcrossConnections()
    {
        // Two writers on the same file (as two program instances would be) never get one number twice.
        const QString path = kv::DataPath;
        QList<qint64> a, b;
        // The path is captured by value, and the threads open vl::DbConnection directly, so they
        // do not read kv::DataPath.
        auto worker = [path](QList<qint64> *out) {
            return QThread::create([path, out] {
                for (int i = 0; i < 60; ++i) {
                    vl::DbConnection cn(path, kv::DbPassword);
                    // A failed call gives an empty optional, which is stored here as 0 so the
                    // later check can find it.
                    out->append(kv::GetNewId(cn, QStringLiteral("prompt")).value_or(0));
                }
            });
        };
        QThread *t1 = worker(&a);
        QThread *t2 = worker(&b);
        t1->start();
        t2->start();
        // Each thread gets up to 120000 ms to finish its 60 calls.
        QVERIFY(t1->wait(120000));
        QVERIFY(t2->wait(120000));
        delete t1;
        delete t2;
        QList<qint64> all = a + b;
        QVERIFY(!all.contains(0));
        QSet<qint64> unique(all.begin(), all.end());
        // The set is as large as the list only if no number was handed out twice.
        QCOMPARE(unique.size(), 120);
    }

    // FillCombo puts a blank item with data 0 first, then adds one item for each row, with the id
    // column as item data and mc as the text; a bad query makes it return false and fills err.
    void fillCombo()
    {
        QComboBox combo;
        QVERIFY(kv::FillCombo(&combo, QStringLiteral("select id,mc from cssz where lx=5 order by sl"), "id", "mc"));
        // The first item's text is a single space and not an empty string.
        QCOMPARE(combo.itemText(0), QStringLiteral(" "));
        QCOMPARE(combo.itemData(0).toInt(), 0);
        // With "order by sl", this is the lx 5 entry that has the lowest sl.
        QCOMPARE(combo.itemText(1), QStringLiteral("朋友介绍"));
        QVERIFY(combo.itemData(1).toInt() > 0);

        QVERIFY(kv::FillCombo(&combo, QStringLiteral("select id,mc from cssz where lx=99 order by sl"), "id", "mc"));
        // A query with no rows leaves only the blank item, and a count of 1 shows that the earlier
        // items were cleared and not appended to.
        QCOMPARE(combo.count(), 1);
        QCOMPARE(combo.itemData(0).toInt(), 0);

        QString err;
        QVERIFY(!kv::FillCombo(&combo, QStringLiteral("select id,mc from nosuchtable"), "id", "mc", &err));
        // The error text must name the table from the failing query.
        QVERIFY(err.contains(QStringLiteral("nosuchtable")));
    }

    // The frame holds an MDI area with two child forms, so the test can check that EnterToTab
    // keeps focus inside the active child window.
    void enterMovesToNextControl()
    {
        // Two child windows of one frame, each with three boxes, the middle one disabled.
        QMainWindow frame;
        auto *area = new QMdiArea(&frame);
        frame.setCentralWidget(area);
        QList<QLineEdit *> boxes;
        for (int w = 0; w < 2; ++w) {
            auto *form = new QWidget;
            auto *layout = new QVBoxLayout(form);
            for (int i = 0; i < 3; ++i) {
                boxes << new QLineEdit(form);
                layout->addWidget(boxes.last());
            }
            // Disables the middle box of the form just built, which is entry 1 or 4 in the flat
            // list.
            boxes[w * 3 + 1]->setEnabled(false);
            area->addSubWindow(form)->show();
        }
        frame.show();
        // Focus can only be set once the frame is the active window.
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        area->setActiveSubWindow(area->subWindowList().first());
        boxes[0]->setFocus();
        // Focus changes come through the event loop, so the comparison is retried until it holds
        // or times out.
        QTRY_COMPARE(QApplication::focusWidget(), boxes[0]);

        int key = 65;  // any other key does nothing
        // EnterToTab takes the key by reference; 65 is not Enter, so focus stays where it was.
        kv::EnterToTab(key);
        QCOMPARE(QApplication::focusWidget(), boxes[0]);
        key = 13;
        // 13 moves focus forward as Tab does.
        kv::EnterToTab(key);
        // The key value is left at 13 and is not cleared by EnterToTab.
        QCOMPARE(key, 13);
        QCOMPARE(QApplication::focusWidget(), boxes[2]);  // the disabled box is passed over
        // From the last box the focus goes round within the same child window, as Tab does.
        kv::EnterToTab(key);
        // From box 2, focus wraps round to box 0, and the first child window stays active.
        QCOMPARE(QApplication::focusWidget(), boxes[0]);
        QCOMPARE(area->activeSubWindow(), area->subWindowList().first());
    }

    // Each row pairs MsgBox's inputs (buttons, icon, title) with the button the test presses and
    // the answer, Qt icon and window title expected back.
    void realMessageBox_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("press");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("qtIcon");
        QTest::addColumn<QString>("shownTitle");
        using B = vl::MsgButtons;
        using I = vl::MsgIcon;
        using A = vl::MsgAnswer;
        // A null title makes MsgBox fall back to the application name that realMessageBox sets.
        QTest::newRow("default title") << int(B::Ok) << int(I::None) << QString() << int(QMessageBox::Ok) << int(A::Ok)
                                       << int(QMessageBox::NoIcon) << QStringLiteral("vorlandCustom");
        // The window system would show the program's name for an empty title: it is kept blank.
        QTest::newRow("no title") << int(B::Ok) << int(I::None) << vl::kNoTitle << int(QMessageBox::Ok) << int(A::Ok)
                                  << int(QMessageBox::NoIcon) << QStringLiteral(" ");
        QTest::newRow("question, no") << int(B::YesNo) << int(I::Question) << QStringLiteral("警告！") << int(QMessageBox::No)
                                      << int(A::No) << int(QMessageBox::Question) << QStringLiteral("警告！");
        // The Exclamation icon appears as QMessageBox::Warning, and pressing Cancel gives back
        // MsgAnswer::Cancel.
        QTest::newRow("exclamation, cancel") << int(B::OkCancel) << int(I::Exclamation) << QStringLiteral("提示")
                                             << int(QMessageBox::Cancel) << int(A::Cancel) << int(QMessageBox::Warning)
                                             << QStringLiteral("提示");
        // The long title tests the minimum-width rule checked at the end of realMessageBox.
        const QString longTitle = QStringLiteral("维森软件 客户管理系统 数据维护：恢复数据");
        QTest::newRow("long title") << int(B::Ok) << int(I::Information) << longTitle << int(QMessageBox::Ok) << int(A::Ok)
                                    << int(QMessageBox::Information) << longTitle;
    }

    void realMessageBox()
    {
        QFETCH(int, buttons);
        QFETCH(int, icon);
        QFETCH(QString, title);
        QFETCH(int, press);
        QFETCH(int, answer);
        QFETCH(int, qtIcon);
        QFETCH(QString, shownTitle);
        // Sets the name that the "default title" row expects to see.
        QCoreApplication::setApplicationName(QStringLiteral("vorlandCustom"));
        QString seenTitle, seenText;
        int seenIcon = -1;
        int seenWidth = 0;
        // The callback gets the modal widget, records what it shows and clicks the chosen standard
        // button, which closes the box so MsgBox can return.
        kvtest::onNextModal([&](QWidget *w) {
            // The width is read before the cast, so it is recorded even if the widget is not a
            // QMessageBox.
            seenWidth = w->width();
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            seenTitle = box->windowTitle();
            seenText = box->text();
            seenIcon = int(box->icon());
            box->button(QMessageBox::StandardButton(press))->click();
        });
        const vl::MsgAnswer got = vl::MsgBox(QStringLiteral("数据库连接失败!"), vl::MsgButtons(buttons), vl::MsgIcon(icon), title);
        QCOMPARE(int(got), answer);
        QCOMPARE(seenText, QStringLiteral("数据库连接失败!"));
        QCOMPARE(seenTitle, shownTitle);
        QCOMPARE(seenIcon, qtIcon);
        // Wide enough for the title in bold beside a window manager's buttons.
        QFont bold = QApplication::font();
        bold.setBold(true);
        // The box must be at least as wide as the title in the bold application font plus 120
        // pixels; for example, a title 200 pixels wide needs 320 pixels. The measured width is
        // printed on failure.
        QVERIFY2(seenWidth >= QFontMetrics(bold).horizontalAdvance(shownTitle) + 120, qPrintable(QString::number(seenWidth)));
    }
};

// QTEST_MAIN provides the application object that the widget, focus and message-box tests need.
QTEST_MAIN(TestSharedRoutines)
#include "test_shared_routines.moc"
