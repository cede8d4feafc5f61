#pragma once
// TStatusPanel: one panel of a status bar. It asks for the width of the
// widest text it will show (its sample), so the bar gives it that much when
// there is room; when the window is too narrow it shows its text shortened
// with "…" and the whole text as its tool tip.

#include <QWidget>

class TStatusPanel : public QWidget
{
    Q_OBJECT
public:
    // sample: the widest text the panel shows; least: the width below which
    // it never shrinks.
    explicit TStatusPanel(const QString &sample, int least, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return Text; }
    void clear() { setText(QString()); }
    void SetSample(const QString &sample);
    // What is drawn: the text, or its shortened form when it does not fit.
    QString ShownText() const;
    bool IsElided() const { return ShownText() != Text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void UpdateTip();
    int Room() const;

    QString Text;
    QString Sample;
    int Least;
};
