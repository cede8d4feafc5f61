#include "widgets/KeyFilter.h"

#include <QKeyEvent>

TKeyFilter::TKeyFilter(const QString &extra, QObject *parent) : QObject(parent), Extra(extra) { }

bool TKeyFilter::Accepts(const QString &text) const
{
    // Keys that type no printable character: Backspace ("\b"), Enter ("\r"),
    // navigation keys (no text) and Ctrl shortcuts (control characters).
    if (text.isEmpty() || !text.at(0).isPrint())
        return true;
    for (const QChar c : text)
        if (!(c >= u'0' && c <= u'9') && !Extra.contains(c))
            return false;
    return true;
}

TKeyFilter *TKeyFilter::Install(QObject *target, const QString &extra)
{
    auto *filter = new TKeyFilter(extra, target);
    target->installEventFilter(filter);
    return filter;
}

bool TKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && !Accepts(static_cast<QKeyEvent *>(event)->text()))
        return true;
    return QObject::eventFilter(watched, event);
}
