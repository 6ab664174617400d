// A sample panel's bundle: its classes come from its generated control tables (panel_spec.h,
// found on the bundle's own include path).
#include "panel_spec.h"

ORBITA_BUNDLE_ENTRY(ORBITA_PANEL_SPECS)
