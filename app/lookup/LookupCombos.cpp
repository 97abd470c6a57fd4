/*
 * Fills combo boxes with a blank first choice, then rows read over a client connection opened for
 * each call. On failure the error text comes from the connection or the store, and each box keeps
 * whatever had been added so far.
 */
#include "app/lookup/LookupCombos.h"

#include "app/data/Dbms.h"
#include "app/lookup/LookupStore.h"

#include <QComboBox>

namespace kv {

namespace {

void startWithBlank(QComboBox *combo)
{
    combo->clear();
    combo->addItem(QStringLiteral(" "), 0);
}

}  // namespace

bool FillCombo(QComboBox *combo, const QString &sql, const QString &valueField, const QString &textField,
               QString *errText)
{
    startWithBlank(combo);
    auto cn = OpenClientConnection();
    QList<Choice> choices;
    if (ReadChoices(cn, sql, valueField, textField, choices) != Outcome::Done) {
        if (errText)
            *errText = cn.errorText();
        return false;
    }
    for (const Choice &choice : choices)
        combo->addItem(choice.text, choice.value);
    return true;
}

bool FillLookupCombos(const QList<std::pair<QComboBox *, int>> &combos, QString &errText)
{
    // Every box is blanked before anything is read, so a failure part way through leaves the later
    // boxes with only the blank choice, not their old items.
    for (const auto &[combo, lx] : combos)
        startWithBlank(combo);
    auto cn = OpenClientConnection();
    LookupStore store(cn);
    for (const auto &[combo, lx] : combos) {
        QList<LookupEntry> entries;
        if (!cn.isOpen()) {
            errText = cn.errorText();
            return false;
        }
        if (store.entries(lx, entries) != Outcome::Done) {
            errText = store.errorText();
            return false;
        }
        for (const LookupEntry &entry : entries)
            combo->addItem(entry.mc, int(entry.id));
    }
    return true;
}

}  // namespace kv
