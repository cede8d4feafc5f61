/*
 * Shows a single centred label with "Pack No. " and the pack number, in 32-pixel blue text;
 * ShowPackNo replaces the text and Text reads it back.
 */
#include "pages/PackHead.h"

#include <QLabel>
#include <QVBoxLayout>

TFramePackHead::TFramePackHead(QWidget *parent) : QWidget(parent), Label(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Label);
    Label->setAlignment(Qt::AlignCenter);
    QFont font = Label->font();
    font.setPixelSize(32);
    Label->setFont(font);
    QPalette palette = Label->palette();
    palette.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0xFF));
    Label->setPalette(palette);
    ShowPackNo(0);
}

void TFramePackHead::ShowPackNo(int pack)
{
    // The number is zero-padded to two digits, so 7 gives "Pack No. 07", 0 gives 01 and 123 keeps
    // all three digits.
    Label->setText(QStringLiteral("Pack No. %1").arg(pack == 0 ? 1 : pack, 2, 10, QLatin1Char('0')));
}

QString TFramePackHead::Text() const { return Label->text(); }
