// The one place that includes libcups' PPD API. libcups marks it deprecated; we work on the
// host's open PPD record, so the deprecation marks are dropped here and nowhere else.
#pragma once

#include <cups/versioning.h>

#undef _CUPS_DEPRECATED
#undef _CUPS_DEPRECATED_MSG
#undef _CUPS_DEPRECATED_1_2_MSG
#undef _CUPS_DEPRECATED_1_6_MSG
#undef _CUPS_DEPRECATED_1_7_MSG
#undef _CUPS_DEPRECATED_2_2_MSG
#define _CUPS_DEPRECATED _CUPS_PUBLIC
#define _CUPS_DEPRECATED_MSG(m) _CUPS_PUBLIC
#define _CUPS_DEPRECATED_1_2_MSG(m) _CUPS_PUBLIC
#define _CUPS_DEPRECATED_1_6_MSG(m) _CUPS_PUBLIC
#define _CUPS_DEPRECATED_1_7_MSG(m) _CUPS_PUBLIC
#define _CUPS_DEPRECATED_2_2_MSG(m) _CUPS_PUBLIC

#include <cups/ppd.h>
