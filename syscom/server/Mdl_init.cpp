/*
 * Keeps the client folder set by the client and reads and writes the connection parameters as one
 * '|'-separated text in data/configCnn.ini under that folder, through Comm_oper's information-file
 * methods. ConnParamKeys is the key handling shared by all parameter boxes. setExeCurrentPath has
 * to run first: with the path empty, QDir takes the working folder instead.
 */
#include "syscom/server/Mdl_init.h"

#include "syscom/input/CMdl.h"
#include "syscom/files/Comm_oper.h"
#include "syscom/input/Focus.h"
#include "syscom/MsgBox.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>

namespace vl {

namespace {

QString &currentPath()
{
    static QString path;
    return path;
}

const QChar kSeparator(u'|');
// The information file gives back at most this many characters.
constexpr qsizetype kMaxConfigText = 120;

void configError(const QString &description)
{
    MsgBox(description, MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("VlSysCom"));
}

class ConnParamKeys : public QObject
{
public:
    // The filter is parented to the box, so it is deleted together with it.
    explicit ConnParamKeys(QLineEdit *edit) : QObject(edit), m_edit(edit) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_edit)
            return false;
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // The apostrophe is refused with a message and never reaches the box.
            if (key->text() == QLatin1String("'")) {
                MsgBox(QStringLiteral("'---非法字符 ！"), MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("警告！"));
                return true;
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                FocusNextControl();
                return true;
            }
        } else if (event->type() == QEvent::FocusIn) {
            // The box's own handling first (it selects the text on Tab), then the caret to the end.
            m_edit->event(event);
            m_edit->deselect();
            m_edit->setCursorPosition(int(m_edit->text().size()));
            return true;
        }
        return false;
    }

private:
    QLineEdit *m_edit;
};

}  // namespace

QString ExeCurrentPath() { return currentPath(); }
void setExeCurrentPath(const QString &path) { currentPath() = path; }

QString ConnConfigPath()
{
    return QDir(currentPath()).filePath(QStringLiteral("data/configCnn.ini"));
}

bool ReadConnConfig(QString &server, QString &database, QString &user, QString &password)
{
    const QString dataFolder = QDir(currentPath()).filePath(QStringLiteral("data"));
    // A missing folder or file gives false without a message; only a file with too few fields is
    // reported.
    if (!QFileInfo(dataFolder).isDir() || !QFileInfo(ConnConfigPath()).isFile())
        return false;
    const QString text = Comm_oper().getInforFromBinaryFile(ConnConfigPath());
    const QStringList fields = text.split(kSeparator);
    // Fields past the fourth are ignored. Only the password is trimmed: "srv|db|sa| pw " gives
    // password "pw" and keeps the other three values as they are.
    if (fields.size() < 4) {
        configError(QStringLiteral("连接参数文件“%1”的内容不完整。").arg(QDir::toNativeSeparators(ConnConfigPath())));
        return false;
    }
    server = fields.at(0);
    database = fields.at(1);
    user = fields.at(2);
    password = TrimSpaces(fields.at(3)).toString();
    return true;
}

bool WriteConnConfig(const QString &server, const QString &database, const QString &user, const QString &password)
{
    for (const QString &value : {server, database, user, password}) {
        // A '|' inside a value would split it into two fields on reading and shift every field
        // after it.
        if (value.contains(kSeparator)) {
            configError(QStringLiteral("连接参数中不能有“|”。"));
            return false;
        }
    }
    const QString text = QStringList{server, database, user, password}.join(kSeparator);
    // The limit counts the three separators as well: four values of 30 characters give 123
    // characters and are refused.
    if (text.size() > kMaxConfigText) {
        configError(QStringLiteral("连接参数太长（合计不能超过 %1 个字符）。").arg(kMaxConfigText));
        return false;
    }
    if (!QDir(currentPath()).mkpath(QStringLiteral("data"))) {
        configError(QStringLiteral("无法建立文件夹“%1”。")
                        .arg(QDir::toNativeSeparators(QDir(currentPath()).filePath(QStringLiteral("data")))));
        return false;
    }
    Comm_oper files;
    files.writeInforToBinaryFile(ConnConfigPath(), text);
    // The writer reports its own failure (a character it cannot store) and leaves the file as
    // it was; reading back tells whether the text arrived.
    return files.getInforFromBinaryFile(ConnConfigPath()) == TrimSpaces(text);
}

void installConnParamKeys(QLineEdit *edit)
{
    edit->installEventFilter(new ConnParamKeys(edit));
}

}  // namespace vl
