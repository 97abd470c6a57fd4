#include "syscom/EnterCntral.h"
