/*
 * Keeps a registry-like tree of keys and named values for each root, in its own JSON file under
 * the configuration folder, as one flat list of key paths with their values. Reads load the whole
 * file and search it. Every change goes through change(), which makes the private folder, takes a
 * lock file beside the store, reloads, applies the edit and saves only when the edit reports a
 * change. Key paths and value names match without regard to case, "\" separates names, and the
 * empty path is the root key. A failure of the file sets m_error to a sentence for the user and
 * returns Failed; the other statuses describe the request itself.
 */
#include "syscom/registry/RegistryStore.h"

#include "syscom/files/AppPaths.h"
#include "syscom/files/FailureText.h"
#include "syscom/files/SmallFile.h"
#include "syscom/files/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>

#include <optional>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vl {
namespace {

constexpr QChar kSeparator = u'\\';

// The path of `key` as its names, or nothing when the path is not valid. A trailing "\" is
// allowed; an empty name anywhere else is not. The empty path is the root itself.
std::optional<QStringList> namesOf(const QString &key)
{
    QString path = key;
    // Example: "A\B\" becomes ["A","B"], both "\" and "" become the root, and "A\\B" is refused
    // for its empty middle name.
    if (path.endsWith(kSeparator))
        path.chop(1);
    if (path.isEmpty())
        return QStringList();
    const QStringList names = path.split(kSeparator);
    for (const QString &name : names) {
        // Names longer than kMaxKeyName are refused as well.
        if (name.isEmpty() || name.size() > RegistryStore::kMaxKeyName)
            return std::nullopt;
    }
    return names;
}

bool samePath(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// `path` is below `parent` (at any depth).
bool isBelow(const QString &path, const QString &parent)
{
    // Every named key is below the root, whose path is empty.
    if (parent.isEmpty())
        return !path.isEmpty();
    // The separator must follow the parent, so "AB" is not below "A" while "A\B" is; the length
    // test requires at least one character after the separator.
    return path.size() > parent.size() + 1 && path.startsWith(parent + kSeparator, Qt::CaseInsensitive);
}

QString fileText(const QString &path, const QString &reason)
{
    return QStringLiteral("注册表文件“%1”：%2").arg(QDir::toNativeSeparators(path), reason);
}

// The failure of a store file worded for the user: the sentence for its kind first, where the
// system's error has one.
QString fileFailure(const QString &path, Failure kind, const QString &reason)
{
    const QString text = fileText(path, reason);
    // Failure::Other has no sentence of its own, so only the path and the reason are shown.
    return kind == Failure::Other ? text : FailureText(kind, text);
}

// Why the lock file `lockPath` could not be made: QLockFile does not say, so a file is made
// and written beside it the same way, and the system's error is kept.
QString lockFailure(const QString &path, const QString &lockPath, QLockFile::LockError error)
{
    if (error == QLockFile::PermissionError)
        return fileFailure(path, Failure::PermissionDenied, QStringLiteral("无法加锁"));
    // The probe uses its own name so it never touches a lock file another program holds, and
    // O_EXCL fails rather than reuse a file already there.
    const QByteArray probe = QFile::encodeName(lockPath + QStringLiteral(".probe"));
    int failed = 0;
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        failed = errno;
    } else {
        if (::write(fd, "0\n", 2) != 2 || ::fsync(fd) != 0)
            failed = errno ? errno : EIO;
        ::close(fd);
        ::unlink(probe.constData());
    }
    // When the probe succeeds the cause cannot be told, so only the general wording is shown.
    if (failed == 0)
        return fileText(path, QStringLiteral("无法加锁"));
    return fileFailure(path, FailureOfErrno(failed),
                       QStringLiteral("无法加锁（%1）").arg(QString::fromLocal8Bit(std::strerror(failed))));
}

}  // namespace

QString RegValue::asText() const
{
    // Example: a DWord of 255 reads as "&hFF"; text values are returned as stored.
    return kind == DWord ? QStringLiteral("&h") + QString::number(dword, 16).toUpper() : text;
}

RegistryStore::RegistryStore(GET_hkey root) : m_root(root) {}

QString RegistryStore::RootName(GET_hkey root)
{
    switch (root) {
    case G_HKEY_CLASSES_ROOT:
        return QStringLiteral("HKEY_CLASSES_ROOT");
    case G_HKEY_CURRENT_USER:
        return QStringLiteral("HKEY_CURRENT_USER");
    case G_HKEY_LOCAL_MACHINE:
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    case G_HKEY_USERS:
        return QStringLiteral("HKEY_USERS");
    case G_HKEY_CURRENT_CONFIG:
        return QStringLiteral("HKEY_CURRENT_CONFIG");
    }
    // A root outside the five known ones has no name and so no file, and every operation on it
    // returns BadRoot.
    return QString();
}

QString RegistryStore::FileOf(GET_hkey root)
{
    const QString name = RootName(root);
    // Example: G_HKEY_CURRENT_USER maps to registry/HKEY_CURRENT_USER.json under ConfigPath.
    return name.isEmpty() ? QString() : ConfigPath(QStringLiteral("registry/") + name + QStringLiteral(".json"));
}

RegistryStore::Status RegistryStore::load(Keys &keys) const
{
    // Cleared first, so a failing load never leaves earlier keys in the caller's list.
    keys.clear();
    const QString path = FileOf(m_root);
    if (path.isEmpty())
        return BadRoot;
    // Only a small regular file is read: a FIFO, a device or a huge file in its place is
    // refused at once instead of hanging or filling the memory.
    const SmallFile file = ReadSmallFile(path, kMaxFileBytes);
    if (file.outcome == SmallFile::Missing)
        return Ok;  // a store nobody wrote yet is empty
    if (file.outcome == SmallFile::Unreadable) {
        m_error = file.errorText;
        return Failed;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        m_error = fileText(path, QStringLiteral("内容已损坏（%1）").arg(parseError.errorString()));
        return Failed;
    }
    // Missing or wrongly typed members read as empty arrays, objects or strings, so a file that
    // parses but has odd members loads whatever it can.
    for (const QJsonValue &k : doc.object().value(QLatin1String("keys")).toArray()) {
        const QJsonObject keyObject = k.toObject();
        Key key{keyObject.value(QLatin1String("key")).toString(), {}};
        for (const QJsonValue &v : keyObject.value(QLatin1String("values")).toArray()) {
            const QJsonObject valueObject = v.toObject();
            const QString name = valueObject.value(QLatin1String("name")).toString();
            // A value with a "dword" member is a number. JSON holds it as a double, which
            // represents every 32-bit value exactly.
            if (valueObject.contains(QLatin1String("dword")))
                key.values.append({name, RegValue::fromDWord(quint32(valueObject.value(QLatin1String("dword")).toDouble()))});
            else
                key.values.append({name, RegValue::fromText(valueObject.value(QLatin1String("text")).toString())});
        }
        keys.append(key);
    }
    return Ok;
}

RegistryStore::Status RegistryStore::save(const Keys &keys)
{
    const QString path = FileOf(m_root);
    QJsonArray keyArray;
    for (const Key &key : keys) {
        QJsonArray values;
        for (const Entry &entry : key.values) {
            QJsonObject v{{QStringLiteral("name"), entry.name}};
            if (entry.value.kind == RegValue::DWord)
                v.insert(QStringLiteral("dword"), double(entry.value.dword));
            else
                v.insert(QStringLiteral("text"), entry.value.text);
            values.append(v);
        }
        keyArray.append(QJsonObject{{QStringLiteral("key"), key.path}, {QStringLiteral("values"), values}});
    }
    // The root name is written for readers of the file; load does not check it.
    const QJsonObject root{{QStringLiteral("root"), RootName(m_root)}, {QStringLiteral("keys"), keyArray}};
    const QByteArray json = QJsonDocument(root).toJson();
    // A store is never written bigger than it can be read back.
    if (json.size() > kMaxFileBytes) {
        m_error = fileText(path, QStringLiteral("内容太多（超过 %1 MB）").arg(kMaxFileBytes / (1024 * 1024)));
        return Failed;
    }
    // Taken before writing, since afterwards the file always exists. Only a newly created store is
    // made private; an existing one keeps its permissions.
    const bool made = !QFileInfo::exists(path);
    QSaveFile file(path);
    // QSaveFile replaces the store only on commit, so a failure at any step leaves the previous
    // file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(json) < 0 || !file.commit()) {
        m_error = fileFailure(path, FailureOfSystemText(file.errorString()), file.errorString());
        return Failed;
    }
    if (made)
        vl::MakeFilePrivate(path);
    return Ok;
}

template <typename Change>
RegistryStore::Status RegistryStore::change(Change &&changeKeys)
{
    const QString path = FileOf(m_root);
    if (path.isEmpty())
        return BadRoot;
    if (!vl::MakePrivateFolder(QFileInfo(path).absolutePath())) {
        m_error = fileText(path, QStringLiteral("无法创建文件夹"));
        return Failed;
    }
    // The lock covers load and save together, so two programs changing the same store cannot lose
    // each other's edits. Readers such as value and keyExists take no lock.
    QLockFile lock(path + QStringLiteral(".lock"));
    // Waits up to five seconds. LockFailedError means another holder kept the lock that long;
    // other errors come from the file system and are explained by lockFailure.
    if (!lock.tryLock(5000)) {
        m_error = lock.error() == QLockFile::LockFailedError ? fileText(path, QStringLiteral("正被另一程序修改"))
                                                             : lockFailure(path, path + QStringLiteral(".lock"), lock.error());
        return Failed;
    }
    Keys keys;
    Status status = load(keys);
    if (status != Ok)
        return status;
    bool changed = false;
    // The edit returns its own status and sets changed only when it altered the keys. Nothing is
    // written otherwise, for example for createKey on a key that already exists.
    status = changeKeys(keys, changed);
    if (status == Ok && changed)
        status = save(keys);
    return status;
}

namespace {

// Index of the key `path` in `keys`, or -1.
template <typename Keys>
qsizetype indexOf(const Keys &keys, const QString &path)
{
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (samePath(keys[i].path, path))
            return i;
    }
    return -1;
}

// Makes `names` and every parent exist in `keys`; returns the key's index.
template <typename Keys>
qsizetype ensureKey(Keys &keys, const QStringList &names, bool &changed)
{
    // The root key gets an entry only when the root itself is asked for; creating a named key adds
    // no entry for the root.
    qsizetype index = indexOf(keys, QString());
    if (index < 0 && names.isEmpty()) {
        keys.append({QString(), {}});
        changed = true;
        return keys.size() - 1;
    }
    QString path;
    for (const QString &name : names) {
        path = path.isEmpty() ? name : path + kSeparator + name;
        index = indexOf(keys, path);
        if (index < 0) {
            // `path` keeps the spelling of the existing parents.
            keys.append({path, {}});
            changed = true;
            index = keys.size() - 1;
        }
        // Example: with "Software" stored, ensuring "SOFTWARE\X" finds "Software", continues from
        // its spelling and appends "Software\X".
        path = keys[index].path;
    }
    return index;
}

template <typename Entries>
qsizetype valueIndex(const Entries &values, const QString &name)
{
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (samePath(values[i].name, name))
            return i;
    }
    return -1;
}

}  // namespace

RegistryStore::Status RegistryStore::createKey(const QString &key)
{
    const auto names = namesOf(key);
    if (!names)
        return FileOf(m_root).isEmpty() ? BadRoot : BadName;
    return change([&](Keys &keys, bool &changed) {
        ensureKey(keys, *names, changed);
        return Ok;
    });
}

RegistryStore::Status RegistryStore::setValue(const QString &key, const QString &name, const RegValue &value,
                                              bool createMissingKey)
{
    const auto names = namesOf(key);
    if (!names)
        return FileOf(m_root).isEmpty() ? BadRoot : BadName;
    return change([&](Keys &keys, bool &changed) {
        qsizetype index = indexOf(keys, names->join(kSeparator));
        if (index < 0) {
            // With createMissingKey false a missing key is NotFound, except the root, which is
            // created on demand.
            if (!createMissingKey && !names->isEmpty())
                return NotFound;
            index = ensureKey(keys, *names, changed);
        }
        QList<Entry> &values = keys[index].values;
        const qsizetype at = valueIndex(values, name);
        if (at < 0)
            values.append({name, value});
        else
            values[at].value = value;
        // changed is set even when the new value equals the old one, so every successful setValue
        // rewrites the file.
        changed = true;
        return Ok;
    });
}

RegistryStore::Status RegistryStore::value(const QString &key, const QString &name, RegValue *out) const
{
    const auto names = namesOf(key);
    if (!names)
        return FileOf(m_root).isEmpty() ? BadRoot : BadName;
    Keys keys;
    const Status status = load(keys);
    if (status != Ok)
        return status;
    const qsizetype index = indexOf(keys, names->join(kSeparator));
    if (index < 0)
        return NotFound;
    const qsizetype at = valueIndex(keys[index].values, name);
    if (at < 0)
        return NotFound;
    // out may be null when only the presence of the value is wanted.
    if (out)
        *out = keys[index].values[at].value;
    return Ok;
}

bool RegistryStore::keyExists(const QString &key) const
{
    const auto names = namesOf(key);
    Keys keys;
    // The root exists whenever the store loads, even without an entry for it. An invalid path or
    // an unreadable file counts as absent.
    return names && load(keys) == Ok && (names->isEmpty() || indexOf(keys, names->join(kSeparator)) >= 0);
}

RegistryStore::Status RegistryStore::deleteKey(const QString &key)
{
    const auto names = namesOf(key);
    // The root itself cannot be deleted and is refused as BadName.
    if (!names || names->isEmpty())
        return FileOf(m_root).isEmpty() ? BadRoot : BadName;
    const QString path = names->join(kSeparator);
    return change([&](Keys &keys, bool &changed) {
        const qsizetype index = indexOf(keys, path);
        if (index < 0)
            return NotFound;
        // A key with any descendant is refused with HasSubkeys and nothing changes, so descendants
        // must be deleted first.
        for (const Key &other : keys) {
            if (isBelow(other.path, path))
                return HasSubkeys;
        }
        keys.removeAt(index);
        changed = true;
        return Ok;
    });
}

RegistryStore::Status RegistryStore::deleteValue(const QString &key, const QString &name)
{
    const auto names = namesOf(key);
    if (!names)
        return FileOf(m_root).isEmpty() ? BadRoot : BadName;
    return change([&](Keys &keys, bool &changed) {
        const qsizetype index = indexOf(keys, names->join(kSeparator));
        if (index < 0)
            return NotFound;
        const qsizetype at = valueIndex(keys[index].values, name);
        if (at < 0)
            return NotFound;
        // Removing the last value leaves the key itself in place.
        keys[index].values.removeAt(at);
        changed = true;
        return Ok;
    });
}

}  // namespace vl
