#include "syscom/Comm_oper.h"
