#pragma once
// TFramePackHead: the banner above the live panels naming the pack shown.

#include <QWidget>

class QLabel;

class TFramePackHead : public QWidget
{
    Q_OBJECT
public:
    explicit TFramePackHead(QWidget *parent = nullptr);

    // "Pack No. " and the number in two digits; 0 (none polled yet) shows 01.
    void ShowPackNo(int pack);
    QString Text() const;
    QLabel *Banner() const { return Label; }

private:
    QLabel *Label;
};
