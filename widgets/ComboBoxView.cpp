/*
 * Moves list contents between a TComboBoxExt and a QComboBox in either direction.
 */
#include "widgets/ComboBoxView.h"

#include "model/ComboBoxExt.h"

#include <QComboBox>
#include <QSignalBlocker>

void ShowComboBox(QComboBox &view, const TComboBoxExt &content)
{
    const QSignalBlocker blocker(view);
    view.clear();
    view.addItems(content.Items);
    // An ItemIndex at or past Count() leaves nothing selected (-1).
    view.setCurrentIndex(content.ItemIndex < content.Count() ? content.ItemIndex : -1);
}

void TakeComboIndex(TComboBoxExt &content, const QComboBox &view)
{
    const int index = view.currentIndex();
    // With no selection, or an index outside the contents, ItemIndex becomes -1.
    content.ItemIndex = index >= 0 && index < content.Count() ? index : -1;
}
