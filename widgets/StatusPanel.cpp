/*
 * Draws one status-bar text centred between 4-pixel margins, shortened with "…" to the current
 * width. Its size hints come from the wider of the sample and the current text, with Least as a
 * floor. Geometry is recomputed when a wider text, a new sample or a new font arrives. The tool
 * tip carries the full text only while it is shortened.
 */
#include "widgets/StatusPanel.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace {
constexpr int Margin = 4; // each side
}

TStatusPanel::TStatusPanel(const QString &sample, int least, QWidget *parent)
    : QWidget(parent), Sample(sample), Least(least)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void TStatusPanel::setText(const QString &text)
{
    if (text == Text)
        return;
    // Only a text wider than the sample can raise sizeHint, so only then is relayout requested.
    const bool wider = fontMetrics().horizontalAdvance(text) > fontMetrics().horizontalAdvance(Sample);
    Text = text;
    if (wider)
        updateGeometry();
    UpdateTip();
    update();
}

void TStatusPanel::SetSample(const QString &sample)
{
    Sample = sample;
    updateGeometry();
}

// Never negative, so a panel narrower than both margins elides to nothing.
int TStatusPanel::Room() const { return std::max(0, width() - 2 * Margin); }

QString TStatusPanel::ShownText() const { return fontMetrics().elidedText(Text, Qt::ElideRight, Room()); }

QSize TStatusPanel::sizeHint() const
{
    const int wide = std::max(fontMetrics().horizontalAdvance(Sample), fontMetrics().horizontalAdvance(Text));
    // For example, with Least at 80 and a widest text of 100 pixels, the hint is max(80, 100+8) =
    // 108.
    return {std::max(Least, wide + 2 * Margin), fontMetrics().height()};
}

// The panel may shrink down to Least, or to its whole hint when that is smaller.
QSize TStatusPanel::minimumSizeHint() const { return {std::min(Least, sizeHint().width()), fontMetrics().height()}; }

void TStatusPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect().adjusted(Margin, 0, -Margin, 0), Qt::AlignCenter, ShownText());
}

void TStatusPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Elision depends on the width, so the tool tip must be rechecked after every resize.
    UpdateTip();
}

void TStatusPanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A new font changes every measurement used by the size hints.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}

void TStatusPanel::UpdateTip() { setToolTip(IsElided() ? Text : QString()); }
