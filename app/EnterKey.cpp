/*
 * Decides how Enter is routed: whether the focused control keeps the key itself, and which focused
 * push or tool button it should press.
 */
#include "app/EnterKey.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTextEdit>

bool TakesEnterKey(const QWidget *focus)
{
    // Walks up through the parents to the first window, so an editor inside a spin box, combo box
    // or grid still counts. A null focus gives false.
    for (const QWidget *w = focus; w; w = w->parentWidget()) {
        if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
            || qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w)
            || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractItemView *>(w)
            || qobject_cast<const QAbstractButton *>(w))
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

QAbstractButton *FocusedPushButton(QWidget *focus)
{
    // Check boxes and radio buttons are not matched, so they give nullptr.
    if (qobject_cast<QPushButton *>(focus) || qobject_cast<QToolButton *>(focus))
        return static_cast<QAbstractButton *>(focus);
    return nullptr;
}
