#pragma once
// Answers the modal dialogs a test opens with real widgets: message boxes
// and file dialogs, found as the application's active modal widget (polled
// every 10 ms, so the answer comes while the dialog's own loop runs).
//
// Queued answers are used one after another, in the order the test expects
// the dialogs; a dialog without a queued answer, of another kind than its
// answer expects, or still open after its answer is noted in
// UnexpectedDialogs and closed. A test that does not care about the order
// sets standing answers instead, used whenever the queue is empty; with
// standing answers only, dialogs of other kinds are left to the test.

#include <QFileDialog>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

// What a message box showed.
struct ShownBox
{
    QString Caption;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons Buttons;
    QMessageBox::StandardButton Default = QMessageBox::NoButton;
    QStringList ButtonTexts; // as the buttons are labelled, in the box's order
};

// What a file dialog offered.
struct ShownFileDialog
{
    QString Directory;
    QStringList Filters;
    QString Suffix;
    QFileDialog::AcceptMode Mode = QFileDialog::AcceptOpen;
};

class DialogDriver : public QObject
{
public:
    DialogDriver();

    // Presses `button` on the next message box.
    void PressButton(QMessageBox::StandardButton button);
    // Chooses `file` in the next file dialog, or cancels it for empty text.
    void ChooseFile(const QString &file);

    // Standing answers: every message box gets `button` (OK when it has no
    // such button), every file dialog `file` (cancelled for empty text).
    void AnswerEveryBox(QMessageBox::StandardButton button);
    void AnswerEveryFileDialog(const QString &file);
    // OK for every box, `file` for every file dialog.
    void AnswerEveryDialog(const QString &file = {});

    // Every queued answer given and no dialog unexpected.
    bool AllAnswered() const { return Answers.empty() && UnexpectedDialogs.isEmpty(); }
    // The texts of the message boxes shown, in order.
    QStringList BoxTexts() const;

    std::vector<ShownBox> Boxes;
    std::vector<ShownFileDialog> FileDialogs;
    QStringList UnexpectedDialogs;

private:
    void Answer();
    void AnswerBox(QWidget *w, QMessageBox::StandardButton button);
    void AnswerFileDialog(QWidget *w, const QString &file);
    void Unexpected(QWidget *w);

    QTimer Poll;
    QPointer<QWidget> Handled;
    std::vector<std::function<void(QWidget *)>> Answers;
    std::optional<QMessageBox::StandardButton> EveryBox;
    std::optional<QString> EveryFile;
};
