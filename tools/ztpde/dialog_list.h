// ztpde dialog --list.
#pragma once

namespace host {
class PanelSet;
}

namespace ztpde {

// One line per panel ("pane NAME"), per sub-window ("subwindow NAME") and per control of their
// control tables ("control PANE NAME KIND X Y W H enabled|disabled VALUE").
void printPanelList(host::PanelSet& set);

}  // namespace ztpde
