/*
 * Exports the library's symbols when VLSYSCOM_LIBRARY is defined, and imports them elsewhere.
 */
#pragma once
#include <QtCore/qglobal.h>

#if defined(VLSYSCOM_LIBRARY)
#define VLSYSCOM_EXPORT Q_DECL_EXPORT
#else
#define VLSYSCOM_EXPORT Q_DECL_IMPORT
#endif
