#pragma once
// The library's registry: a persistent key store with one file per root under the configuration
// folder (registry/HKEY_CURRENT_USER.json, …). A key is a path of names separated by "\"; names
// compare without regard to case, as in the system registry, and keep the spelling they were
// created with. Each key holds named values; the value with the empty name is the key's default
// value. Creating a key creates its parents; a key with subkeys cannot be deleted.
//
// Every change reads the file, changes it and replaces it in one step under a lock file, so two
// programs of the same user can change one store without losing each other's changes.
#include "syscom/VlSysComExport.h"

#include <QList>
#include <QString>

// The registry roots, with the system's own handle values.
enum GET_hkey : quint32 {
    G_HKEY_CLASSES_ROOT = 0x80000000u,
    G_HKEY_CURRENT_CONFIG = 0x80000005u,
    G_HKEY_CURRENT_USER = 0x80000001u,
    G_HKEY_LOCAL_MACHINE = 0x80000002u,
    G_HKEY_USERS = 0x80000003u,
};

namespace vl {

// One value of a key: text, or a 32-bit number (a double word).
struct VLSYSCOM_EXPORT RegValue {
    enum Kind { Text, DWord };
    Kind kind = Text;
    QString text;
    quint32 dword = 0;

    static RegValue fromText(const QString &text) { return {Text, text, 0}; }
    static RegValue fromDWord(quint32 number) { return {DWord, QString(), number}; }
    // The value as text: a double word as "&h" and its hexadecimal digits ("&h1F").
    QString asText() const;
    bool operator==(const RegValue &other) const = default;
};

class VLSYSCOM_EXPORT RegistryStore
{
public:
    enum Status {
        Ok,
        NotFound,    // no such key, or no such value
        HasSubkeys,  // the key to delete has subkeys
        BadName,     // a key path with an empty name in it ("a\\b", "\a"), a name too long, or the root itself
        BadRoot,     // not one of the five roots
        Failed,      // the store's file could not be read or written: errorText() says why
    };

    explicit RegistryStore(GET_hkey root);

    // The file that holds `root`'s keys; empty for a value that is not a root.
    static QString FileOf(GET_hkey root);
    // "HKEY_LOCAL_MACHINE" and so on; empty for a value that is not a root.
    static QString RootName(GET_hkey root);

    // Creates `key` and its missing parents; an existing key is fine. The empty path is the root.
    Status createKey(const QString &key);
    // Sets value `name` of `key`; with `createMissingKey` a missing key (and its parents) is made,
    // otherwise a missing key gives NotFound.
    Status setValue(const QString &key, const QString &name, const RegValue &value, bool createMissingKey = true);
    // Reads value `name` of `key` into `out`.
    Status value(const QString &key, const QString &name, RegValue *out) const;
    bool keyExists(const QString &key) const;
    // Deletes `key` with its values; refused while it has subkeys.
    Status deleteKey(const QString &key);
    // Deletes value `name` of `key`; a missing value gives NotFound.
    Status deleteValue(const QString &key, const QString &name);

    // Why the last operation gave Failed.
    QString errorText() const { return m_error; }

    // The longest name of one key in a path.
    static constexpr qsizetype kMaxKeyName = 255;
    // The largest store file read or written; a bigger file (or anything but a regular file)
    // in its place gives Failed with errorText() naming it.
    static constexpr qint64 kMaxFileBytes = 8 * 1024 * 1024;

private:
    struct Entry {
        QString name;
        RegValue value;
    };
    struct Key {
        QString path;
        QList<Entry> values;
    };
    using Keys = QList<Key>;

    Status load(Keys &keys) const;
    Status save(const Keys &keys);
    template <typename Change>
    Status change(Change &&changeKeys);

    GET_hkey m_root;
    mutable QString m_error;
};

}  // namespace vl
