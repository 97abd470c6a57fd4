// uPdateME: replaces the program of its folder with the newer copy named in the folder's
// "myUpgradSource.ini", then starts it again. A client program starts it through subAutoUpMe
// and ends; the updater waits a few seconds for it to end before it replaces the file.
//
// KELVANTO_UPDATER_LOG=<file>: the messages are appended to that file (one JSON object a line)
// instead of being shown, for unattended updates and tests.
#include "syscom/MsgBox.h"
#include "syscom/updater/ProgramReplacer.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kClientWaitMs = 5000;

void logMessagesTo(const QString &path)
{
    vl::setMsgBoxHandler([path](const vl::MsgRequest &request) {
        QFile log(path);
        if (log.open(QIODevice::WriteOnly | QIODevice::Append)) {
            const QJsonObject line{{QStringLiteral("title"), request.title},
                                   {QStringLiteral("text"), request.text},
                                   {QStringLiteral("icon"), int(request.icon)}};
            log.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
        }
        return vl::MsgAnswer::Ok;
    });
}

// The small window shown while the program is replaced.
QWidget *makeWaitingWindow()
{
    auto *window = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    window->setObjectName(QStringLiteral("frmUpdating"));
    window->setWindowTitle(QStringLiteral("更新程序"));
    auto *label = new QLabel(QStringLiteral("正在更新程序。请稍候..."), window);
    label->setObjectName(QStringLiteral("Label1"));
    auto *busy = new QProgressBar(window);
    busy->setRange(0, 0);  // moves on its own while the updater works
    busy->setTextVisible(false);
    busy->setAccessibleName(label->text());
    auto *layout = new QVBoxLayout(window);
    layout->addWidget(label);
    layout->addWidget(busy);
    window->setFixedSize(window->sizeHint().expandedTo(QSize(320, 0)));
    return window;
}

int update(QWidget *window, const QString &program)
{
    const updater::Outcome outcome =
        updater::ReplaceProgram(QCoreApplication::applicationDirPath(), program, kClientWaitMs, [](int ms) {
            QEventLoop loop;
            QTimer::singleShot(ms, &loop, &QEventLoop::quit);
            loop.exec();
        });
    window->close();
    if (!outcome.ok) {
        vl::MsgBox(QStringLiteral("更新失败！原因如下：\r") + outcome.error
                       + QStringLiteral("\r旧程序尚在运行！请关闭之\r请您务必使用 'unload me' and 'end ' 方法！ "),
                   vl::MsgButtons::Ok, vl::MsgIcon::Exclamation, QStringLiteral("警告！"));
        return 1;
    }
    vl::MsgBox(QStringLiteral("更新成功!"), vl::MsgButtons::Ok, vl::MsgIcon::Information, QStringLiteral("川和软件"));
    if (!QProcess::startDetached(outcome.program, {}, QCoreApplication::applicationDirPath())) {
        vl::MsgBox(QStringLiteral("无法启动新程序“%1”").arg(outcome.program), vl::MsgButtons::Ok,
                   vl::MsgIcon::Exclamation, QStringLiteral("警告！"));
        return 2;
    }
    return 0;
}

}  // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("uPdateME"));
    const QString log = qEnvironmentVariable("KELVANTO_UPDATER_LOG");
    if (!log.isEmpty())
        logMessagesTo(log);

    QWidget *window = makeWaitingWindow();
    window->show();
    int result = 1;
    QTimer::singleShot(0, &app, [&]() {
        // The client names its program file; run by hand, the source file's name is taken.
        const QStringList args = QCoreApplication::arguments();
        result = update(window, args.size() > 1 ? args.at(1) : QString());
        QCoreApplication::exit(result);
    });
    app.exec();
    delete window;
    return result;
}
