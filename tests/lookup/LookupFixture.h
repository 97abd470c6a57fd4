#pragma once
// Moved to tests/support/AccountSetFixture.h; this name stays for tests that still include it.
#include "support/AccountSetFixture.h"
