// Prints how long the pinyin code and the byte-length filter take on a 100-character name.
// The customer form computes the code each time the name box loses the focus.
#include "syscom/input/CMdl.h"
#include "syscom/input/EnterCntral.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

namespace {

volatile qsizetype g_sink = 0;  // keeps the optimiser from dropping the work

// Runs work `rounds` times under one timer and returns the mean nanoseconds per call, loop and
// lambda overhead included; 200000 rounds taking 40 ms gives 200 ns.
template <typename F>
double nsPerCall(int rounds, F &&work)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i)
        work();
    return double(timer.nsecsElapsed()) / rounds;
}

}  // namespace

int main()
{
    const QString sample = QStringLiteral("北京市朝阳区建国路八十八号现代城张三李四王五有限公司ABC12");
    // The 31-character sample is appended until the name reaches at least 100 characters (four
    // copies, 124), then cut to exactly 100.
    QString name;
    while (name.size() < 100)
        name += sample;
    name.truncate(100);

    // The first call is timed alone because it also builds the GBK tables; the loops below then
    // measure only the warm cost.
    EnterCntral input;
    QElapsedTimer first;
    first.start();
    g_sink = input.Get_txt_jm(name).size();
    const double firstUs = first.nsecsElapsed() / 1000.0;

    const int rounds = 200000;
    // Each result is added into g_sink so that no call's output is dead.
    const double jm = nsPerCall(rounds, [&] { g_sink = g_sink + input.Get_txt_jm(name).size(); });
    const double bytes = nsPerCall(rounds, [&] {
        // The key is set inside the lambda, so every round starts from the same input.
        qint16 key = 'a';
        input.Txt_limite(key, name, 200);
        g_sink = g_sink + key;
    });
    const double num = nsPerCall(rounds, [&] {
        qint16 key = '5';
        input.NUM_limite(key, QStringLiteral("12345.6"), 12, 2);
        g_sink = g_sink + key;
    });
    const double initial = nsPerCall(rounds, [&] {
        QString ch = QStringLiteral("张");
        g_sink = g_sink + vl::GetPyInitial(ch).size();
    });

    // Cast to long long to match %lld whatever width qsizetype has.
    std::printf("pinyin_bench: name of %lld characters, %d rounds each\n", static_cast<long long>(name.size()), rounds);
    std::printf("  first Get_txt_jm (builds the GBK tables) %10.1f us\n", firstUs);
    std::printf("  Get_txt_jm                               %10.3f us per call\n", jm / 1000.0);
    std::printf("  Txt_limite (GBK byte length)             %10.3f us per call\n", bytes / 1000.0);
    std::printf("  NUM_limite                               %10.3f us per call\n", num / 1000.0);
    std::printf("  GetPyInitial (one character)             %10.3f us per call\n", initial / 1000.0);
    return 0;
}
