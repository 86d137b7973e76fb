// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own small dialogs are laid out in dialog units of their
// dialog font, as the front panel is; these put a control in its place and
// give the dialogs their font and their colours.
#pragma once

#include <QFont>

#include "panel_layout.h"

class QDialog;
class QWidget;

namespace ferli {

// The dialog property that the application's style sheet colours by.
inline constexpr const char* kPanelDialogProperty = "panelDialog";

// The dialogs' colours, a style sheet for the whole application, set once
// before the first dialog, message box or further window: until then the
// front panel is drawn without the style sheet machinery, which would cost
// every widget of it time at the program's start.
void UseDialogColours();

// Sets the dialog's fixed size from dialog units, its font and its colours'
// marker.
void SetUpPanelDialog(QDialog* dialog, const DluRect& size);
// Puts a control of a dialog at its place in dialog units.
void PlaceInDialog(QWidget* control, const DluRect& place);

}  // namespace ferli
