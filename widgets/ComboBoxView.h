#pragma once
// Shows the widget-free list contents of a TComboBoxExt in a QComboBox and
// takes the user's choice back, so the value of the chosen item can be read
// from the contents.

class QComboBox;
class TComboBoxExt;

// Replaces the box's items with the contents' items and selects its
// ItemIndex. The box sends no change signals while this runs.
void ShowComboBox(QComboBox &view, const TComboBoxExt &content);
// Copies the box's current index into the contents' ItemIndex.
void TakeComboIndex(TComboBoxExt &content, const QComboBox &view);
