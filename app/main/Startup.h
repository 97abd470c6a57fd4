#pragma once
// Start-up: find the default account set, prove that it opens, then ask for the password.
#include <QString>

namespace kv {

// Runs at program start and again after a new default account set has been chosen.
void Main();

// Shows ZT_select modally; when a new default account set was confirmed, closes the main
// window and runs start-up again.
void RunZtSelect();

// Reads DefaultPath from data/ZtDefault.ini ([Norwent] Dfile). Shows the error and returns false
// when the file cannot be read.
bool ReadDefaultPath();

// Destroys the splash window if there is one (the login dialog does this when it appears).
void UnloadSplash();

// The program ends when its last window has closed, also when a window closes before the next
// one of a restart is shown in the same handler.
void InstallProgramLifetime();

// True while some top-level window of the program is visible.
bool AnyWindowVisible();

}  // namespace kv
