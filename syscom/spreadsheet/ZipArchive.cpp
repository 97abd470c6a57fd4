/*
 * Reads every entry of a zip archive into memory, or writes a new archive entry by entry through
 * `ZipWriter`. The reader walks the entries in archive order and refuses the whole archive past
 * `kZipMaxEntries` entries or `kZipMaxExpandedBytes` in total. A `ZipWriter` opens its file when
 * constructed; then each entry takes `beginEntry`, any number of `write` calls and `endEntry`, and
 * `close` finishes the archive. Only the first error's text is kept, and after any failure later
 * writes refuse; the destructor closes an archive still open.
 */
#include "syscom/spreadsheet/ZipArchive.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <minizip/unzip.h>
#include <minizip/zip.h>

namespace vl {

bool ReadZipEntries(const QString &path, QList<ZipEntry> &entries, QString &error)
{
    // Cleared first, so a failing call never leaves entries from an earlier call behind.
    entries.clear();
    const QByteArray native = QFile::encodeName(path);
    unzFile zip = unzOpen64(native.constData());
    if (!zip) {
        error = QStringLiteral("无法打开文件“%1”（文件不存在，或不是 Excel 工作簿）。").arg(QDir::toNativeSeparators(path));
        return false;
    }
    auto fail = [&]() {
        unzClose(zip);
        entries.clear();
        error = QStringLiteral("模板文件已损坏或过大：“%1”").arg(QDir::toNativeSeparators(path));
        return false;
    };
    // The sizes in the archive's headers are only claims: nothing is allocated from them beyond
    // the limits, and each entry must deliver exactly what it claims.
    qint64 total = 0;
    int count = 0;
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        if (++count > kZipMaxEntries)
            return fail();
        unz_file_info64 info{};
        char name[1024];
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            return fail();
        // Checked against the budget still left, which never goes below zero: with 60 MiB read, an
        // entry claiming 5 MiB exceeds the 4 MiB left and is refused.
        if (info.uncompressed_size > quint64(kZipMaxExpandedBytes - total))
            return fail();
        const qint64 claimed = qint64(info.uncompressed_size);
        if (unzOpenCurrentFile(zip) != UNZ_OK)
            return fail();
        QByteArray data;
        // The reservation is capped at 16 MiB, so a false claim allocates no more than that in
        // advance.
        data.reserve(qsizetype(qMin<qint64>(claimed, 16 * 1024 * 1024)));
        for (;;) {
            const int n = unzReadCurrentFile(zip, chunk.data(), unsigned(chunk.size()));
            // Refused before appending, so an entry never holds more bytes than its header
            // claimed.
            if (n < 0 || data.size() + n > claimed) {
                unzCloseCurrentFile(zip);
                return fail();
            }
            if (n == 0)
                break;
            data.append(chunk.constData(), n);
        }
        // Closing checks the entry's checksum.
        if (unzCloseCurrentFile(zip) != UNZ_OK || data.size() != claimed)
            return fail();
        total += claimed;
        entries.append(ZipEntry{QString::fromUtf8(name), std::move(data)});
    }
    unzClose(zip);
    // An archive without any entry counts as damaged.
    if (entries.isEmpty())
        return fail();
    return true;
}

ZipWriter::ZipWriter(const QString &path) : m_path(path)
{
    m_zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!m_zip)
        fail(QStringLiteral("无法写文件“%1”。").arg(QDir::toNativeSeparators(path)));
}

ZipWriter::~ZipWriter()
{
    if (m_zip)
        close();
}

bool ZipWriter::fail(const QString &text)
{
    // A later failure keeps the first message, which names the real cause.
    if (!m_failed)
        m_error = text;
    m_failed = true;
    return false;
}

bool ZipWriter::beginEntry(const QString &name)
{
    if (!m_zip || m_failed)
        return false;
    zip_fileinfo info{};
    const QDateTime now = QDateTime::currentDateTime();
    info.tmz_date.tm_year = uInt(now.date().year());
    // The archive's month field counts from zero.
    info.tmz_date.tm_mon = uInt(now.date().month() - 1);
    info.tmz_date.tm_mday = uInt(now.date().day());
    info.tmz_date.tm_hour = uInt(now.time().hour());
    info.tmz_date.tm_min = uInt(now.time().minute());
    info.tmz_date.tm_sec = uInt(now.time().second());
    const QByteArray utf8 = name.toUtf8();
    if (zipOpenNewFileInZip64(m_zip, utf8.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 1)
        != ZIP_OK)
        return fail(QStringLiteral("无法写文件“%1”。").arg(QDir::toNativeSeparators(m_path)));
    m_inEntry = true;
    return true;
}

bool ZipWriter::write(const QByteArray &bytes)
{
    if (!m_inEntry || m_failed)
        return false;
    // An empty piece skips the library call and counts as success.
    if (!bytes.isEmpty() && zipWriteInFileInZip(m_zip, bytes.constData(), unsigned(bytes.size())) != ZIP_OK)
        return fail(QStringLiteral("写文件“%1”时出错（磁盘已满？）。").arg(QDir::toNativeSeparators(m_path)));
    return true;
}

bool ZipWriter::endEntry()
{
    if (!m_inEntry)
        return false;
    // Cleared before the library call, so `close` does not try again on an entry whose closing
    // failed.
    m_inEntry = false;
    if (zipCloseFileInZip(m_zip) != ZIP_OK)
        return fail(QStringLiteral("写文件“%1”时出错。").arg(QDir::toNativeSeparators(m_path)));
    // False also when an earlier write in this entry failed.
    return !m_failed;
}

bool ZipWriter::close()
{
    if (!m_zip)
        return false;
    // An open entry is finished before the archive is.
    if (m_inEntry)
        endEntry();
    if (zipClose(m_zip, nullptr) != ZIP_OK)
        fail(QStringLiteral("写文件“%1”时出错。").arg(QDir::toNativeSeparators(m_path)));
    // Nulled so that the destructor, or a second `close` (which returns false), does nothing more.
    m_zip = nullptr;
    return !m_failed;
}

}  // namespace vl
