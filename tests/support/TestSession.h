#pragma once
// A session started as the program starts one, in temporary folders: BMS.ini
// and the Data and Parameter folders under Home, the password store and the
// serial layer's port list under Config. A test builds one instead of
// resetting process-wide state by hand.

#include "model/Session.h"
#include "model/TextOper.h"

#include <QStandardPaths>
#include <QTemporaryDir>

struct TTestSession
{
    QTemporaryDir Home;
    QTemporaryDir Config;
    TSession Session;

    // Points the program's folders at Home and Config and starts the session
    // there in `language`.
    explicit TTestSession(int language = 0)
    {
        qputenv("VELMORA_HOME", Home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", Config.path().toLocal8Bit());
        QStandardPaths::setTestModeEnabled(true);
        Session.Start();
        SetLanguage(language);
    }

    // The session's language and the texts' language (0, 1, 2).
    void SetLanguage(int language)
    {
        Session.TextKind = quint8(language);
        TTextOper().SetLanguage(language);
    }
};
