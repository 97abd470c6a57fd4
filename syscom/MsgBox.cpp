#include "syscom/MsgBox.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>
#include <QTranslator>

namespace vl {
namespace {

MsgBoxHandler &msgHandler()
{
    static MsgBoxHandler handler;
    return handler;
}

MsgBoxHandler &consoleHandler()
{
    static MsgBoxHandler handler;
    return handler;
}

// The answer of a message nobody sees: the one that changes nothing.
MsgAnswer unseenAnswer(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok: return MsgAnswer::Ok;
    case MsgButtons::YesNo: return MsgAnswer::No;
    case MsgButtons::OkCancel:
    case MsgButtons::YesNoCancel: break;
    }
    return MsgAnswer::Cancel;
}

// Qt's Chinese texts, for the standard buttons of the library's boxes; null when the
// translation is not installed.
const QTranslator *qtChinese()
{
    static QTranslator translator;
    static const bool loaded = translator.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                                               QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return loaded ? &translator : nullptr;
}

// The box's buttons in Chinese, as the program shows them, whether or not the client program
// loaded Qt's translation (only the box is changed, not the rest of the program).
void translateButtons(QMessageBox &box)
{
    const QTranslator *translator = qtChinese();
    if (!translator)
        return;
    static const QList<QPair<QMessageBox::StandardButton, const char *>> sources{
        {QMessageBox::Ok, "OK"}, {QMessageBox::Cancel, "Cancel"}, {QMessageBox::Yes, "&Yes"}, {QMessageBox::No, "&No"}};
    for (const auto &[button, source] : sources) {
        if (QAbstractButton *b = box.button(button)) {
            const QString text = translator->translate("QPlatformTheme", source);
            if (!text.isEmpty())
                b->setText(text);
        }
    }
}

FileDialogHandler &fileHandler()
{
    static FileDialogHandler handler;
    return handler;
}

QMessageBox::Icon toQtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Exclamation: return QMessageBox::Warning;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Critical: return QMessageBox::Critical;
    case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toQtButtons(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::Ok: break;
    }
    return QMessageBox::Ok;
}

QString KindName(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Exclamation: return QStringLiteral("警告");
    case MsgIcon::Question: return QStringLiteral("请确认");
    case MsgIcon::Critical: return QStringLiteral("错误");
    case MsgIcon::Information:
    case MsgIcon::None: break;
    }
    return QStringLiteral("提示");
}

// Room a window manager takes for the title bar's buttons and margins.
constexpr int kTitleBarButtonsWidth = 130;

MsgAnswer showRealBox(const MsgRequest &request)
{
    // Parent on the active window so the box is modal to it and centred over it. The window
    // system shows the program's name in place of an empty title, so a box without a title
    // gets a blank one.
    const QString title = request.title.isEmpty() ? QStringLiteral(" ") : request.title;
    QMessageBox box(toQtIcon(request.icon), title, request.text, toQtButtons(request.buttons),
                    QApplication::activeWindow());
    translateButtons(box);
    // A screen reader names the box by its title; a box without one is named by its kind.
    if (request.title.trimmed().isEmpty())
        box.setAccessibleName(KindName(request.icon));
    // The window manager draws the title (often bold) beside its own buttons; a box sized for a
    // short text would show the title cut ("vorla…").
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(title) + kTitleBarButtonsWidth;
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    switch (box.exec()) {
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    case QMessageBox::Cancel: return MsgAnswer::Cancel;
    default: break;
    }
    return request.buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::Cancel;
}

// The extension of the first filter when it names exactly one ("*.DLL" -> "dll"), else empty.
QString defaultSuffix(const QString &pipeFilter)
{
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    if (parts.size() < 2)
        return {};
    static const QRegularExpression onePattern(QStringLiteral("^\\*\\.([A-Za-z0-9]+)$"));
    const QRegularExpressionMatch match = onePattern.match(parts[1].trimmed());
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

}  // namespace

bool CanShowWindows()
{
    const auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

void setConsoleMessageHandler(MsgBoxHandler handler) { consoleHandler() = std::move(handler); }

MsgAnswer MsgBox(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title)
{
    MsgRequest request{text, buttons, icon,
                       title.isNull() ? QCoreApplication::applicationName() : title};
    if (!msgHandler() && !CanShowWindows())
        return consoleHandler() ? consoleHandler()(request) : unseenAnswer(buttons);
    // The cursor may still show the hourglass of the handler that reports; the user must be
    // able to answer with a normal pointer.
    const bool busy = CanShowWindows() && QApplication::overrideCursor() != nullptr;
    if (busy)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    const MsgAnswer answer = msgHandler() ? msgHandler()(request) : showRealBox(request);
    if (busy)
        QApplication::restoreOverrideCursor();
    return answer;
}

void setMsgBoxHandler(MsgBoxHandler handler) { msgHandler() = std::move(handler); }

QString toQtFilter(const QString &pipeFilter)
{
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + QLatin1String(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')');
    return filters.join(QLatin1String(";;"));
}

std::optional<QString> FileDialog(const FileDialogRequest &request)
{
    if (fileHandler())
        return fileHandler()(request);
    if (!CanShowWindows())
        return std::nullopt;
    QWidget *parent = QApplication::activeWindow();
    const QString filter = toQtFilter(request.filter);
    if (request.mode == FileDialogRequest::Open) {
        const QString path = QFileDialog::getOpenFileName(parent, request.title, request.fileName, filter);
        if (path.isEmpty())
            return std::nullopt;
        return path;
    }
    QFileDialog dialog(parent, request.title, request.fileName, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The caller decides about an existing file (a backup overwrites it without asking).
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // A name typed without an extension gets the filter's, so the open dialogs, which list only
    // that extension, find the file again.
    dialog.setDefaultSuffix(defaultSuffix(request.filter));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void setFileDialogHandler(FileDialogHandler handler) { fileHandler() = std::move(handler); }

}  // namespace vl
