#pragma once
// Small zip reading and writing over minizip, for the spreadsheet files the library edits.
#include <QByteArray>
#include <QList>
#include <QString>

namespace vl {

struct ZipEntry {
    QString name;
    QByteArray data;
};

// What is read from one archive at most: the spreadsheet parts the library edits take a few
// megabytes, and an archive that expands to more (a "zip bomb") is refused before memory runs
// out.
inline constexpr qint64 kZipMaxExpandedBytes = 64 * 1024 * 1024;
inline constexpr int kZipMaxEntries = 4096;

// Every entry of the archive `path`, in archive order; false with `error` when it cannot be
// opened, is damaged, or expands beyond the limits above ("模板文件已损坏或过大").
bool ReadZipEntries(const QString &path, QList<ZipEntry> &entries, QString &error);

// Writes a new archive entry by entry; each entry's data may come in pieces.
class ZipWriter
{
public:
    explicit ZipWriter(const QString &path);
    ~ZipWriter();
    ZipWriter(const ZipWriter &) = delete;
    ZipWriter &operator=(const ZipWriter &) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    bool beginEntry(const QString &name);
    bool write(const QByteArray &bytes);
    bool endEntry();
    // Finishes the archive; false when any step failed.
    bool close();
    QString errorText() const { return m_error; }

private:
    bool fail(const QString &text);

    void *m_zip = nullptr;
    bool m_inEntry = false;
    bool m_failed = false;
    QString m_path;
    QString m_error;
};

}  // namespace vl
