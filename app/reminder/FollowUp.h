#pragma once
// A follow-up of a business record (N天后跟进): a one-off reminder about the record's customer,
// N days from today, whose message names what the record was about.
#include "app/customer/CustomerRecords.h"

#include <QString>

namespace kv {

// "跟进：" and the record's subject: the first line of its content (at most 60 characters),
// or else its business type, or else its visit type.
QString FollowUpText(const BusinessRecord &record);

}  // namespace kv
