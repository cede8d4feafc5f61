#pragma once
// A key filter for number boxes: character keys other than the digits 0 to 9
// and a few extra characters are discarded before the box sees them.
// Backspace and Enter always pass, as do keys that type no character
// (arrows, Delete, Home, End, Tab) and shortcuts with Ctrl, so editing and
// copy and paste keep working; what a paste brings in is checked where the
// box's text is used.

#include <QObject>
#include <QString>

class TKeyFilter : public QObject
{
    Q_OBJECT

public:
    // extra: the characters besides the digits that may be typed ("-." or ".").
    explicit TKeyFilter(const QString &extra, QObject *parent = nullptr);

    // True when a key that types `text` reaches the box.
    bool Accepts(const QString &text) const;
    // Installs a filter on `target`, owned by it.
    static TKeyFilter *Install(QObject *target, const QString &extra = {});

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString Extra;
};
