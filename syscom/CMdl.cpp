#include "syscom/CMdl.h"
