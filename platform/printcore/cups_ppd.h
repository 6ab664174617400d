// The one place that includes libcups' PPD API. libcups marks it deprecated; we work on the
// host's open PPD record, so the warnings are silenced here and nowhere else.
#pragma once

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>
#pragma GCC diagnostic pop
