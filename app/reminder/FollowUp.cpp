/*
 * Builds the subject from the first line of the trimmed content, cut to kMostSubject characters
 * plus an ellipsis, else the business type, else the visit type.
 */
#include "app/reminder/FollowUp.h"

namespace kv {

namespace {

constexpr int kMostSubject = 60;

}  // namespace

QString FollowUpText(const BusinessRecord &record)
{
    QString subject = record.nr.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
    if (subject.size() > kMostSubject)
        subject = subject.left(kMostSubject) + QStringLiteral("…");
    if (subject.isEmpty())
        subject = record.ywlx.trimmed();
    if (subject.isEmpty())
        subject = record.lx.trimmed();
    return QStringLiteral("跟进：") + subject;
}

}  // namespace kv
