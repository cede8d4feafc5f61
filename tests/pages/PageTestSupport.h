#pragma once
// Helpers shared by the page tests: a session in temporary folders and a
// recorder that answers the program's message boxes. The modal dialogs the
// file functions open are answered by tests/support/DialogDriver.h.

#include "model/DevInfo.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "TestSession.h"
#include "DialogDriver.h"
#include "SimBus.h"
#include "widgets/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <deque>

// A started session for the page tests: pack 1 selected and the pages
// unlocked.
struct PageSession : TTestSession
{
    explicit PageSession(int language = 0) : TTestSession(language)
    {
        Session.SelectedPack = 1;
        Session.SelectedAddress = 1;
        Session.Unlocked = true;
    }
};

// Answers every box of widgets/MessageBox.h and keeps what it showed. Questions
// take their answers from Answers in order, OK when none is left.
struct MessageLog
{
    struct Entry
    {
        QMessageBox::Icon Icon;
        QString Text;
        bool Question;
    };
    QList<Entry> Entries;
    std::deque<int> Answers;

    MessageLog()
    {
        SetMessageBoxHook([this](QMessageBox::Icon icon, const QString &text, bool question) {
            Entries.append({icon, text, question});
            if (!question || Answers.empty())
                return int(QMessageBox::Ok);
            const int answer = Answers.front();
            Answers.pop_front();
            return answer;
        });
    }
    ~MessageLog() { SetMessageBoxHook({}); }

    QStringList Texts() const
    {
        QStringList texts;
        for (const Entry &e : Entries)
            texts << e.Text;
        return texts;
    }
    QString Last() const { return Entries.isEmpty() ? QString() : Entries.constLast().Text; }
    int Questions() const
    {
        int n = 0;
        for (const Entry &e : Entries)
            n += e.Question ? 1 : 0;
        return n;
    }
    void Clear() { Entries.clear(); }
};

inline QString Text(quint16 id) { return TTextOper().GetText(id); }

// A simulator bus whose values hold still and that stores no periodic
// records, with its port opened; null (and the reason in *error) when it
// cannot be opened.
inline std::unique_ptr<SimBus> OpenHeldBus(QString *error)
{
    TSimConfig config;
    config.Hold = true;
    config.RecordIntervalS = 0;
    auto bus = std::make_unique<SimBus>(config);
    if (!bus->Open(error))
        return nullptr;
    return bus;
}
