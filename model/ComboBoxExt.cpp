/*
 * Keeps the item and value lists in step and reads the value at the current index.
 */
#include "model/ComboBoxExt.h"

void TComboBoxExt::Clear()
{
    Items.clear();
    if (!Values)
        Values.emplace();
    Values->clear();
    ItemIndex = -1;
}

void TComboBoxExt::AddItem(const QString &text, const QString &value)
{
    if (!Values)
        Values.emplace();
    Items.append(text);
    Values->append(value);
}

QString TComboBoxExt::Value() const
{
    // Returns empty when Values was never created, when nothing is selected, or when the index
    // lies past the values.
    if (!Values || ItemIndex < 0 || ItemIndex >= Values->size())
        return {};
    return Values->at(ItemIndex);
}
