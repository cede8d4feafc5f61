/*
 * Answers modal dialogs without a user: a 10 ms timer looks at the active modal widget and applies
 * the front of the queued answers or, when the queue is empty, a standing answer. Each answer
 * notes what the dialog showed in Boxes or FileDialogs and then closes it. A dialog that fits no
 * answer is noted in UnexpectedDialogs and rejected. Handled keeps the last dialog answered, so
 * one still open on a later poll counts as having refused its answer.
 */
#include "DialogDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

DialogDriver::DialogDriver()
{
    connect(&Poll, &QTimer::timeout, this, [this] { Answer(); });
    Poll.start(10);
}

void DialogDriver::PressButton(QMessageBox::StandardButton button)
{
    Answers.push_back([this, button](QWidget *w) { AnswerBox(w, button); });
}

void DialogDriver::ChooseFile(const QString &file)
{
    Answers.push_back([this, file](QWidget *w) { AnswerFileDialog(w, file); });
}

void DialogDriver::AnswerEveryBox(QMessageBox::StandardButton button) { EveryBox = button; }

void DialogDriver::AnswerEveryFileDialog(const QString &file) { EveryFile = file; }

void DialogDriver::AnswerEveryDialog(const QString &file)
{
    AnswerEveryBox(QMessageBox::Ok);
    AnswerEveryFileDialog(file);
}

QStringList DialogDriver::BoxTexts() const
{
    QStringList texts;
    for (const ShownBox &box : Boxes)
        texts << box.Text;
    return texts;
}

void DialogDriver::Answer()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    auto *box = qobject_cast<QMessageBox *>(modal);
    auto *files = qobject_cast<QFileDialog *>(modal);
    const bool standing = Answers.empty() && (EveryBox || EveryFile);
    // With standing answers only, a dialog of another kind is the test's own
    // to answer.
    if (standing && !(box && EveryBox) && !(files && EveryFile))
        return;
    // Every answer closes its dialog at once; one still open refused it.
    if (modal == Handled)
        return Unexpected(modal);
    Handled = modal;
    if (!Answers.empty()) {
        auto answer = std::move(Answers.front());
        Answers.erase(Answers.begin());
        return answer(modal);
    }
    if (box && EveryBox)
        return AnswerBox(modal, box->button(*EveryBox) ? *EveryBox : QMessageBox::Ok);
    if (files && EveryFile)
        return AnswerFileDialog(modal, *EveryFile);
    Unexpected(modal);
}

void DialogDriver::AnswerBox(QWidget *w, QMessageBox::StandardButton button)
{
    auto *box = qobject_cast<QMessageBox *>(w);
    // A widget of the wrong kind, or a box without the requested button, is noted as unexpected
    // instead of being answered.
    if (!box || !box->button(button))
        return Unexpected(w);
    QStringList labels;
    for (QAbstractButton *b : box->buttons())
        labels << b->text();
    // The default button is stored as its standard-button value, or NoButton when the box has
    // none.
    Boxes.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                     box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton, labels});
    box->button(button)->click();
}

void DialogDriver::AnswerFileDialog(QWidget *w, const QString &file)
{
    auto *dialog = qobject_cast<QFileDialog *>(w);
    if (!dialog)
        return Unexpected(w);
    FileDialogs.push_back(
        {dialog->directory().absolutePath(), dialog->nameFilters(), dialog->defaultSuffix(), dialog->acceptMode()});
    // Empty text cancels the dialog, after noting what it offered.
    if (file.isEmpty())
        return dialog->reject();
    // Typed into the name field, as a user does: selectFile() leaves the field
    // alone while it has the focus, and races with the dialog's folder loading.
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!name)
        return Unexpected(w);
    name->setText(file);
    QMetaObject::invokeMethod(dialog, "accept"); // the button press
}

void DialogDriver::Unexpected(QWidget *w)
{
    // The note holds the class name, plus the text for a message box; only QDialog subclasses are
    // closed, and other modal widgets stay open.
    UnexpectedDialogs << QString::fromLatin1(w->metaObject()->className());
    if (auto *box = qobject_cast<QMessageBox *>(w))
        UnexpectedDialogs.back() += u' ' + box->text();
    if (auto *dialog = qobject_cast<QDialog *>(w))
        dialog->reject();
}
