// A sample panel's bundle: its classes come from its generated control tables (panel_desc.h,
// found on the bundle's own include path).
#include "panel_desc.h"

ORBITA_BUNDLE_ENTRY(ORBITA_PANEL_DESCS)
