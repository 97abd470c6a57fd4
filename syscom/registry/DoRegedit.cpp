/*
 * Implements the registry helpers on top of RegistryStore, opening one store on the chosen root
 * for each call and turning every refusal into a warning box through reportFailure. SetAutoRun
 * writes or removes the start-up value under RunKey of the local-machine root. After a successful
 * write it mirrors that value as an autostart desktop entry at AutostartEntryPath. Removal deletes
 * both without checking either result.
 */
#include "syscom/registry/DoRegedit.h"

#include "syscom/input/CMdl.h"
#include "syscom/MsgBox.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace {

// GetRegKeyValue treats a text of this many characters or more as not fitting, so 255 characters
// is the longest value it returns.
constexpr qsizetype kValueBuffer = 256;  // characters, the terminating zero included

void warn(const QString &text)
{
    vl::MsgBox(text, vl::MsgButtons::Ok, vl::MsgIcon::Exclamation, QStringLiteral("警告！"));
}

// The message of a failed operation: a refusal of the store shows the message alone, a file
// that cannot be read or written shows why below it.
void reportFailure(const vl::RegistryStore &store, vl::RegistryStore::Status status, const QString &message,
                   const QString &hint = QString())
{
    // Failed means the store file itself could not be read, locked or written, and errorText says
    // why. Every other status (NotFound, BadName, HasSubkeys, BadRoot) gets the caller's hint
    // instead, such as "(此键可能不存在)" from GetRegKeyValue.
    if (status == vl::RegistryStore::Failed)
        warn(message + QLatin1Char('\r') + store.errorText());
    else
        warn(message + hint);
}

// One argument of an Exec line: in double quotes, with the characters that the quotes do not
// protect escaped, then escaped once more as a string value ("\" doubled, "%" doubled).
QString execArgument(const QString &argument)
{
    QString quoted;
    // Example: a"b% becomes a\"b%, then "a\"b%" inside the quotes, then "a\\"b%%" after the second
    // escaping.
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    return quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('%'), QLatin1String("%%"));
}

bool hasControlCharacter(const QString &text)
{
    // A line break or other control character in the program path would break the Exec line, so
    // any character below 0x20, or DEL, stops the entry from being written.
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    }
    return false;
}

void writeAutostartEntry(const QString &File)
{
    const QString program = vl::TrimSpaces(File).toString();
    // mid(4) drops the "Reg_" prefix, leaving only the file name. The name is empty when File ends
    // with "/" or "\", and then no entry is written.
    const QString name = DoRegedit::RunValueName(File).mid(4);
    if (hasControlCharacter(program) || name.isEmpty())
        return;  // no command line can carry it
    const QString path = DoRegedit::AutostartEntryPath(File);
    // The autostart folder may not exist yet; if it cannot be made, the mirror is skipped without
    // a message.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return;
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=%1\n"
                                         "Exec=%2\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(name, execArgument(program));
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed
    // write leaves any earlier entry whole.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(entry.toUtf8());
        file.commit();
    }
}

}  // namespace

QString DoRegedit::RunKey() { return QStringLiteral("SOFTWARE\\Microsoft\\windows\\CurrentVersion\\Run"); }

QString DoRegedit::RunValueName(const QString &File)
{
    // Either separator counts. When neither occurs, both indexes are -1 and mid(0) keeps the whole
    // string. Example: "/opt/app/run" gives cut 8 and "Reg_run".
    const qsizetype cut = std::max(File.lastIndexOf(QLatin1Char('/')), File.lastIndexOf(QLatin1Char('\\')));
    return QStringLiteral("Reg_") + File.mid(cut + 1);
}

QString DoRegedit::AutostartEntryPath(const QString &File)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/VlSysCom-")
           + RunValueName(File) + QStringLiteral(".desktop");
}

bool DoRegedit::CreateRegKEY(GET_hkey FirstKEY, const QString &lpSubKey)
{
    vl::RegistryStore store(FirstKEY);
    const auto status = store.createKey(lpSubKey);
    if (status == vl::RegistryStore::Ok)
        return true;
    reportFailure(store, status, QStringLiteral("注册表键名创建失败！"));
    return false;
}

bool DoRegedit::SetRegKeyValue(GET_hkey FirstKEY, const QString &lpSubKey, const QString &KEY_value)
{
    vl::RegistryStore store(FirstKEY);
    const auto status = store.setValue(lpSubKey, QString(), vl::RegValue::fromText(KEY_value));
    if (status == vl::RegistryStore::Ok)
        return true;
    reportFailure(store, status, QStringLiteral("注册表键值设定失败！"));
    return false;
}

QString DoRegedit::GetRegKeyValue(GET_hkey FirstKEY, const QString &lpSubKey)
{
    vl::RegistryStore store(FirstKEY);
    vl::RegValue value;
    auto status = store.value(lpSubKey, QString(), &value);
    const QString text = value.asText();
    // A value of 256 or more characters is reported like a missing one, with the same hint.
    if (status == vl::RegistryStore::Ok && text.size() >= kValueBuffer)
        status = vl::RegistryStore::NotFound;  // more data than the buffer holds
    if (status != vl::RegistryStore::Ok) {
        reportFailure(store, status, QStringLiteral("注册表键值获取失败！"), QStringLiteral("(此键可能不存在)"));
        return QString(QLatin1String(""));
    }
    // The value is cut at its first zero character, so "ab\0cd" reads back as "ab".
    const qsizetype zero = text.indexOf(QChar(u'\0'));
    return zero < 0 ? text : text.left(zero);
}

bool DoRegedit::DeleteRegKey(GET_hkey FirstKEY, const QString &lpSubKey)
{
    vl::RegistryStore store(FirstKEY);
    const auto status = store.deleteKey(lpSubKey);
    if (status == vl::RegistryStore::Ok)
        return true;
    reportFailure(store, status, QStringLiteral("注册表键删除失败！"));
    return false;
}

void DoRegedit::SetAutoRun(const QString &File, bool SetOrNot)
{
    vl::RegistryStore machine(G_HKEY_LOCAL_MACHINE);
    const bool blank = vl::TrimSpaces(File).isEmpty();
    if (SetOrNot) {
        if (blank) {
            warn(QStringLiteral("请输入需要开机自动运行的程序路径及名称！"));
            return;
        }
        // The desktop entry is written only once the store has accepted the value, so a refused
        // store leaves no autostart file behind.
        if (machine.setValue(RunKey(), RunValueName(File), vl::RegValue::fromText(File)) == vl::RegistryStore::Ok)
            writeAutostartEntry(File);
    } else {
        if (blank) {
            warn(QStringLiteral("请输入所要取消的开机自动运行的程序路径及名称！"));
            return;
        }
        // Both removals run whatever the other's result, and neither failure is reported.
        machine.deleteValue(RunKey(), RunValueName(File));
        QFile::remove(AutostartEntryPath(File));
    }
}
