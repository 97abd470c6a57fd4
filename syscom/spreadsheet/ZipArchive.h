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

// Every entry of the archive `path`, in archive order; false with `error` when it cannot be read.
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
