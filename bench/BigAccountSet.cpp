/*
 * Generates a large customer database for benchmarks whose content follows from the seed and
 * "today", writing rows straight into a fresh account-set file through raw SQLite prepared
 * statements. makeBigAccountSet creates the file and saves and drops its indexes. It runs
 * Generator inside one transaction, normalises stored dates, recreates the indexes and commits,
 * then moves the finished file into place. Generator fills categories, customers, business records
 * and reminders in that order from one seeded Random stream, so each value depends on every draw
 * made before it. Insert wraps one statement and carries a row's first error until run reports it.
 */
#include "bench/BigAccountSet.h"

#include "app/data/AccountSet.h"
#include "app/data/Schema.h"
#include "syscom/sqlcipher/DbConnection.h"
#include "syscom/input/EnterCntral.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStringList>

#include <vector>

namespace kvbench {

namespace {

// splitmix64: the same numbers for the same seed on every machine and compiler.
class Random
{
public:
    // The whole sequence follows from the seed: two Generators with the same seed draw the same
    // numbers in the same order.
    explicit Random(quint64 seed) : m_state(seed) {}
    quint64 next()
    {
        // Unsigned arithmetic wraps modulo 2^64, so the additions and multiplications here never
        // overflow into undefined behaviour.
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Returns 0..n-1 by remainder; n must be positive, since below(0) divides by zero. For n = 10,
    // a draw of 1234 gives 4.
    int below(int n) { return int(next() % quint64(n)); }
    // True for `percent` of the 100 equally likely values: chance(70) holds when below(100) is
    // 0..69, chance(0) never holds and chance(100) always does.
    bool chance(int percent) { return below(100) < percent; }
    // Returns a reference into the list, which stays valid because every list drawn from here is a
    // file-scope constant; an empty list would reach below(0).
    template <typename T>
    const T &pick(const QList<T> &list) { return list[below(int(list.size()))]; }

private:
    quint64 m_state;
};

// Surnames roughly in the order of how common they are; the first ones are drawn more often.
const QStringList kSurnames = QStringLiteral(
    "王 李 张 刘 陈 杨 黄 赵 吴 周 徐 孙 马 朱 胡 郭 何 高 林 罗 郑 梁 谢 宋 唐 许 韩 冯 邓 曹 彭 曾 肖 田 董 袁 潘 于 蒋 蔡 "
    "余 杜 叶 程 苏 魏 吕 丁 任 沈 姚 卢 姜 崔 钟 谭 陆 汪 范 金 石 廖 贾 夏 韦 付 方 白 邹 孟 熊 秦 邱 江 尹 薛 闫 段 雷 侯 龙 "
    "史 陶 黎 贺 顾 毛 郝 龚 邵 万 钱 严 覃 武 戴 莫 孔 向 汤 欧阳 司马 诸葛").split(QLatin1Char(' '));
const QStringList kGivenChars = QStringLiteral(
    "伟 芳 娜 秀 英 敏 静 丽 强 磊 军 洋 勇 艳 杰 娟 涛 明 超 兰 霞 平 刚 桂 华 建 国 文 红 玉 春 海 燕 萍 辉 鹏 飞 林 宇 浩 "
    "凯 鑫 婷 雪 琳 晨 欣 佳 俊 峰 斌 波 宁 云 龙 志 亮 成 洁 慧 颖 倩 琴 梅 丹 健 永 东 雷 旭 阳 帆 晓 子 涵 梓 轩 博 思 雨 "
    "嘉 怡 泽 一 诺 欢 蕾 蓉 莉 萱 瑶 然 彬 鸿 毅 坤 锋 昊 哲 睿 振 兴 德 荣 福 贵 祥 安 庆 金 宝 顺").split(QLatin1Char(' '));
const QStringList kCompanyWords = QStringLiteral(
    "恒达 宏远 金鹏 瑞丰 新宇 长城 天成 永利 华瑞 鼎盛 盛世 创新 东方 博远 嘉禾 汇通 佳美 利民 富源 安泰").split(QLatin1Char(' '));
const QStringList kCompanyKinds = QStringLiteral(
    "贸易有限公司 科技有限公司 商行 电子厂 建材店 餐饮店 服装店 物流公司 装饰公司 五金店").split(QLatin1Char(' '));
const QStringList kCities = QStringLiteral(
    "北京 上海 广州 深圳 成都 武汉 杭州 南京 重庆 西安 天津 苏州 长沙 郑州 青岛 沈阳 宁波 厦门 合肥 昆明").split(QLatin1Char(' '));
const QStringList kDistricts = QStringLiteral("东城区 西城区 朝阳区 海淀区 城南区 高新区 开发区 新区").split(QLatin1Char(' '));
const QStringList kStreets = QStringLiteral(
    "人民路 解放大道 中山路 建设街 和平里 长江路 黄河路 新华街 文化路 光明路 胜利街 幸福路 青年路 工业大道 府前街 "
    "滨江路 学院路 东风路 红旗街 北京路").split(QLatin1Char(' '));
const QStringList kTopCategories = QStringLiteral(
    "华北区 华东区 华南区 华中区 西南区 西北区 东北区 海外").split(QLatin1Char(' '));
const QStringList kMiddleCategories = QStringLiteral("零售 批发 制造 餐饮 服务 建筑").split(QLatin1Char(' '));
const QStringList kLeafCategories = QStringLiteral("VIP客户 A类客户 B类客户 C类客户 潜在客户").split(QLatin1Char(' '));
const QStringList kContents = QStringLiteral(
    "介绍新产品，客户有兴趣|回访使用情况，反馈良好|报价后等待答复|签订年度合同|处理售后问题，已解决|"
    "客户来电咨询价格|送货上门并收款|节日问候|商谈续约条件|客户投诉送货延迟，已道歉并补偿").split(QLatin1Char('|'));
const QStringList kReminders = QStringLiteral(
    "回访客户，了解使用情况|合同到期，联系续签|催收货款|节日问候|约定上门拜访|寄送样品|确认订单交期|"
    "生日祝福|邀请参加展会|核对账目").split(QLatin1Char('|'));

// Values of the lookup lists in the delivered account set, by list type.
const QList<QStringList> kLookups = kv::DeliveredLookupLists();

// One prepared statement on the raw handle, bound column by column: a million rows go in several
// times faster than through QSqlQuery.
class Insert
{
public:
    // A failed prepare leaves its code in m_rc, so check ignores every later bind and run reports
    // the error without stepping.
    Insert(sqlite3 *db, const char *sql) : m_db(db) { m_rc = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr); }
    ~Insert() { sqlite3_finalize(m_stmt); }
    Insert(const Insert &) = delete;
    Insert &operator=(const Insert &) = delete;

    Insert &integer(qint64 v) { return check(sqlite3_bind_int64(m_stmt, ++m_col, v)); }
    Insert &real(double v) { return check(sqlite3_bind_double(m_stmt, ++m_col, v)); }
    Insert &null() { return check(sqlite3_bind_null(m_stmt, ++m_col)); }
    Insert &text(const QString &v)
    {
        // A null QString binds SQL NULL while an empty one binds empty text, so optional columns
        // pass QString() to stay NULL.
        if (v.isNull())
            return null();
        const QByteArray utf8 = v.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed
        // when this function returns.
        return check(sqlite3_bind_text(m_stmt, ++m_col, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
    }
    // Steps once with the values bound since the last run, then resets the statement and restarts
    // the column count at 1 for the next row, so binds must come in placeholder order.
    bool run(QString &errText)
    {
        if (m_rc == SQLITE_OK) {
            m_rc = sqlite3_step(m_stmt);
            if (m_rc == SQLITE_DONE)
                m_rc = SQLITE_OK;
        }
        sqlite3_reset(m_stmt);
        m_col = 0;
        // m_rc is not reset after a failure, so every later run of this statement also fails with
        // the connection's latest message.
        if (m_rc != SQLITE_OK) {
            errText = QString::fromUtf8(sqlite3_errmsg(m_db));
            return false;
        }
        return true;
    }

private:
    // Keeps only the first failing code of a row, so an early bad bind in a chain is the one
    // reported.
    Insert &check(int rc)
    {
        if (m_rc == SQLITE_OK)
            m_rc = rc;
        return *this;
    }
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    int m_rc = SQLITE_OK;
    int m_col = 0;
};

// Each digit is drawn on its own, so leading zeros occur: digits(r, 3) may give 007.
QString digits(Random &r, int count)
{
    QString s;
    s.reserve(count);
    for (int i = 0; i < count; ++i)
        s += QLatin1Char(char('0' + r.below(10)));
    return s;
}

// Most rows hold the program's own ISO form; one in a hundred the short form older rows hold.
QString storedDate(const QDate &d, bool shortForm)
{
    // The short form has no padding: 7 March 2024 becomes 2024-3-7, while the long form gives
    // 2024-03-07.
    return shortForm ? QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month()).arg(d.day())
                     : d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Level 1 is a region with parent 0, level 2 a trade under it, level 3 a grade under that.
struct Category {
    int id;
    int parent;
    int level;
};

class Generator
{
public:
    Generator(sqlite3 *db, const BigAccountSetSize &size, const std::function<void(const QString &)> &progress)
        : m_db(db), m_size(size), m_random(size.seed), m_progress(progress)
    {
    }

    // The order is required: customers needs the leaves from categories, operations and reminders
    // need the customer id range, and counters needs the last ids. && stops at the first failure
    // with errText already set.
    bool run(QString &errText)
    {
        return categories(errText) && customers(errText) && operations(errText) && reminders(errText)
            && counters(errText);
    }

private:
    void report(const QString &what, int done, int total)
    {
        if (m_progress)
            m_progress(QStringLiteral("%1 %2/%3").arg(what).arg(done).arg(total));
    }

    // 8 regions, 6 trades in each, 5 customer grades in each trade: 296 categories.
    bool categories(QString &errText)
    {
        // Codes grow by two digits per level: the first region is 01, its first trade 0101 and
        // that trade's first grade 010101. Ids come from m_lastId, which customers continue, so
        // customer ids start right after the last category.
        Insert insert(m_db, "insert into CustomLb(id,parentid,code,mc) values(?,?,?,?)");
        int code1 = 0;
        for (const QString &top : kTopCategories) {
            const int topId = ++m_lastId;
            const QString topCode = QStringLiteral("%1").arg(++code1, 2, 10, QLatin1Char('0'));
            m_categories.push_back({topId, 0, 1});
            if (!insert.integer(topId).integer(0).text(topCode).text(top).run(errText))
                return false;
            int code2 = 0;
            for (const QString &middle : kMiddleCategories) {
                const int middleId = ++m_lastId;
                const QString middleCode = topCode + QStringLiteral("%1").arg(++code2, 2, 10, QLatin1Char('0'));
                m_categories.push_back({middleId, topId, 2});
                if (!insert.integer(middleId).integer(topId).text(middleCode).text(middle).run(errText))
                    return false;
                int code3 = 0;
                for (const QString &leaf : kLeafCategories) {
                    const int leafId = ++m_lastId;
                    m_leaves.push_back(leafId);
                    m_categories.push_back({leafId, middleId, 3});
                    const QString leafCode = middleCode + QStringLiteral("%1").arg(++code3, 2, 10, QLatin1Char('0'));
                    if (!insert.integer(leafId).integer(middleId).text(leafCode).text(leaf).run(errText))
                        return false;
                }
            }
        }
        return true;
    }

    // Index 0 wins whenever either draw is 0, about twice as often as a uniform draw would pick
    // it, while the last index needs both draws to land on it.
    QString personName()
    {
        // Low indexes are drawn more often: the smaller of two draws favours common surnames.
        const int a = m_random.below(int(kSurnames.size()));
        const int b = m_random.below(int(kSurnames.size()));
        QString name = kSurnames[std::min(a, b)];
        name += m_random.pick(kGivenChars);
        // About seven names in ten get a two-character given name, the rest one character.
        if (m_random.chance(70))
            name += m_random.pick(kGivenChars);
        return name;
    }

    bool customers(QString &errText)
    {
        Insert customer(m_db,
                        "insert into Acustom(ID,number1,name1,jm,jc,address,tel1,tel2,tel3,mobile,homeTel,fax,email,yb,lxr,"
                        "bz,zyd,myd,yhd,khly,zhpj,QQ,msn,birthDate,birthday_prompt)"
                        " values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        Insert member(m_db, "insert into ACustomAndClass(custom_id,customclass_id) values(?,?)");
        EnterCntral pinyin;
        const QDate born0(1950, 1, 1);
        // bornDays counts the days from 1950-01-01 to 2005-12-31; drawing below(bornDays + 1)
        // keeps both end dates possible.
        const int bornDays = int(born0.daysTo(QDate(2005, 12, 31)));
        // m_firstCustomer..m_lastCustomer is the id range that someCustomer draws from later.
        m_firstCustomer = m_lastId + 1;
        for (int n = 1; n <= m_size.customers; ++n) {
            const int id = ++m_lastId;
            const bool company = m_random.chance(25);
            const QString city = m_random.pick(kCities);
            const QString person = personName();
            const QString name = company ? city + m_random.pick(kCompanyWords) + m_random.pick(kCompanyKinds) : person;
            // n = 37, 137, 237, ... take the keyword street, exactly one customer in a hundred, so
            // 100000 customers give 1000 addresses with it.
            const QString street = n % 100 == 37 ? kKeywordManyHits : m_random.pick(kStreets);
            const QString address = city + QStringLiteral("市") + m_random.pick(kDistricts) + street
                + QString::number(1 + m_random.below(888)) + QStringLiteral("号");
            const QDate born = born0.addDays(m_random.below(bornDays + 1));
            // Drawn before the row although bound last; since the draw order fixes every later
            // value, moving this line changes the whole file for the same seed.
            const bool wantsReminder = m_random.chance(30);
            // The binds match the column list one for one. Each optional field draws its chance
            // first and its digits only when that chance holds, so every draw shifts the ones
            // after it. A person's contact (lxr) is the name itself, while a company gets a second
            // generated name.
            customer.integer(id)
                .text(QStringLiteral("KH%1").arg(n, 6, 10, QLatin1Char('0')))
                .text(name)
                .text(pinyin.Get_txt_jm(name))
                .text(company ? name.left(4) : QString())
                .text(address)
                .text(uniqueTelephone(n))
                .text(m_random.chance(30) ? QStringLiteral("0%1-6%2").arg(20 + m_random.below(80)).arg(digits(m_random, 7))
                                          : QString())
                .text(m_random.chance(5) ? QStringLiteral("400-%1").arg(digits(m_random, 7)) : QString())
                .text(QStringLiteral("13%1").arg(digits(m_random, 9)))
                .text(m_random.chance(20) ? QStringLiteral("0%1-5%2").arg(20 + m_random.below(80)).arg(digits(m_random, 7))
                                          : QString())
                .text(m_random.chance(10) ? QStringLiteral("0%1-7%2").arg(20 + m_random.below(80)).arg(digits(m_random, 7))
                                          : QString())
                .text(m_random.chance(40) ? QStringLiteral("kh%1@example.cn").arg(n) : QString())
                .text(QString::number(100000 + m_random.below(800000)))
                .text(company ? personName() : person)
                .text(m_random.chance(20) ? QStringLiteral("老客户，按时回访。") : QString())
                .text(m_random.pick(kLookups[0]))
                .text(m_random.pick(kLookups[2]))
                .text(m_random.pick(kLookups[1]))
                .text(m_random.pick(kLookups[5]))
                .text(m_random.chance(30) ? QStringLiteral("信誉良好") : QString())
                .text(m_random.chance(30) ? QString::number(100000 + m_random.next() % 900000000) : QString())
                .text(QString())
                .text(storedDate(born, m_random.chance(1)))
                .text(wantsReminder ? QStringLiteral("Y") : QStringLiteral("N"));
            if (!customer.run(errText))
                return false;
            // Each customer sits in one grade of one trade; one in five in a second category.
            const int leaf = m_leaves[size_t(m_random.below(int(m_leaves.size())))];
            if (!member.integer(id).integer(leaf).run(errText))
                return false;
            if (m_random.chance(20)) {
                // The second category is drawn from all categories, so it may be a region or a
                // trade. If it equals the leaf, one leaf is drawn again; if that matches too, the
                // customer keeps a single category.
                int other = m_categories[size_t(m_random.below(int(m_categories.size())))].id;
                if (other == leaf)
                    other = m_leaves[(size_t(m_random.below(int(m_leaves.size()))))];
                if (other != leaf && !member.integer(id).integer(other).run(errText))
                    return false;
            }
            if (n % 10000 == 0)
                report(QStringLiteral("客户"), n, m_size.customers);
        }
        m_lastCustomer = m_lastId;
        return true;
    }

    // A customer chosen with more weight on the first tenth (the shop's regular customers).
    int someCustomer()
    {
        // Needs customers to have run with at least one customer, or below receives 0. The first
        // tenth gets 0.4 + 0.6 × 0.1 = 46% of the picks, which for 100000 customers is the first
        // 10000 ids.
        const int count = m_lastCustomer - m_firstCustomer + 1;
        if (m_random.chance(40))
            return m_firstCustomer + m_random.below(std::max(1, count / 10));
        return m_firstCustomer + m_random.below(count);
    }

    bool operations(QString &errText)
    {
        Insert insert(m_db,
                      "insert into ACustomOperation(id,Custom_Id,rq,manager,lx,zyd,myd,yhd,nr,je,ywlx,qtjg)"
                      " values(?,?,?,?,?,?,?,?,?,?,?,?)");
        const QDateTime first(m_size.today.addYears(-5), QTime(0, 0));
        // The day offset is 0 up to one less than span / 86400, so dates run from five years back
        // to yesterday, each at 08:00:00 plus under ten hours, that is up to 17:59:59.
        const qint64 span = first.secsTo(QDateTime(m_size.today, QTime(0, 0)));
        for (int n = 1; n <= m_size.operations; ++n) {
            // Working hours on any day of the last five years.
            const QDateTime when = first.addSecs(qint64(m_random.next() % quint64(span / 86400)) * 86400
                                                 + 8 * 3600 + m_random.below(10 * 3600));
            // Record ids are 1..operations; je is a whole number of cents from 0.00 to 49999.99.
            insert.integer(n)
                .integer(someCustomer())
                .text(when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                .text(m_random.pick(kLookups[4]))
                .text(m_random.pick(kLookups[3]))
                .text(m_random.pick(kLookups[0]))
                .text(m_random.pick(kLookups[2]))
                .text(m_random.pick(kLookups[1]))
                .text(m_random.pick(kContents))
                .real(double(m_random.below(5000000)) / 100.0)
                .text(m_random.pick(kLookups[6]))
                .text(m_random.pick(kLookups[7]));
            if (!insert.run(errText))
                return false;
            if (n % 100000 == 0)
                report(QStringLiteral("业务往来"), n, m_size.operations);
        }
        return true;
    }

    // Reminders from four years back to one year ahead; one in a thousand is dated today.
    bool reminders(QString &errText)
    {
        Insert insert(m_db, "insert into prompt(id,content,rq,khid,tag) values(?,?,?,?,?)");
        const QDate first = m_size.today.addYears(-4);
        const int days = int(first.daysTo(m_size.today.addYears(1)));
        for (int n = 1; n <= m_size.reminders; ++n) {
            // Kind 0 takes 70% of reminders, and kinds 1 and 2 about 15% each, because the second
            // chance is drawn only when the first fails. Only kind 0 stores a customer id; the
            // others store khid 0.
            const int kind = m_random.chance(70) ? 0 : m_random.chance(50) ? 1 : 2;
            // n = 500, 1500, ... fall on today, one reminder in a thousand; the rest spread evenly
            // over the range with both ends included.
            const QDate day = n % 1000 == 500 ? m_size.today : first.addDays(m_random.below(days + 1));
            insert.integer(n)
                .text(m_random.pick(kReminders))
                .text(storedDate(day, m_random.chance(1)))
                .integer(kind == 0 ? someCustomer() : 0)
                .integer(kind);
            if (!insert.run(errText))
                return false;
            if (n % 20000 == 0)
                report(QStringLiteral("提醒"), n, m_size.reminders);
        }
        return true;
    }

    bool counters(QString &errText)
    {
        Insert update(m_db, "update idtable set maxid=? where tablename=?");
        // CustomLb gets m_lastId, which after customers is the last customer id, because
        // categories and customers share one counter. Operations and reminders used ids 1..count,
        // so their counts are their highest ids.
        return update.integer(m_lastId).text(QStringLiteral("CustomLb")).run(errText)
            && update.integer(m_size.operations).text(QStringLiteral("ACustomOperation")).run(errText)
            && update.integer(m_size.reminders).text(QStringLiteral("prompt")).run(errText);
    }

    sqlite3 *m_db;
    BigAccountSetSize m_size;
    Random m_random;
    std::function<void(const QString &)> m_progress;
    int m_lastId = 0;
    int m_firstCustomer = 0;
    int m_lastCustomer = 0;
    std::vector<Category> m_categories;
    std::vector<int> m_leaves;
};

}  // namespace

// n is zero-padded to seven digits: n = 42 gives 0571-80000042, distinct for every n below
// 10000000.
QString uniqueTelephone(int n) { return QStringLiteral("0571-8%1").arg(n, 7, 10, QLatin1Char('0')); }

bool makeBigAccountSet(const QString &path, const BigAccountSetSize &size, QString &errText,
                       const std::function<void(const QString &)> &progress)
{
    const QString partial = path + QStringLiteral(".partial");
    // A leftover .partial from an interrupted run is removed before the new file is created.
    QFile::remove(partial);
    if (!kv::CreateAccountSetFile(partial, kv::AccountSetContent::Delivered, errText))
        return false;
    bool ok = false;
    {
        // The connection and the transaction live in this block, so both are gone before the file
        // is removed or renamed below.
        vl::DbConnection cn(partial, kv::DbPassword);
        if (!cn.isOpen()) {
            errText = cn.errorText();
            return false;
        }
        // The raw sqlite3 handle behind the Qt connection, which Insert uses in place of
        // QSqlQuery.
        auto *db = static_cast<sqlite3 *>(cn.database().driver()->handle().value<void *>());
        // Indexes are built once after the rows are in, which is much faster than row by row.
        QStringList indexes, definitions;
        {
            // Indexes whose sql is null are the ones SQLite makes itself for keys and cannot be
            // dropped, so only the named ones are saved and recreated.
            QSqlQuery q = cn.exec(QStringLiteral("select name,sql from sqlite_master where type='index' and sql is not null"));
            while (q.next()) {
                indexes << q.value(0).toString();
                definitions << q.value(1).toString();
            }
        }
        // A negative cache_size is in KiB, allowing up to 256 MiB of page cache during the load.
        sqlite3_exec(db, "PRAGMA cache_size=-262144", nullptr, nullptr, nullptr);
        vl::Transaction tx(cn);
        // The drops run inside the same transaction as the load, so they take effect only with the
        // one commit.
        for (const QString &index : indexes)
            cn.exec(QStringLiteral("drop index ") + index);
        ok = Generator(db, size, progress).run(errText);
        if (ok) {
            if (progress)
                progress(QStringLiteral("索引"));
            // Rows written straight into the file get what the program's stores write with them
            // (the birthday month and day), then the indexes come back.
            ok = kv::NormaliseStoredDates(cn, errText);
            // Each saved definition runs again only while every step so far has succeeded, so the
            // first failure keeps its error text.
            for (const QString &definition : definitions) {
                if (ok && !cn.exec(definition).isActive()) {
                    errText = cn.errorText();
                    ok = false;
                }
            }
        }
        if (ok && !tx.commit()) {
            errText = cn.errorText();
            ok = false;
        }
    }
    // Any failure removes the partial file and leaves the file at path untouched.
    if (!ok) {
        QFile::remove(partial);
        return false;
    }
    // QFile::rename does not overwrite an existing file, so the old one is removed first.
    QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        errText = QStringLiteral("cannot rename %1 to %2").arg(partial, path);
        return false;
    }
    return true;
}

}  // namespace kvbench
