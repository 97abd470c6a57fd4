// The quick finder through its real controls: what a keyword finds, what the rows show, and
// how a choice reaches the caller.
#include "support/AccountSetFixture.h"
#include "app/lookup/CustomerFinder.h"
#include "app/lookup/frmFind.h"

#include <QPushButton>
#include <QTreeView>

#include <memory>

namespace {

// One row for the Acustom table, in the same column order as the insert in init. A null pointer
// becomes SQL NULL through text().
struct Customer {
    int id;
    const char16_t *number1, *name1, *jm, *address, *tel1, *tel2, *tel3, *yb, *lxr, *birthDate;
};

// nullptr stands for NULL.
const Customer kCustomers[] = {
    {1, u"C001", u"北京华兴贸易", u"BJHXMY", u"北京市海淀区", u"010-1111", u"010-2222", u"13900001111", u"100080",
     u"张三", u"1980-05-06"},
    {2, u"C002", u"O'Brien Trading", u"OBT", u"Dublin", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {3, u"C003", u"100% Quality", u"QUALITY", u"上海", u"021-3333", nullptr, nullptr, u"200000", u"李四", nullptr},
    // A birth date stored with a time shows as its date.
    {4, u"C004", u"A_B Works", u"AB", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, u"1975-12-31 00:00:00"},
    {5, u"C005", u"AxB Works", u"AXB", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {6, u"C006", u"1000 Co", u"QCO", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // Every searched column NULL: never found.
    {7, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, u"300000", u"王七", u"1990-01-01"},
    // Found only through its third telephone number, which the list does not show.
    {8, u"C008", u"王五", u"WW", u"广州", u"020-4444", nullptr, u"555-8888", nullptr, nullptr, nullptr},
    {9, u"C009", u"Back\\slash", u"BS", u"", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

// A null pointer gives a null QVariant that still carries the QString type, so the bound parameter
// is a NULL string. Customer 9's u"" address stays an empty, non-null string.
QVariant text(const char16_t *value) { return value ? QVariant(QString::fromUtf16(value)) : QVariant(QMetaType(QMetaType::QString)); }

}  // namespace

// Each test slot gets a fresh database, message recorder and dialog from init. Cleanup destroys
// them in reverse order and checks that nothing was left on screen.
class TestFrmFind : public QObject
{
    Q_OBJECT

    std::unique_ptr<kvtest::AccountSetFixture> data;
    // The tests read the messages the dialog raised from here, checking their text, title and
    // icon.
    std::unique_ptr<kvtest::MessageRecorder> messages;
    // Created in init but only shown by showFor or exec, so each test can set the keyword first.
    std::unique_ptr<frmFind> dialog;

    // Looks the view up by object name each time. If the list is renamed, this returns null and
    // every helper built on it fails.
    QTreeView *list() const { return dialog->findChild<QTreeView *>(QStringLiteral("Lvw1")); }
    // Reads the model fresh on each call, so it follows whatever model the view holds after each
    // search.
    QAbstractItemModel *rows() const { return list()->model(); }
    QPushButton *button(const char *name) const { return dialog->findChild<QPushButton *>(QString::fromLatin1(name)); }

    // Sets the keyword before showing, because the rows are read straight after this returns and
    // must already hold the search result. A failing QVERIFY here leaves only this helper, not the
    // calling test.
    void showFor(const QString &keyword)
    {
        dialog->Keyword = keyword;
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    }

    // The customer numbers behind the rows, from their keys.
    QStringList listedIds() const
    {
        QStringList ids;
        for (int i = 0; i < rows()->rowCount(); ++i) {
            const QString key = rows()->index(i, 0).data(Qt::UserRole).toString();
            // Keys are "k" followed by the id. A key without the prefix becomes "bad key …", so
            // the comparison fails and shows the key instead of matching by accident.
            ids << (key.startsWith(QLatin1Char('k')) ? key.mid(1) : QStringLiteral("bad key ") + key);
        }
        return ids;
    }

    // The row of customer `id`, or -1.
    int rowOf(const QString &id) const
    {
        for (int i = 0; i < rows()->rowCount(); ++i) {
            // Linear scan for the key, for example id "5" is compared with "k5".
            if (rows()->index(i, 0).data(Qt::UserRole).toString() == QLatin1Char('k') + id)
                return i;
        }
        return -1;
    }

private Q_SLOTS:
    void init()
    {
        // Starts from an empty account set, so only the nine customers below exist.
        data = std::make_unique<kvtest::AccountSetFixture>(kv::AccountSetContent::Empty);
        QVERIFY(data->created);
        for (const Customer &c : kCustomers) {
            QVERIFY(data->run(QStringLiteral("insert into Acustom(ID,number1,name1,jm,address,tel1,tel2,tel3,yb,lxr,birthDate)"
                                             " values(?,?,?,?,?,?,?,?,?,?,?)"),
                              {c.id, text(c.number1), text(c.name1), text(c.jm), text(c.address), text(c.tel1),
                               text(c.tel2), text(c.tel3), text(c.yb), text(c.lxr), text(c.birthDate)}));
        }
        messages = std::make_unique<kvtest::MessageRecorder>();
        dialog = std::make_unique<frmFind>();
    }

    void cleanup()
    {
        // The dialog goes first so its window is gone before the recorder and database. The checks
        // then require no visible top-level window and no override cursor left from the search.
        dialog.reset();
        messages.reset();
        data.reset();
        QVERIFY(kvtest::visibleTopLevels().isEmpty());
        QVERIFY(!QApplication::overrideCursor());
        kvtest::checkTestEnd();
    }

    void keywordFinds_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("name") << "华兴" << QStringList{"1"};
        QTest::newRow("pinyin code, any letter case") << "bjhx" << QStringList{"1"};
        QTest::newRow("address") << "海淀" << QStringList{"1"};
        QTest::newRow("first telephone") << "010-1111" << QStringList{"1"};
        QTest::newRow("second telephone") << "2222" << QStringList{"1"};
        // Customer 8 matches through its third telephone "555-8888", which is searched but has no
        // list column.
        QTest::newRow("third telephone only") << "8888" << QStringList{"8"};
        QTest::newRow("code, as the search box offers") << "C001" << QStringList{"1"};
        // "100080" is customer 1's yb value. That column is not searched, so nothing is found.
        QTest::newRow("postcode is not searched") << "100080" << QStringList{};
        QTest::newRow("apostrophe") << "'" << QStringList{"2"};
        QTest::newRow("name with apostrophe") << "O'Brien" << QStringList{"2"};
        QTest::newRow("percent sign") << "%" << QStringList{"3"};
        // Customer 6 "1000 Co" would match if % were a wildcard, so only customer 3 proves the %
        // is taken literally.
        QTest::newRow("number with percent") << "100%" << QStringList{"3"};
        QTest::newRow("underscore") << "_" << QStringList{"4"};
        // If _ were a wildcard, "A_B" would also match customer 5 "AxB Works". Only customer 4 is
        // expected.
        QTest::newRow("underscore is no wildcard") << "A_B" << QStringList{"4"};
        QTest::newRow("backslash") << "\\" << QStringList{"9"};
        // With letters in it the keyword is matched without regard to their case, and the
        // wildcard characters still count as typed.
        QTest::newRow("letters and apostrophe") << "o'b" << QStringList{"2"};
        QTest::newRow("letters and percent") << "100% q" << QStringList{"3"};
        QTest::newRow("letters and underscore") << "a_b" << QStringList{"4"};
        // The keyword is k\s, which matches customer 9's "Back\slash" regardless of case.
        QTest::newRow("letters and backslash") << "k\\s" << QStringList{"9"};
        QTest::newRow("mixed letter case") << "qUaLiTy" << QStringList{"3"};
        QTest::newRow("several matches in number order") << "works" << QStringList{"4", "5"};
        // The pattern "%%" matches any non-null text. Customer 7 has NULL in every searched
        // column, so it never matches and is left out.
        QTest::newRow("empty keyword skips all-null rows")
            << "" << QStringList{"1", "2", "3", "4", "5", "6", "8", "9"};
        QTest::newRow("no match") << "不存在" << QStringList{};
    }

    void keywordFinds()
    {
        QFETCH(QString, keyword);
        QFETCH(QStringList, ids);
        showFor(keyword);
        QCOMPARE(listedIds(), ids);
        QVERIFY(messages->messages.isEmpty());
        // The store gives the same answer without the dialog.
        vl::DbConnection cn(data->path, kv::DbPassword);
        QList<kv::FoundCustomer> found;
        QCOMPARE(kv::CustomerFinder(cn).find(keyword, found), kv::Outcome::Done);
        QStringList storeIds;
        for (const auto &c : found)
            storeIds << QString::number(c.id);
        QCOMPARE(storeIds, ids);
    }

    void columnsAndRows()
    {
        showFor(QString());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("筛选结果"));
        QTreeView *view = list();
        QStringList captions;
        for (int i = 0; i < rows()->columnCount(); ++i)
            captions << rows()->headerData(i, Qt::Horizontal).toString();
        // Ten captions. The ID column sits at index 0 and is hidden.
        QCOMPARE(captions, (QStringList{"ID", "编号", "名称", "简码", "地址", "电话1", "电话2", "邮编", "联系人", "出生日期"}));
        QVERIFY(view->isColumnHidden(0));
        QVERIFY(!view->isColumnHidden(1));
        QCOMPARE(button("cmdSure")->text(), QStringLiteral("选择"));
        QCOMPARE(button("CmdExit")->text(), QStringLiteral("关闭"));

        auto texts = [this](int row) {
            QStringList t;
            for (int i = 0; i < rows()->columnCount(); ++i)
                t << rows()->index(row, i).data().toString();
            return t;
        };
        const int full = rowOf(QStringLiteral("1"));
        QVERIFY(full >= 0);
        // The hidden first column shows the number text "C001", while the id itself is kept in the
        // row's key.
        QCOMPARE(texts(full), (QStringList{"C001", "C001", "北京华兴贸易", "BJHXMY", "北京市海淀区", "010-1111",
                                           "010-2222", "100080", "张三", "1980-05-06"}));
        const int sparse = rowOf(QStringLiteral("2"));
        QVERIFY(sparse >= 0);
        // NULL columns show as empty text.
        QCOMPARE(texts(sparse), (QStringList{"C002", "C002", "O'Brien Trading", "OBT", "Dublin", "", "", "", "", ""}));
        // The stored "1975-12-31 00:00:00" is shown as its date only.
        QCOMPARE(texts(rowOf(QStringLiteral("4"))).last(), QStringLiteral("1975-12-31"));
    }

    void choosing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("button") << "button";
        QTest::newRow("double-click") << "double-click";
        QTest::newRow("Enter") << "enter";
        QTest::newRow("keypad Enter") << "keypad";
    }

    void choosing()
    {
        QFETCH(QString, how);
        showFor(QStringLiteral("works"));
        QCOMPARE(listedIds(), (QStringList{"4", "5"}));
        const int row = rowOf(QStringLiteral("5"));
        QTreeView *view = list();
        // Makes customer 5 current before choosing, so each method of choosing has to pick this
        // row and not the first match.
        view->setCurrentIndex(rows()->index(row, 1));
        if (how == QLatin1String("button")) {
            button("cmdSure")->click();
        } else if (how == QLatin1String("double-click")) {
            // On the name: the first column is hidden.
            const QPoint at = view->visualRect(rows()->index(row, 2)).center();
            // The single click comes before the double click, as it does with a real mouse.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        } else {
            // Return covers the main Enter key. Key_Enter with the keypad modifier covers the
            // keypad key.
            QTest::keyClick(view, how == QLatin1String("enter") ? Qt::Key_Return : Qt::Key_Enter,
                            how == QLatin1String("keypad") ? Qt::KeypadModifier : Qt::NoModifier);
        }
        QVERIFY(messages->messages.isEmpty());
        QVERIFY(dialog->IsChosen);
        QCOMPARE(dialog->ChosenId, 5);
        QCOMPARE(dialog->ChosenName, QStringLiteral("AxB Works"));
        QVERIFY(!dialog->isVisible());
        // A successful choice hides the dialog with Accepted and raises no message.
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
    }

    void firstMatchIsReadyForEnter()
    {
        dialog->Keyword = QStringLiteral("works");
        bool listHadFocus = false;
        // Runs once exec has opened the modal dialog. It records whether the list has focus, then
        // presses Return without picking a row, so the first match, customer 4, must already be
        // current.
        kvtest::onNextModal([&](QWidget *modal) {
            auto *view = modal->findChild<QTreeView *>(QStringLiteral("Lvw1"));
            listHadFocus = modal->focusWidget() == view;
            QTest::keyClick(view, Qt::Key_Return);
        });
        QCOMPARE(dialog->exec(), int(QDialog::Accepted));
        QVERIFY(listHadFocus);
        QVERIFY(dialog->IsChosen);
        QCOMPARE(dialog->ChosenId, 4);
        QCOMPARE(dialog->ChosenName, QStringLiteral("A_B Works"));
    }

    void nothingToChoose_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("how");
        QTest::newRow("no match, button") << "不存在" << "button";
        QTest::newRow("no match, Enter") << "不存在" << "enter";
        // Matches exist, but the selection is cleared, so choosing still warns.
        QTest::newRow("matches but none selected") << "works" << "button";
    }

    void nothingToChoose()
    {
        QFETCH(QString, keyword);
        QFETCH(QString, how);
        showFor(keyword);
        list()->clearSelection();
        if (how == QLatin1String("button"))
            button("cmdSure")->click();
        else
            QTest::keyClick(list(), Qt::Key_Return);
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("请选择！")});
        QCOMPARE(messages->last().icon, vl::MsgIcon::Information);
        QCOMPARE(messages->last().title, QStringLiteral("警告"));
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->IsChosen);
        // The dialog stays open after the warning. It is closed here so cleanup finds no visible
        // window.
        dialog->close();
    }

    void closeAfterEarlierPickReportsNoChoice()
    {
        showFor(QStringLiteral("华兴"));
        button("cmdSure")->click();
        QVERIFY(dialog->IsChosen);
        QCOMPARE(dialog->ChosenId, 1);

        // Showing again clears IsChosen and ChosenName from the earlier pick, and the rows are
        // replaced by the new search.
        showFor(QStringLiteral("OBT"));
        QVERIFY(!dialog->IsChosen);
        QCOMPARE(dialog->ChosenName, QString());
        QCOMPARE(listedIds(), QStringList{"2"});
        button("CmdExit")->click();
        QVERIFY(!dialog->isVisible());
        // CmdExit rejects the dialog and leaves the choice unset.
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QVERIFY(!dialog->IsChosen);
        QCOMPARE(dialog->ChosenName, QString());
        QCOMPARE(dialog->ChosenId, 1);  // kept, but IsChosen says not to use it
        QVERIFY(messages->messages.isEmpty());
    }

    void failingQueryIsReported()
    {
        // Dropping the table makes the search query fail.
        QVERIFY(data->run(QStringLiteral("drop table Acustom")));
        showFor(QStringLiteral("a"));
        QCOMPARE(messages->messages.size(), 1);
        const QString prefix = QStringLiteral("查询失败！错误信息:\r\n");
        // The message must start with the fixed prefix and mention the table. The prefix ends in
        // CR LF, and the database's error text follows it.
        QVERIFY2(messages->last().text.startsWith(prefix) && messages->last().text.contains(QStringLiteral("Acustom")),
                 qPrintable(messages->last().text));
        QCOMPARE(messages->last().title, QStringLiteral("警告"));
        QCOMPARE(messages->last().icon, vl::MsgIcon::Information);
        // After a failure the list is empty and the dialog stays open.
        QCOMPARE(rows()->rowCount(), 0);
        QVERIFY(dialog->isVisible());
        dialog->close();
    }

    void likePattern_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("empty") << "" << "%%";
        QTest::newRow("plain") << "abc" << "%abc%";
        // Wraps the keyword in % and puts a backslash before %, _ and backslash, leaving the
        // apostrophe as it is. So 5%_\' becomes %5\%\_\\'%.
        QTest::newRow("wildcards and escape") << "5%_\\'" << "%5\\%\\_\\\\'%";
    }

    void likePattern()
    {
        QFETCH(QString, keyword);
        QFETCH(QString, pattern);
        QCOMPARE(kv::ContainsPattern(keyword), pattern);
    }
};

// Builds the application object and runs every private slot, wrapping each data row in init and
// cleanup.
QTEST_MAIN(TestFrmFind)
#include "test_frmFind.moc"
