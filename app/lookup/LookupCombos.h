#pragma once
// Filling a form's drop-down lists: from any query, or from the lookup lists (cssz) with one
// connection for all the lists of the form.
//
// Usage:
//   QString error;
//   if (!kv::FillLookupCombos({{cmbZyd, 0}, {cmbYhd, 1}, {cmbMyd, 2}, {cmbKhly, 5}}, error))
//       vl::MsgBox(...error...);            // the form words the message
// Each combo box gets the blank choice " " (item data 0), then the entries of its list in order
// (text = the entry's name, item data = its id).
#include <QList>
#include <QString>

#include <utility>

class QComboBox;

namespace kv {

// Clears `combo`, adds the blank choice " " (item data 0), then one item per row of `sql`:
// text = `textField`, item data (Qt::UserRole) = `valueField` as an integer. Returns false and
// sets `errText` when the query fails.
bool FillCombo(QComboBox *combo, const QString &sql, const QString &valueField, const QString &textField,
               QString *errText = nullptr);

// Fills each combo box with the entries of lookup list `lx` (0 to 7), all on one connection.
// Stops at the first failure: false with `errText`; the boxes not reached keep the blank choice.
bool FillLookupCombos(const QList<std::pair<QComboBox *, int>> &combos, QString &errText);

}  // namespace kv
