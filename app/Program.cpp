// The program's entry: takes the single-instance lock, creates the main
// window (whose creation does all start-up work) and runs the event loop
// until the window ends the application.

#include "app/Main.h"
#include "app/SingleInstance.h"
#include "model/UPSPublic.h"
#include "widgets/MessageBox.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmora"));

    // The lock is named after the program title. A second copy says so and
    // ends before it reads settings or opens a port.
    MakeSoftInfo();
    TSingleInstance instance(SoftInfo.Title);
    if (!instance.TryLock()) {
        ShowInfo(nullptr, QStringLiteral("Information prompt"), QStringLiteral("This Application has been run！"));
        return 0;
    }

    TMainForm form;
    if (form.IsShutDown())
        return 0;
    form.show();
    return app.exec();
}
