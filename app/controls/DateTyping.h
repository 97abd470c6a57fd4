#pragma once
// Typing a date into a date box (year-month-day): "2028-02-29", "2028/02/29", "2028.02.29" and
// "20280229" all land as typed. Qt's date box moves on to the next part by itself once a part is
// full, so a separator typed after a full year would skip the month; here a separator right
// after such a move is dropped, and '/' and '.' move on as '-' does. A typed date that does not
// exist ("2027-02-29") is refused with a message and the box keeps its previous date, instead of
// the date being changed silently.
//
// Usage: kv::AcceptTypedDates(dateBox);   // after setDisplayFormat
class QDateTimeEdit;

namespace kv {

void AcceptTypedDates(QDateTimeEdit *box);

}  // namespace kv
