#include "syscom/files/Comm_oper.h"

#include "syscom/input/CMdl.h"
#include "syscom/MsgBox.h"
#include "syscom/files/SmallFile.h"
#include "syscom/files/PrivateFiles.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPointer>
#include <QSaveFile>
#include <QSqlField>
#include <QStringDecoder>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace {

const QString kModule = QStringLiteral("comm_oper");

constexpr qsizetype kIniReadMax = 254;   // a 255-character buffer with its terminating zero
constexpr qsizetype kIniWriteMax = 256;
// The information file: each character's code plus 120, as one byte; codes 0..135 fit.
constexpr int kInforOffset = 120;
constexpr int kInforMaxCode = 255 - kInforOffset;
constexpr qint64 kInforReadBytes = 121;  // the zero byte and at most 120 characters

// The first `n` characters of `s`, never splitting a surrogate pair.
QString leftChars(const QString &s, qsizetype n)
{
    if (s.size() <= n)
        return s;
    if (n > 0 && s[n - 1].isHighSurrogate())
        --n;
    return s.left(n);
}

// Spaces and tabs around INI names and values do not count, as with the system's reader.
QStringView trimBlanks(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t'))
        ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t'))
        --e;
    return s.mid(b, e - b);
}

QString fileErrorText(const QFileDevice &file)
{
    return QStringLiteral("文件“%1”无法访问：%2").arg(QDir::toNativeSeparators(file.fileName()), file.errorString());
}

// ---- INI files -------------------------------------------------------------------------------

struct IniFile {
    QStringList lines;
    QString eol = QStringLiteral("\n");
    bool bom = false;
};

enum class IniRead { Ok, Missing, Failed };

IniRead readIni(const QString &path, IniFile &ini)
{
    vl::SmallFile file = vl::ReadSmallFile(path);
    if (file.outcome == vl::SmallFile::Missing)
        return IniRead::Missing;
    if (file.outcome != vl::SmallFile::Ok)
        return IniRead::Failed;
    QByteArray bytes = std::move(file.bytes);
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        ini.bom = true;
        bytes.remove(0, 3);
    }
    // The system's encoding is UTF-8; a file written by the old system in GBK is read as GBK,
    // so that rewriting it keeps every other line's text.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        QStringDecoder gbk("GBK");
        if (gbk.isValid())
            text = gbk.decode(bytes);
    }
    if (text.contains(QLatin1String("\r\n")))
        ini.eol = QStringLiteral("\r\n");
    ini.lines = text.split(u'\n');
    if (!ini.lines.isEmpty() && ini.lines.last().isEmpty())
        ini.lines.removeLast();
    for (QString &line : ini.lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return IniRead::Ok;
}

std::optional<QStringView> sectionNameOf(QStringView line)
{
    const QStringView t = trimBlanks(line);
    if (!t.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = t.indexOf(u']');
    return trimBlanks(close < 0 ? t.mid(1) : t.mid(1, close - 1));
}

// A "key=value" line; blank lines, comments and section headers are none.
bool parseEntry(QStringView line, QStringView &name, QStringView &value)
{
    const QStringView t = trimBlanks(line);
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'['))
        return false;
    const qsizetype eq = t.indexOf(u'=');
    if (eq < 0)
        return false;
    name = trimBlanks(t.left(eq));
    value = trimBlanks(t.mid(eq + 1));
    return true;
}

// The lines of the first section of that name: its header and the line after its last one.
struct SectionSpan {
    qsizetype header = -1;
    qsizetype end = -1;
};

SectionSpan findSection(const QStringList &lines, QStringView section)
{
    SectionSpan span;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = sectionNameOf(lines[i]);
        if (!name)
            continue;
        if (span.header >= 0) {
            span.end = i;
            return span;
        }
        if (name->compare(section, Qt::CaseInsensitive) == 0)
            span.header = i;
    }
    if (span.header >= 0)
        span.end = lines.size();
    return span;
}

qsizetype findEntry(const QStringList &lines, const SectionSpan &span, QStringView key, QStringView *value = nullptr)
{
    for (qsizetype i = span.header + 1; i < span.end; ++i) {
        QStringView name, v;
        if (parseEntry(lines[i], name, v) && name.compare(key, Qt::CaseInsensitive) == 0) {
            if (value)
                *value = v;
            return i;
        }
    }
    return -1;
}

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

// A value in quotation marks is read without them, as the system's reader does; that is how a
// value with blanks at its ends is kept.
QStringView unquoted(QStringView value)
{
    if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

QString quotedIfNeeded(const QString &value)
{
    const bool blankEnds = !value.isEmpty() && (trimBlanks(value).size() != value.size());
    if (blankEnds || unquoted(value).size() != value.size())
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

bool hasLineBreak(QStringView s)
{
    return s.contains(u'\r') || s.contains(u'\n');
}

// ---- Window dragging without the system's help -------------------------------------------------

// Moves `window` with the mouse until the left button is released.
class WindowDragger : public QObject
{
public:
    explicit WindowDragger(QWidget *window)
        : QObject(window), m_window(window), m_startCursor(QCursor::pos()), m_startPos(window->pos())
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (m_done)
            return false;
        if (event->type() == QEvent::MouseMove) {
            const auto *me = static_cast<QMouseEvent *>(event);
            if (!(me->buttons() & Qt::LeftButton)) {
                finish();
            } else if (m_window) {
                m_window->move(m_startPos + (me->globalPosition().toPoint() - m_startCursor));
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            finish();
        }
        return false;
    }

private:
    void finish()
    {
        m_done = true;
        qApp->removeEventFilter(this);
        deleteLater();
    }

    QPointer<QWidget> m_window;
    QPoint m_startCursor;
    QPoint m_startPos;
    bool m_done = false;
};

}  // namespace

bool Comm_oper::GetBinaryFileFromByte(const QByteArray &FileSource, const QString &GetFileNameAndPath)
{
    const QString procedure = QStringLiteral("GetBinaryFileFromByte");
    if (GetFileNameAndPath.isEmpty()) {
        vl::ShowErrMsg(procedure, QStringLiteral("please enter the file that you want to get from binary array !"),
                       nullptr, kModule, false);
        return false;
    }
    // The bytes replace the file as a whole: the tail of an older, longer file would spoil it.
    QSaveFile file(GetFileNameAndPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(FileSource) != FileSource.size() || !file.commit()) {
        const QString text = fileErrorText(file);
        file.cancelWriting();
        vl::ShowErrMsg(procedure, QString(), nullptr, QStringLiteral("comm_oper-VuSysCom"), true, text);
        return false;
    }
    return true;
}

void Comm_oper::MoveNOTILE(QWidget *window)
{
    QWidget *top = window ? window->window() : nullptr;
    if (!top)
        return;
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    QWindow *handle = top->windowHandle();
    if (!handle || !top->isVisible())
        return;
    if (handle->startSystemMove())
        return;
    // The platform cannot move the window for us: follow the mouse ourselves.
    new WindowDragger(top);
}

QString Comm_oper::GetINI(const QString &iniFIle, const QString &Section, const QString &key, const QString &defValue)
{
    const QString fallback = defValue.isNull() ? QString(QLatin1String("")) : leftChars(defValue, kIniReadMax);
    IniFile ini;
    if (readIni(iniFIle, ini) != IniRead::Ok)
        return fallback;
    const SectionSpan span = findSection(ini.lines, trimBlanks(Section));
    if (span.header < 0)
        return fallback;
    QStringView value;
    if (findEntry(ini.lines, span, trimBlanks(key), &value) < 0)
        return fallback;
    return leftChars(unquoted(value).toString(), kIniReadMax);
}

bool Comm_oper::WriteIni(const QString &iniFIle, const QString &Section, const QString &key, const QString &Value)
{
    const QStringView section = trimBlanks(Section);
    const QStringView name = trimBlanks(key);
    const QString value = leftChars(Value, kIniWriteMax);
    // Names and values that would break the file's lines are not written.
    if (section.isEmpty() || name.isEmpty() || section.contains(u']') || hasLineBreak(section)
        || name.contains(u'=') || name.startsWith(u'[') || name.startsWith(u';') || hasLineBreak(name)
        || hasLineBreak(value))
        return false;

    IniFile ini;
    if (readIni(iniFIle, ini) == IniRead::Failed)
        return false;

    const QString entry = name.toString() + QLatin1Char('=') + quotedIfNeeded(value);
    const SectionSpan span = findSection(ini.lines, section);
    if (span.header < 0) {
        ini.lines << QLatin1Char('[') + section.toString() + QLatin1Char(']') << entry;
    } else if (const qsizetype at = findEntry(ini.lines, span, name); at >= 0) {
        ini.lines[at] = entry;
    } else {
        qsizetype insertAt = span.header + 1;
        for (qsizetype i = span.header + 1; i < span.end; ++i) {
            if (!trimBlanks(ini.lines[i]).isEmpty())
                insertAt = i + 1;
        }
        ini.lines.insert(insertAt, entry);
    }

    // A new file beside the old one, renamed over it when complete: an interrupted write never
    // leaves half a file. A missing folder is not created.
    QByteArray bytes = ini.bom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    bytes += (ini.lines.join(ini.eol) + ini.eol).toUtf8();
    const bool made = !QFileInfo::exists(iniFIle);
    QSaveFile out(iniFIle);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    if (!out.commit())
        return false;
    if (made)  // a new file is its owner's alone; an existing one keeps what its owner chose
        vl::MakeFilePrivate(iniFIle);
    return true;
}

sys_modle Comm_oper::Get_sysVersion()
{
    return Sys_Nt;
}

bool Comm_oper::SavePicToDb(QSqlField &Fld, const QString &Bfile)
{
    const auto fail = [](const QString &description) {
        vl::ShowErrMsg(QStringLiteral("SavePicToDb_err"), QString(), nullptr, kModule, true, description);
        return false;
    };
    if (Bfile.isEmpty() || !QFileInfo(Bfile).isFile())
        return fail(QStringLiteral("文件未找到：") + QDir::toNativeSeparators(Bfile));
    if (Fld.isReadOnly())
        return fail(QStringLiteral("字段“%1”不能修改").arg(Fld.name()));
    QFile file(Bfile);
    if (!file.open(QIODevice::ReadOnly))
        return fail(fileErrorText(file));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(fileErrorText(file));
    // The picture becomes the field's whole value (the first chunk written into a field being
    // edited replaces what it held); the caller saves the record.
    Fld.setValue(bytes);
    return true;
}

bool Comm_oper::GetpicFromdb(const QSqlField &Fld, const QString &Bfile)
{
    const auto fail = [](const QString &description) {
        vl::ShowErrMsg(QStringLiteral("GetpicFromdb"), QString(), nullptr, kModule, true, description);
        return false;
    };
    if (Bfile.isEmpty())
        return fail(QStringLiteral("文件未找到：") + QDir::toNativeSeparators(Bfile));
    const QByteArray bytes = Fld.value().toByteArray();
    // The file is replaced as a whole: the tail of an older, longer picture would spoil it.
    QSaveFile file(Bfile);
    if (!file.open(QIODevice::WriteOnly))
        return fail(fileErrorText(file));
    if (file.write(bytes) != bytes.size()) {
        const QString text = fileErrorText(file);
        file.cancelWriting();
        return fail(text);
    }
    if (!file.commit())
        return fail(fileErrorText(file));
    return true;
}

void Comm_oper::CreateBatFile(const QString &Cmd, const QString &BatFilePath)
{
    QFile file(BatFilePath);
    if ((QFileInfo::exists(BatFilePath) && !file.remove()) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write((Cmd + QLatin1String("\r\n")).toUtf8()) < 0 || !file.flush()) {
        vl::ShowErrMsg(QStringLiteral("CreateBatFile"), QString(), nullptr, QStringLiteral("VuSysCom"), true,
                       fileErrorText(file));
    }
}

QString Comm_oper::writeInforToBinaryFile(const QString &fpath, const QString &strInfor)
{
    const auto fail = [](const QString &description) {
        vl::MsgBox(description, vl::MsgButtons::Ok, vl::MsgIcon::Information, QStringLiteral("警告"));
        return QString(QLatin1String(""));
    };
    QByteArray buffer(1, '\0');
    buffer.reserve(strInfor.size() + 1);
    for (QChar ch : strInfor) {
        const std::optional<qint16> code = vl::GbkCode(ch);
        if (!code || *code < 0 || *code > kInforMaxCode)
            return fail(QStringLiteral("溢出"));  // nothing is written
        buffer.append(char(*code + kInforOffset));
    }
    // The new text replaces the file as a whole: the tail of an older, longer text would be read
    // back as part of the new one.
    QSaveFile file(fpath);
    if (!file.open(QIODevice::WriteOnly) || file.write(buffer) != buffer.size() || !file.commit()) {
        const QString text = fileErrorText(file);
        file.cancelWriting();
        return fail(text);
    }
    return QString(QLatin1String(""));
}

QString Comm_oper::getInforFromBinaryFile(const QString &fpath)
{
    const auto fail = [](const QString &description) {
        vl::MsgBox(description, vl::MsgButtons::Ok, vl::MsgIcon::Information, QStringLiteral("警告!"));
        return QString(QLatin1String(""));
    };
    // A missing file is created empty.
    QFile file(fpath);
    const bool exists = QFileInfo::exists(fpath);
    if (!file.open(exists ? QIODevice::ReadOnly : QIODevice::ReadWrite))
        return fail(fileErrorText(file));
    const QByteArray bytes = file.read(kInforReadBytes);
    if (file.error() != QFileDevice::NoError)
        return fail(fileErrorText(file));

    QString text;
    for (qsizetype i = 1; i < bytes.size(); ++i) {
        const int byte = quint8(bytes[i]);
        if (byte == 0)
            continue;
        const int code = byte - kInforOffset;
        if (code >= 0 && code < 0x80) {
            text += QChar(char16_t(code));
            continue;
        }
        // The one single-byte GBK character above ASCII (0x80, the euro sign); anything else
        // is not what the writer writes.
        QStringDecoder gbk("GBK");
        const QString decoded = code >= 0 ? gbk.decode(QByteArray(1, char(code))) : QString();
        if (code < 0 || gbk.hasError() || decoded.size() != 1 || decoded[0] == QChar::ReplacementCharacter)
            return fail(QStringLiteral("文件“%1”不是有效的信息文件").arg(QDir::toNativeSeparators(fpath)));
        text += decoded;
    }
    return vl::TrimSpaces(text).toString();
}
