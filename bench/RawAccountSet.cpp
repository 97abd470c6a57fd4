/*
 * Opens an account set file straight through sqlite3, keys it, tunes it and registers the
 * program's SQL functions. read() takes a statement cached under its SQL text, binds the values
 * and steps every row. It adds integers and text sizes into a volatile global, so each column read
 * has a lasting effect. run() is read() with the row count dropped, and ProgramCacheKiB() gives
 * the constructor the program's own cache size.
 */
#include "bench/RawAccountSet.h"

#include "app/data/AccountSet.h"
#include "app/data/Dbms.h"
#include "syscom/sqlcipher/DbConnection.h"
#include "syscom/sqlcipher/SqlCipherDriver.h"

#include <sqlite3.h>

#include <cstdio>

namespace kvbench {

namespace {

volatile qint64 g_touched = 0;

}  // namespace

RawAccountSet::RawAccountSet(const QString &path, const QString &passphrase, qint64 cacheKiB)
{
    // Without SQLITE_OPEN_CREATE a missing file fails instead of being made empty; the key is
    // applied before any other statement reads the file.
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
        || vl::KeyAccountSetHandle(m_db, passphrase) != SQLITE_OK) {
        std::fprintf(stderr, "raw open of %s failed: %s\n", qPrintable(path), sqlite3_errmsg(m_db));
        // sqlite3_open_v2 usually returns a handle even on failure, so it is closed and m_db left
        // null, which isOpen() reports.
        sqlite3_close(m_db);
        m_db = nullptr;
        return;
    }
    sqlite3_busy_timeout(m_db, 10000);
    sqlite3_exec(m_db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    const QByteArray cache = "PRAGMA cache_size=-" + QByteArray::number(cacheKiB);
    sqlite3_exec(m_db, cache.constData(), nullptr, nullptr, nullptr);
    vl::RegisterAccountSetFunctions(m_db);
}

RawAccountSet::~RawAccountSet()
{
    // Statements are finalized before the close, which returns SQLITE_BUSY while any remain.
    for (auto &[sql, stmt] : m_statements)
        sqlite3_finalize(stmt);
    if (m_db)
        sqlite3_close(m_db);
}

sqlite3_stmt *RawAccountSet::prepared(const char *sql, std::initializer_list<QVariant> values)
{
    if (!m_db)
        return nullptr;
    sqlite3_stmt *&stmt = m_statements[sql];
    // A failed prepare leaves a null entry in the map, so the next call with the same text tries
    // to prepare again.
    if (!stmt && sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(m_db));
        return nullptr;
    }
    int i = 0;
    for (const QVariant &v : values) {
        ++i;
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            sqlite3_bind_int64(stmt, i, v.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(stmt, i, v.toDouble());
            break;
        default:
            if (v.isNull()) {
                sqlite3_bind_null(stmt, i);
            } else {
                const QByteArray text = v.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, since `text` dies at the end of
                // this iteration.
                sqlite3_bind_text(stmt, i, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
        }
    }
    return stmt;
}

qint64 RawAccountSet::read(const char *sql, std::initializer_list<QVariant> values)
{
    sqlite3_stmt *stmt = prepared(sql, values);
    if (!stmt)
        return -1;
    qint64 rows = 0;
    qint64 touched = 0;
    const int columns = sqlite3_column_count(stmt);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(stmt, c) == SQLITE_INTEGER) {
                touched += sqlite3_column_int64(stmt, c);
            } else {
                const unsigned char *text = sqlite3_column_text(stmt, c);
                const int bytes = sqlite3_column_bytes(stmt, c);
                // Example: a row (5, "ab") adds 5 + 2 + 'a' (97) = 104; a NULL gives zero bytes,
                // so the guard keeps the null pointer from being read.
                touched += bytes + (bytes ? text[0] : 0);
            }
        }
        ++rows;
    }
    g_touched = g_touched + touched;
    // Reset and cleared before the error check, so the cached statement is reusable even after a
    // failure.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (rc != SQLITE_DONE) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(m_db));
        return -1;
    }
    return rows;
}

bool RawAccountSet::run(const char *sql, std::initializer_list<QVariant> values) { return read(sql, values) >= 0; }

qint64 ProgramCacheKiB()
{
    auto cn = kv::OpenClientConnection();
    const qint64 pages = cn.scalar(QStringLiteral("PRAGMA cache_size")).toLongLong();
    // A negative value is already KiB; a positive one is pages, e.g. 2000 pages × 4096 bytes /
    // 1024 = 8000 KiB.
    if (pages < 0)
        return -pages;
    return pages * cn.scalar(QStringLiteral("PRAGMA page_size")).toLongLong() / 1024;
}

}  // namespace kvbench
