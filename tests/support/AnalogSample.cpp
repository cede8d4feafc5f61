/*
 * Builds one RPackAnalog test record whose values depend only on the pack number, the counts and
 * the step, so the same arguments always give the same record.
 */
#include "AnalogSample.h"

#include <algorithm>

namespace AnalogSample {

RPackAnalog Pack(quint8 packNo, int cells, int sensors, int step)
{
    RPackAnalog r;
    r.PackNo = packNo;
    cells = std::clamp(cells, 1, MaxCells);
    sensors = std::clamp(sensors, 0, MaxTemperatures);
    int sum = 0;
    for (int i = 0; i < cells; ++i) {
        // 3280..3340 mV, a different pattern per pack and step
        const int mv = 3280 + (i * 7 + packNo * 13 + step * 3) % 61;
        r.CellVoltage[size_t(i)] = quint16(mv);
        sum += mv;
        r.CellBalance[size_t(i)] = (i % 5 == 0) ? 1 : 0;
    }
    // The millivolt sum divided by 100 gives tenths of a volt: 16 cells at about 3300 mV sum to 52
    // 800, stored as 528, which is 52.8 V.
    r.Voltage = Decimal4::FromScaled(sum / 100, 1, 10); // steps of 0.1 V
    r.OutsideVoltage = Decimal4::FromScaled(sum / 100 + 3, 1, 10);
    r.Current = Decimal4::FromScaled(packNo == 1 ? 125 : -48, 1, 10);
    for (int i = 0; i < sensors; ++i)
        r.Temperature[size_t(i)] = Decimal4::FromInt(24 + (i + packNo) % 4);
    r.RemainCapacity = Decimal4::FromScaled(packNo == 1 ? 7542 : 9810, 1, 100);
    r.FullCapacity = Decimal4::FromScaled(10000, 1, 100);
    r.CycleCount = quint16(step);
    r.SOC = packNo == 1 ? 75 : 98;
    r.SOH = 100;
    r.PositiveInsulation = packNo == 1 ? 2'500'000.0f : 1'870'000.0f;
    r.NegativeInsulation = packNo == 1 ? 2'430'000.0f : 1'955'000.0f;
    r.UpdateTime = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)).addSecs(step);
    return r;
}

} // namespace AnalogSample
