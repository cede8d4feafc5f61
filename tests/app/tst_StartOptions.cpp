// The window's command line: help, version and Qt's own options are taken,
// anything else is refused before a window exists.

#include "app/StartOptions.h"

#include <QtTest>

class tst_StartOptions : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
};

void tst_StartOptions::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("errorNames");

    // Each row puts the program name "velmora" in front as argument zero, as a real command line
    // has it; errorNames stays empty for outcomes other than Usage.
    const auto row = [](const char *name, const QStringList &args, RStartOptions::Outcome outcome,
                        const QString &errorNames = {}) {
        QTest::newRow(name) << (QStringList{QStringLiteral("velmora")} + args) << int(outcome) << errorNames;
    };
    row("nothing", {}, RStartOptions::Run);
    row("help", {"--help"}, RStartOptions::Help);
    row("short help", {"-h"}, RStartOptions::Help);
    row("version", {"--version"}, RStartOptions::Version);
    // Here --version comes first, yet Help is the expected outcome.
    row("help wins over the version", {"--version", "--help"}, RStartOptions::Help);
    row("Qt platform option", {"-platform", "offscreen"}, RStartOptions::Run);
    row("Qt platform option with =", {"-platform=offscreen"}, RStartOptions::Run);
    row("Qt style and reverse", {"-style", "Fusion", "-reverse"}, RStartOptions::Run);
    row("unknown option", {"--bogus"}, RStartOptions::Usage, "bogus");
    row("unknown single-dash option", {"-x"}, RStartOptions::Usage, "x");
    row("unknown beside a good one", {"--version", "--colour"}, RStartOptions::Usage, "colour");
    // --version takes no value, so "=1" turns it into a usage error that names the option.
    row("a value the option does not take", {"--version=1"}, RStartOptions::Usage, "version");
    row("Qt option without its value", {"-platform"}, RStartOptions::Usage, "platform");
    // A plain word without a dash is not taken as an argument, and the error names the word
    // itself.
    row("stray argument", {"file.prt"}, RStartOptions::Usage, "file.prt");
    row("language", {"--lang", "en"}, RStartOptions::Run);
    row("language with =", {"--lang=tw"}, RStartOptions::Run);
    row("language beside a Qt option", {"-platform", "offscreen", "--lang", "zh"}, RStartOptions::Run);
    // en, tw and zh pass in these rows; fr is refused, and the error names the value.
    row("unknown language", {"--lang", "fr"}, RStartOptions::Usage, "fr");
    row("language without its value", {"--lang"}, RStartOptions::Usage, "lang");
}

void tst_StartOptions::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, outcome);
    QFETCH(QString, errorNames);

    const RStartOptions r = StartOptions::Parse(arguments);
    // The outcome is compared as int because the data column stores it as int, not as the enum.
    QCOMPARE(int(r.Result), outcome);
    // For Usage the error text must contain the expected name; every other outcome must leave
    // Error empty.
    if (outcome == RStartOptions::Usage)
        QVERIFY2(r.Error.contains(errorNames), qPrintable(r.Error));
    else
        QVERIFY(r.Error.isEmpty());
}

// No application object is created, so Parse runs here without one.
QTEST_APPLESS_MAIN(tst_StartOptions)
#include "tst_StartOptions.moc"
