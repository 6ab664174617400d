// The toolkit's classes and their property tables, for UI descriptions.
#pragma once

namespace rt {

class Registry;

// Registers Responder, View, Control, Button, PopUpButton, Matrix, TextField, SecureTextField,
// ImageView, GroupBox, Stepper, Cell, TableColumn, TableView, OutlineView, ScrollView and Window
// under those names.
void registerUIClasses(Registry& registry);

}  // namespace rt
