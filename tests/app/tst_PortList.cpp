// The window's port list over a real pseudo-terminal the serial layer was
// given: each port shown with its device, the saved port preselected.

#include "PtyResponder.h"
#include "app/PortList.h"
#include "model/ComboBoxExt.h"
#include "platform/SerialPorts.h"

#include <QTemporaryDir>
#include <QtTest>

class tst_PortList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listsThePortWithItsDevice();

private:
    QTemporaryDir config;
};

void tst_PortList::initTestCase()
{
    QVERIFY(config.isValid());
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
}

void tst_PortList::listsThePortWithItsDevice()
{
    PtyResponder responder;
    QVERIFY(responder.isOpen());
    const quint8 port = COM_AddDevice(responder.devicePath());
    QVERIFY(port != 0);
    // A device keeps its number once it has opened as a serial port.
    COM_InitSerialSimplify(port, 9600, 8, 1, 0, 0);
    QCOMPARE(COM_OpenSerial(port), 0);
    COM_CloseSerial(port);

    TComboBoxExt combo;
    FillSerialList(combo, port);
    QVERIFY(combo.Count() >= 1);
    QVERIFY(combo.Values.has_value());
    QCOMPARE(combo.Value(), QString::number(port));
    const QString device = responder.devicePath().mid(5); // "pts/N"
    QCOMPARE(combo.Items.at(combo.ItemIndex), QStringLiteral("COM%1 (%2)").arg(port).arg(device));

    // A port to preselect that is not present leaves the first item selected.
    FillSerialList(combo, 16);
    QCOMPARE(combo.ItemIndex, 0);
}

QTEST_GUILESS_MAIN(tst_PortList)
#include "tst_PortList.moc"
