/*
 * Fills a live analog record and an alarm record with the values whose text runs longest, and
 * makes a 30-letter device code. Column widths can then be measured before any real data arrives.
 */
#include "model/WidestValues.h"

RPackAnalog WidestValues::Analog(quint8 pack)
{
    RPackAnalog r;
    r.PackNo = pack;
    // Words scaled as the live-data answer carries them.
    r.Voltage = Decimal4::FromScaled(65535, 100, 1000);
    r.Current = Decimal4::FromScaled(-32768, 100, 1000);
    r.RemainCapacity = Decimal4::FromScaled(65535, 10, 1000);
    r.FullCapacity = Decimal4::FromScaled(65535, 10, 1000);
    r.OutsideVoltage = Decimal4::FromScaled(65535, 100, 1000);
    r.CycleCount = 65535;
    r.SOC = 255;
    r.SOH = 255;
    // The lowest 32-bit value, giving the longest insulation text.
    r.PositiveInsulation = float(-2147483648.0);
    r.NegativeInsulation = float(-2147483648.0);
    for (Decimal4 &t : r.Temperature)
        t = Decimal4::FromInt(65535 - 40);
    for (quint16 &v : r.CellVoltage)
        v = 60000;
    // Both extremes in cells with three-digit numbers ("V208", "V255").
    r.CellVoltage[207] = 65535;
    r.CellVoltage[254] = 10000;
    // Every balance flag is set, so no balance column is sized for the unset case only.
    r.CellBalance.fill(1);
    return r;
}

RPackAlarm WidestValues::Alarm(quint8 pack)
{
    RPackAlarm a;
    a.PackNo = pack;
    a.CellState.fill(0x99); // "??", the longest state text
    a.TemperatureState.fill(0x99);
    a.CurrentState = 0x99;
    a.VoltageState = 0x99;
    return a;
}

QString WidestValues::DeviceCode() { return QString(30, QLatin1Char('W')); }
