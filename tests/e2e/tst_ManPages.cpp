// The man pages describe the options the programs' --help lists: every option
// either names appears in the other's list, so a new option without its page
// entry (or a page entry for an option that went away) fails here.

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#ifndef VELMORA_PATH
#define VELMORA_PATH "velmora"
#endif
#ifndef VELMORA_SIM_PATH
#define VELMORA_SIM_PATH "velmora-sim"
#endif

namespace {

QSet<QString> optionNames(const QString &text)
{
    static const QRegularExpression option(QStringLiteral("--[a-z][a-z0-9-]*[a-z0-9]"));
    QSet<QString> names;
    for (auto it = option.globalMatch(text); it.hasNext();)
        names.insert(it.next().captured());
    return names;
}

// The OPTIONS section of a man page, with roff's escaped hyphens made plain.
QString manOptionsSection(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    const qsizetype start = text.indexOf(QStringLiteral("\n.SH OPTIONS"));
    if (start < 0)
        return {};
    const qsizetype end = text.indexOf(QStringLiteral("\n.SH "), start + 1);
    return text.mid(start, end < 0 ? -1 : end - start);
}

QString helpText(const QString &program)
{
    QProcess p;
    p.start(program, {QStringLiteral("--help")});
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

} // namespace

class tst_ManPages : public QObject
{
    Q_OBJECT

private slots:
    void optionsMatchHelp_data();
    void optionsMatchHelp();
};

void tst_ManPages::optionsMatchHelp_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("page");
    QTest::newRow("velmora-cli") << QStringLiteral(VELMORA_CLI_PATH) << QFINDTESTDATA("../../docs/man/velmora-cli.1");
    QTest::newRow("velmora-sim") << QStringLiteral(VELMORA_SIM_PATH) << QFINDTESTDATA("../../docs/man/velmora-sim.1");
    QTest::newRow("velmora") << QStringLiteral(VELMORA_PATH) << QFINDTESTDATA("../../docs/man/velmora.1");
}

void tst_ManPages::optionsMatchHelp()
{
    QFETCH(QString, program);
    QFETCH(QString, page);
    const QSet<QString> help = optionNames(helpText(program));
    const QSet<QString> man = optionNames(manOptionsSection(page));
    QVERIFY2(!help.isEmpty(), qPrintable(program));
    QVERIFY2(!man.isEmpty(), qPrintable(page));
    const QStringList missingFromPage = QSet<QString>(help).subtract(man).values();
    const QStringList notInHelp = QSet<QString>(man).subtract(help).values();
    QVERIFY2(missingFromPage.isEmpty(), qPrintable("not in the man page: " + missingFromPage.join(' ')));
    QVERIFY2(notInHelp.isEmpty(), qPrintable("not in --help: " + notInHelp.join(' ')));
}

QTEST_GUILESS_MAIN(tst_ManPages)
#include "tst_ManPages.moc"
