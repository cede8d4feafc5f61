// The device model: store and copy by pack number, polls that fail, the pack
// table and list, and the small helpers the panels use.

#include "PtyResponder.h"
#include "link/DevOper.h"
#include "model/ComboBoxExt.h"
#include "model/DevInfo.h"

#include <QtTest>
#include <thread>

// QtTest runs these slots in declaration order against one shared model, so later slots see what
// earlier ones stored. For example, failedPollStoresAClearedRecord still expects pack 2's SOC of
// 77 from storeAndCopyByPackNumber.
class tst_DevInfo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void storeAndCopyByPackNumber();
    void failedPollStoresAClearedRecord();
    void freshParameterSetForEachPack();
    void packTable();
    void sweepSlots();
    void fillPackCombo_data();
    void fillPackCombo();
    void extremes_data();
    void extremes();
    void stateTexts();
    void flagColours();
    void splitText_data();
    void splitText();
    void concurrentStoreAndCopy();

private:
    // The parameter catalogue handed to the model in initTestCase; fresh parameter sets are
    // compared against it.
    TParameterInfo catalogue;
    // One model is shared by every slot; its stored records, links and pack table carry over from
    // slot to slot.
    TDevInfo model;
};

void tst_DevInfo::initTestCase()
{
    // Test mode points Qt's standard locations at test folders, so nothing resolved through them
    // during the run lands in the user's real ones.
    QStandardPaths::setTestModeEnabled(true);
    // Init with the catalogue has to come before any slot touches the model.
    model.Init(catalogue);
}

void tst_DevInfo::storeAndCopyByPackNumber()
{
    // ClearAnalog returns an empty record already tagged with the pack number, and StoreAnalog
    // files it under that number. So pack 2 changes and pack 1 keeps its cleared SOC of 0.
    RPackAnalog record = TDevInfo::ClearAnalog(2);
    record.SOC = 77;
    record.CellVoltage[0] = 3301;
    model.StoreAnalog(record);
    QCOMPARE(model.GetAnalog(2).SOC, quint8(77));
    QCOMPARE(model.GetAnalog(1).SOC, quint8(0));

    // Pack 16 has a slot of its own, pack 17 none.
    RPackAnalog last = TDevInfo::ClearAnalog(MaxPacks);
    last.SOC = 16;
    model.StoreAnalog(last);
    QCOMPARE(model.GetAnalog(MaxPacks).SOC, quint8(16));
    // MaxPacks + 1 is pack 17; storing it must not overwrite any slot, which the checks on packs 1
    // and 2 confirm.
    RPackAnalog stranger = TDevInfo::ClearAnalog(MaxPacks + 1);
    stranger.SOC = 50;
    model.StoreAnalog(stranger);
    QCOMPARE(model.GetAnalog(1).SOC, quint8(0));
    QCOMPARE(model.GetAnalog(2).SOC, quint8(77));
    // Reading a pack without a slot still yields a record: cleared, tagged with the asked number
    // and carrying a valid UpdateTime.
    const RPackAnalog none = model.GetAnalog(MaxPacks + 1);
    QCOMPARE(none.PackNo, quint8(MaxPacks + 1));
    QCOMPARE(none.SOC, quint8(0));
    QVERIFY(none.UpdateTime.isValid());

    // Alarm records follow the same rules: stored by PackNo, and an out-of-range read returns a
    // record tagged with the asked number.
    RPackAlarm alarm = TDevInfo::ClearAlarm(1);
    alarm.Status[1] = 0x80;
    model.StoreAlarm(alarm);
    QCOMPARE(model.GetAlarm(1).Status[1], quint8(0x80));
    QCOMPARE(model.GetAlarm(MaxPacks + 1).PackNo, quint8(MaxPacks + 1));
}

void tst_DevInfo::failedPollStoresAClearedRecord()
{
    // Pack 1 starts with SOC 90 and a day-old time, so the checks below can tell that the failed
    // poll replaced the whole record.
    RPackAnalog record = TDevInfo::ClearAnalog(1);
    record.SOC = 90;
    record.UpdateTime = QDateTime::currentDateTime().addDays(-1);
    model.StoreAnalog(record);
    model.DevOper->SetPortNumber(16); // nothing open there: the poll gets no response
    // The failed poll returns 0xAF and leaves a cleared record for pack 1 in place of the old one.
    QCOMPARE(model.PollAnalog(1, 1), quint8(0xAF));
    const RPackAnalog after = model.GetAnalog(1);
    QCOMPARE(after.SOC, quint8(0));
    // A time stamp within a minute of now shows the cleared record was stamped at the poll, not
    // carried over from the day-old one.
    QVERIFY(after.UpdateTime.secsTo(QDateTime::currentDateTime()) < 60);
    QCOMPARE(model.PollAlarm(1, 1), quint8(0xAF));
    QCOMPARE(model.GetAlarm(1).Status[1], quint8(0));
    // The link remembers the failure; a pack never polled has no verdict.
    const RPackLink link = model.GetLink(1);
    QVERIFY(link.Polled && link.Silent());
    QCOMPARE(link.Result(), quint8(0xAF));
    // LastGood stays invalid, since no poll of pack 1 has succeeded in this run.
    QVERIFY(!link.LastGood.isValid());
    QVERIFY(!model.GetLink(5).Polled && !model.GetLink(5).Silent());
    // A pack number without a slot stores nothing.
    QCOMPARE(model.PollAnalog(MaxPacks + 1, MaxPacks + 1), quint8(0xAF));
    // Pack 2 still holds the 77 stored in the previous slot, and no link for pack 17 is marked
    // polled.
    QCOMPARE(model.GetAnalog(2).SOC, quint8(77));
    QVERIFY(!model.GetLink(MaxPacks + 1).Polled);
}

void tst_DevInfo::freshParameterSetForEachPack()
{
    // A pack never stored gets a fresh set tagged with its number, with catalogue items already
    // defined.
    QCOMPARE(model.GetParameters(1).PackNo, quint8(1));
    QCOMPARE(model.GetParameters(2).PackNo, quint8(2));
    QVERIFY(model.GetParameters(1).Items[1].Defined);
    // Fresh sets are copies of the catalogue given to the model.
    QCOMPARE(model.GetParameters(MaxPacks + 1).Items[1].Names[1], catalogue.Catalogue()[1].Names[1]);
    QCOMPARE(model.FreshParameters(5).PackNo, quint8(5));
    // Round trip: take pack 2's set, set item 1 to 15, store it back and read 15 again; pack 3
    // still gets its own fresh set.
    RParameter set = model.GetParameters(2);
    TParameterInfo::SetIntValue(1, 15, set);
    model.StoreParameters(set);
    QCOMPARE(TParameterInfo::GetIntValue(1, model.GetParameters(2)), 15);
    QCOMPARE(model.GetParameters(3).PackNo, quint8(3));
}

void tst_DevInfo::packTable()
{
    // InitPackTable rebuilds the table. Slots are indexed from 0, while pack numbers and addresses
    // start at 1, so slot 0 is pack 1 at address 1, unselected.
    model.InitPackTable();
    QCOMPARE(model.GetPackSlot(0), (RPackSlot{1, 1, false}));
    QCOMPARE(model.GetPackSlot(1), (RPackSlot{2, 2, false}));
    // An address that no slot has maps to pack 0.
    QCOMPARE(model.PackOfAddress(255), quint8(0));
    QCOMPARE(model.PackOfAddress(2), quint8(2));
    // SelectPack marks only the slot with that number. SelectAllPacks turns multi-select on, and
    // SelectPack(0) leaves no slot selected.
    model.SelectPack(2);
    QVERIFY(!model.GetPackSlot(0).Selected);
    QVERIFY(model.GetPackSlot(1).Selected);
    QVERIFY(!model.IsMultiSelect());
    model.SelectAllPacks();
    QVERIFY(model.IsMultiSelect());
    model.SelectPack(0);
    QVERIFY(!model.GetPackSlot(0).Selected && !model.GetPackSlot(1).Selected);
    // Sixteen slots, slot n at address n.
    QCOMPARE(model.GetPackSlot(15), (RPackSlot{16, 16, false}));
    // An index past the sixteenth slot gives a default-constructed slot.
    QCOMPARE(model.GetPackSlot(16), RPackSlot{});
    QCOMPARE(model.PackOfAddress(16), quint8(16));
    QCOMPARE(model.PackOfAddress(17), quint8(0));
}

void tst_DevInfo::sweepSlots()
{
    // Collects the pack numbers of the slots SweepSlots returns for a given pack count.
    const auto numbers = [this](int packCount) {
        QList<int> n;
        for (const RPackSlot &slot : model.SweepSlots(packCount))
            n << slot.Number;
        return n;
    };
    model.InitPackTable();
    model.SelectAllPacks();
    // With all packs selected, the sweep covers packs 1 up to the count, and a count of 40 is cut
    // to the MaxPacks slots.
    QCOMPARE(numbers(2), (QList<int>{1, 2}));
    QCOMPARE(numbers(16).size(), 16);
    QCOMPARE(numbers(16).last(), 16);
    QCOMPARE(numbers(40).size(), MaxPacks);
    model.SelectPack(9);
    // With pack 9 alone chosen, the sweep holds only pack 9 as long as the count reaches it.
    QCOMPARE(numbers(16), QList<int>{9});
    QCOMPARE(numbers(8), QList<int>{}); // the count was lowered below the chosen pack
}

void tst_DevInfo::fillPackCombo_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("withAuto");
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("selected");
    // A single pack gets no Auto entry, even when Auto is asked for.
    QTest::newRow("one pack, no Auto") << 1 << true << 1 << QStringList{"01"} << QStringList{"1"} << 0;
    QTest::newRow("two packs") << 2 << true << 2 << QStringList{"01", "02", "Auto"} << QStringList{"1", "2", "255"}
                               << 1;
    // Auto carries the value 255; a current value of 255 selects it as the last item.
    QTest::newRow("Auto selected") << 2 << true << 255 << QStringList{"01", "02", "Auto"}
                                   << QStringList{"1", "2", "255"} << 2;
    // A current value that matches no item leaves index 0 selected.
    QTest::newRow("unknown keeps item 0")
        << 2 << true << 7 << QStringList{"01", "02", "Auto"} << QStringList{"1", "2", "255"} << 0;
    QTest::newRow("without Auto") << 2 << false << 255 << QStringList{"01", "02"} << QStringList{"1", "2"} << 0;
    // No packs leave the combo empty with index -1, the stale entry included.
    QTest::newRow("none") << 0 << true << 1 << QStringList{} << QStringList{} << -1;
    QStringList rackItems, rackValues;
    for (int n = 1; n <= 16; ++n) {
        // Labels are two digits, zero-padded: 1 becomes 01.
        rackItems << QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        rackValues << QString::number(n);
    }
    QTest::newRow("a rack of 16") << 16 << true << 12 << rackItems + QStringList{"Auto"}
                                  << rackValues + QStringList{"255"} << 11;
    // A count of 40 is cut to the 16 slots; current 16 is then item 15.
    QTest::newRow("more than the slots") << 40 << false << 16 << rackItems << rackValues << 15;
    QTest::newRow("three packs") << 3 << true << 255 << QStringList{"01", "02", "03", "Auto"}
                                 << QStringList{"1", "2", "3", "255"} << 3;
}

void tst_DevInfo::fillPackCombo()
{
    QFETCH(int, count);
    QFETCH(bool, withAuto);
    QFETCH(int, current);
    QFETCH(QStringList, items);
    QFETCH(QStringList, values);
    QFETCH(int, selected);
    TComboBoxExt combo;
    // The stale entry shows that FillPackCombo empties the combo before filling it.
    combo.AddItem("stale", "9");
    model.FillPackCombo(combo, count, withAuto, quint8(current));
    QCOMPARE(combo.Items, items);
    QCOMPARE(*combo.Values, values);
    QCOMPARE(combo.ItemIndex, selected);
}

void tst_DevInfo::extremes_data()
{
    QTest::addColumn<QList<quint16>>("values");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("maxIndex");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("minIndex");
    // Indexes are 1-based: 3400 at array position 2 reports index 3, and ties keep the first.
    // Zeros never count as the minimum; when every cell is zero, both results are 0 at index 1.
    QTest::newRow("zeros ignored for min") << QList<quint16>{0, 3300, 3400, 0} << 3400 << 3 << 3300 << 2;
    QTest::newRow("first of equal maxima") << QList<quint16>{3300, 3400, 3400} << 3400 << 2 << 3300 << 1;
    QTest::newRow("first of equal minima") << QList<quint16>{3350, 3300, 3300} << 3350 << 1 << 3300 << 2;
    QTest::newRow("all zero") << QList<quint16>{0, 0, 0} << 0 << 1 << 0 << 1;
}

void tst_DevInfo::extremes()
{
    QFETCH(QList<quint16>, values);
    // Cells beyond the given values stay zero, so they never become the minimum.
    std::array<quint16, MaxCells> cells{};
    std::copy(values.begin(), values.end(), cells.begin());
    // index is the out parameter of both calls and is overwritten by each.
    int index = 0;
    QTEST(int(TDevInfo::MaxValue(cells, index)), "max");
    QTEST(index, "maxIndex");
    QTEST(int(TDevInfo::MinNonZeroValue(cells, index)), "min");
    QTEST(index, "minIndex");
}

void tst_DevInfo::stateTexts()
{
    QCOMPARE(TDevInfo::StateText(0), QString());
    QCOMPARE(TDevInfo::StateText(1), QString("L"));
    QCOMPARE(TDevInfo::StateText(2), QString("H"));
    QCOMPARE(TDevInfo::StateText(0xF0), QString("-"));
    QCOMPARE(TDevInfo::StateText(7), QString("??"));
    QCOMPARE(TDevInfo::WorkStateText(0), QString("Free"));
    QCOMPARE(TDevInfo::WorkStateText(1), QString("Charge"));
    QCOMPARE(TDevInfo::WorkStateText(2), QString("DisCharge"));
    QCOMPARE(TDevInfo::WorkStateText(3), QString("Unknown"));
}

void tst_DevInfo::flagColours()
{
    // BitOf returns bit n of the byte as 0 or 1. The colour helpers give Alarm or Protect for a
    // set bit and Clear for an unset one.
    QCOMPARE(TDevInfo::BitOf(0x80, 7), quint8(1));
    QCOMPARE(TDevInfo::BitOf(0x80, 6), quint8(0));
    QCOMPARE(TDevInfo::AlarmBitColour(0x01, 0), FlagColour::Alarm);
    QCOMPARE(TDevInfo::ProtectBitColour(0x02, 1), FlagColour::Protect);
    QCOMPARE(TDevInfo::ProtectBitColour(0x02, 0), FlagColour::Clear);
}

void tst_DevInfo::splitText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("parts");
    // Empty fields survive: a trailing or doubled separator yields empty strings.
    QTest::newRow("two") << "7,12.5" << QStringList{"7", "12.5"};
    QTest::newRow("none") << "7" << QStringList{"7"};
    QTest::newRow("trailing") << "7," << QStringList{"7", ""};
    QTest::newRow("adjacent") << "a,,b" << QStringList{"a", "", "b"};
}

void tst_DevInfo::splitText()
{
    QFETCH(QString, text);
    QTEST(TDevInfo::SplitText(text, ','), "parts");
}

void tst_DevInfo::concurrentStoreAndCopy()
{
    // A copy never sees half of one store and half of another.
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        // Each store fills every cell with one value v, cycling 1 to 60000 (60000 % 60000 + 1 is
        // 1). A copy holding two different cell values would therefore be a torn read.
        for (quint16 v = 1; !stop; v = quint16(v % 60000 + 1)) {
            RPackAnalog r = TDevInfo::ClearAnalog(1);
            r.CellVoltage.fill(v);
            model.StoreAnalog(r);
        }
    });
    for (int i = 0; i < 2000; ++i) {
        const RPackAnalog copy = model.GetAnalog(1);
        QVERIFY(std::all_of(copy.CellVoltage.begin(), copy.CellVoltage.end(),
                            [&](quint16 v) { return v == copy.CellVoltage[0]; }));
    }
    // The writer is stopped and joined before the slot ends, since it writes into the shared
    // model.
    stop = true;
    writer.join();
}

QTEST_GUILESS_MAIN(tst_DevInfo)
#include "tst_DevInfo.moc"
