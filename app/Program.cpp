// The program's entry: reads the command line, creates the session, takes
// the single-instance lock, creates the main window (whose creation does all
// start-up work) and runs the event loop until the window ends the
// application.

#include "app/LanguageOption.h"
#include "app/Main.h"
#include "app/SingleInstance.h"
#include "app/StartOptions.h"
#include "model/Session.h"
#include "platform/TermSignals.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    // --help, --version and a wrong option are answered before QApplication
    // needs a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const RStartOptions start = StartOptions::Parse(arguments);
    if (start.Result != RStartOptions::Run)
        return StartOptions::Report(start);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmora"));
    const LanguageOption::RParsed language = LanguageOption::Parse(QApplication::arguments());
    if (!language.Error.isEmpty()) {
        std::fprintf(stderr, "velmora: %s\n", qPrintable(language.Error));
        return 2;
    }

    // The lock is named after the program title. A second copy says so and
    // ends before it reads settings or opens a port.
    // The run's state, handed down to the window, its pages and the polling
    // thread; it outlives them all.
    TSession session;
    session.MakeSoftInfo();
    TSingleInstance instance(session.SoftInfo.Title);
    if (!instance.TryLock()) {
        ShowInfo(nullptr, QStringLiteral("Information prompt"), QStringLiteral("This Application has been run！"));
        return 0;
    }

    TMainForm form(session, nullptr, {}, language.Kind);
    if (form.IsShutDown())
        return 0;
    // Logout, a service stop or Ctrl+C end the program as a confirmed close does.
    TTermSignals termination;
    // An open dialog is cancelled first, so the code that opened it has
    // finished before the shutdown frees what it uses.
    QObject::connect(&termination, &TTermSignals::Received, &form, [&form] {
        for (int open = 0; open < 8; ++open) {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                break;
            dialog->reject();
        }
        QTimer::singleShot(0, &form, &TMainForm::ShutDownNow);
    });
    form.show();
    return app.exec();
}
