#pragma once
// What a dialog reports to the program as a whole, for the main window and start-up to act on:
// the dialogs say what happened, the main window decides what follows.
//
// Usage: a dialog emits  Q_EMIT kv::ProgramEvents::instance().accountSetReplaced(this);
//        the main window connects to it in its constructor and closes itself.
#include <QObject>

namespace kv {

class ProgramEvents : public QObject
{
    Q_OBJECT
public:
    static ProgramEvents &instance()
    {
        static ProgramEvents events;
        return events;
    }

Q_SIGNALS:
    // The account set in use was replaced by a backup or emptied of its business data: what the
    // windows show no longer holds, and the program ends so that the user starts it again on the
    // new data. `reporter` is the dialog that did it (nullptr when none), still inside its own
    // handler.
    void accountSetReplaced(QObject *reporter);
};

}  // namespace kv
