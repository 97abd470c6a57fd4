#pragma once
// The customer search index built from the program's windows, with the progress window when it
// takes a while (app/lookup/SearchIndex.h): the customers still pending when the main window
// opens (an account set that lacks the index, a restored older backup, a copy), and the whole
// index from the maintenance menu (重建查询索引).
class QWidget;

namespace kv {

// Writes the keys of every pending customer. A failure (a read-only account set) is not shown:
// the search then works with the keys that are there. Returns whether it succeeded.
bool CatchUpSearchIndex(QWidget *parent);

// Builds the whole index anew and says how that went in a message box.
void RebuildSearchIndexCommand(QWidget *parent);

}  // namespace kv
