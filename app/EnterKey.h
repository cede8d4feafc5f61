#pragma once
// Which focused controls keep the Enter key for themselves. The main window
// lets Enter press its port button only when none of these has the focus:
// in a text field Enter ends the typing, in a list or a grid (and the editor
// over a grid cell) it does what that control does.

class QWidget;

// True when `focus` (or the control it belongs to) is a text field, a number
// box, a drop-down list, a list, a grid or a button.
bool TakesEnterKey(const QWidget *focus);

class QAbstractButton;
// The push button Enter presses: the focused one, as on every desktop (Qt
// presses a focused button on Enter only inside dialogs). nullptr when the
// focus is not on a push button.
QAbstractButton *FocusedPushButton(QWidget *focus);
