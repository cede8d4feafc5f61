#pragma once
// A drop-down list's contents: the visible item texts and, with the same
// indexes, a second list of value texts. Kept free of widgets so the model and
// the command-line tool can fill it; the window shows it in a QComboBox.

#include <QString>
#include <QStringList>
#include <optional>

class TComboBoxExt
{
public:
    QStringList Items;
    // Created by the first code that fills the box.
    std::optional<QStringList> Values;
    int ItemIndex = -1;

    void Clear();
    void AddItem(const QString &text, const QString &value);
    int Count() const { return int(Items.size()); }
    // Value text of the current choice; empty when nothing is selected.
    QString Value() const;
};
