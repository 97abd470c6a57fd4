#pragma once
// The floors of the benchmark: an account set opened straight through the SQLCipher C API,
// keyed, tuned and given the functions the way the program's driver does it, so that a floor
// costs what the engine needs and nothing the program adds (no QVariant, no QString: every row
// is stepped and every value's bytes are touched where SQLite keeps them).
#include <QByteArray>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <unordered_map>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace kvbench {

class RawAccountSet
{
public:
    // Opens `path` with the program's key; `cacheKiB` is the page cache in KiB (the program's
    // own setting unless a floor needs every page cached).
    RawAccountSet(const QString &path, const QString &passphrase, qint64 cacheKiB);
    ~RawAccountSet();
    RawAccountSet(const RawAccountSet &) = delete;
    RawAccountSet &operator=(const RawAccountSet &) = delete;

    bool isOpen() const { return m_db != nullptr; }
    // Runs `sql` with `values` bound in order (integers, reals, texts, null) and reads every
    // column of every row. Returns the number of rows; -1 (and a line on stderr) on failure.
    qint64 read(const char *sql, std::initializer_list<QVariant> values = {});
    // A statement that returns no rows (or whose rows do not matter).
    bool run(const char *sql, std::initializer_list<QVariant> values = {});

private:
    sqlite3_stmt *prepared(const char *sql, std::initializer_list<QVariant> values);

    sqlite3 *m_db = nullptr;
    std::unordered_map<std::string, sqlite3_stmt *> m_statements;  // prepared once, like a tuned program would
};

// The page cache of the program's connections, in KiB (PRAGMA cache_size of a fresh connection).
qint64 ProgramCacheKiB();

}  // namespace kvbench
