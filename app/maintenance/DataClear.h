#pragma once
// Clearing business data: empties the account set in use of customers, categories, business
// records and reminders after an automatic backup, then ends the program.
#include <QString>

namespace kv {

// Asks first; backs the account set up to the program folder; empties the business tables in
// one transaction; reports kv::ProgramEvents::accountSetReplaced (the main window closes). The main window checks beforehand that none of its
// child windows is active (ClearRefusalText).
void ClearBusinessData();

// The main window's refusal while one of its child windows is active.
QString ClearRefusalText(const QString &activeCaption);

}  // namespace kv
