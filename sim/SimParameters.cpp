#include "sim/SimParameters.h"

#include <algorithm>
#include <cmath>

namespace {

struct RLayoutEntry
{
    int Number;
    int Position;
    int Width;
};

// Position and width of every numbered field of the block.
// clang-format off
constexpr auto Layout = std::to_array<RLayoutEntry>({
    {1, 0, 1},     {11, 1, 1},    {12, 2, 2},    {13, 4, 2},    {20, 6, 1},    {23, 7, 2},
    {24, 9, 2},    {25, 11, 2},   {30, 13, 2},   {31, 15, 2},   {32, 17, 2},   {33, 19, 2},
    {35, 21, 2},   {36, 23, 2},   {37, 25, 2},   {38, 27, 2},   {51, 29, 1},   {52, 30, 1},
    {55, 31, 2},   {56, 33, 2},   {57, 35, 2},   {58, 37, 2},   {60, 39, 2},   {61, 41, 2},
    {70, 43, 2},   {71, 45, 2},   {72, 47, 2},   {73, 49, 2},   {74, 51, 2},   {75, 53, 2},
    {80, 55, 2},   {81, 57, 2},   {82, 59, 2},   {83, 61, 2},   {84, 63, 2},   {85, 65, 2},
    {99, 67, 1},   {100, 68, 1},  {101, 69, 1},  {102, 70, 1},  {110, 71, 2},  {111, 73, 2},
    {112, 75, 2},  {113, 77, 2},  {114, 79, 2},  {115, 81, 2},  {120, 83, 2},  {121, 85, 2},
    {122, 87, 2},  {123, 89, 2},  {124, 91, 2},  {125, 93, 2},  {150, 95, 1},  {151, 96, 1},
    {152, 97, 1},  {153, 98, 1},  {160, 99, 2},
    // Switch bytes as whole fields, numbered by their first switch.
    {180, 101, 1}, {208, 102, 1}, {200, 103, 1}, {238, 104, 1}, {230, 105, 1},
});
// clang-format on

// Pack-level voltages scale with the cell count: raw 0.1 V from mV per cell.
quint16 packRaw(int cells, int cellMv)
{
    return quint16(std::min(0xFFFF, int(std::lround(double(cells) * cellMv / 100.0))));
}

} // namespace

std::optional<TSimParameters::RField> TSimParameters::FieldOf(int number)
{
    for (const RLayoutEntry &e : Layout)
        if (e.Number == number)
            return RField{e.Position, e.Width};
    return std::nullopt;
}

std::optional<TSimParameters::RBit> TSimParameters::SwitchBit(int number)
{
    if (number >= 180 && number <= 187)
        return RBit{101, number - 180};
    if (number >= 208 && number <= 213)
        return RBit{102, number - 208};
    if (number >= 200 && number <= 207)
        return RBit{103, number - 200};
    if (number >= 238 && number <= 244)
        return RBit{104, number - 238};
    if (number >= 230 && number <= 237)
        return RBit{105, number - 230};
    return std::nullopt;
}

quint16 TSimParameters::Raw(int number) const
{
    const auto f = FieldOf(number);
    if (!f)
        return 0;
    if (f->Width == 1)
        return Bytes[std::size_t(f->Position)];
    return quint16(Bytes[std::size_t(f->Position)] << 8 | Bytes[std::size_t(f->Position + 1)]);
}

void TSimParameters::SetRaw(int number, quint16 value)
{
    const auto f = FieldOf(number);
    if (!f)
        return;
    if (f->Width == 1) {
        Bytes[std::size_t(f->Position)] = quint8(value);
        return;
    }
    Bytes[std::size_t(f->Position)] = quint8(value >> 8);
    Bytes[std::size_t(f->Position + 1)] = quint8(value);
}

bool TSimParameters::Switch(int number) const
{
    const auto b = SwitchBit(number);
    return b && (Bytes[std::size_t(b->Position)] >> b->Bit & 1) != 0;
}

void TSimParameters::SetSwitch(int number, bool on)
{
    const auto b = SwitchBit(number);
    if (!b)
        return;
    quint8 &byte = Bytes[std::size_t(b->Position)];
    byte = on ? quint8(byte | 1 << b->Bit) : quint8(byte & ~(1 << b->Bit));
}

QByteArray TSimParameters::ToBytes() const
{
    return QByteArray(reinterpret_cast<const char *>(Bytes.data()), qsizetype(Bytes.size()));
}

bool TSimParameters::Store(const QByteArray &block)
{
    if (block.size() != qsizetype(Bytes.size()))
        return false;
    std::copy(block.begin(), block.end(), Bytes.begin());
    return true;
}

TSimParameters TSimParameters::Defaults(quint8 address, int cells)
{
    TSimParameters p;
    const auto set = [&p](int number, int raw) { p.SetRaw(number, quint16(raw)); };
    set(1, address);
    set(11, cells);
    set(12, 3);    // self depletion
    set(13, 25);   // sampling resistance 0.25
    set(20, 1);    // balance mode
    set(23, 3400); // balancing starts above 3.400 V ...
    set(24, 30);   // ... when a cell is 30 mV above the lowest
    // Cell and pack voltage alarms (LiFePO4 cells).
    set(30, 3550);
    set(31, 3450);
    set(32, 2900);
    set(33, 3000);
    set(35, packRaw(cells, 3550));
    set(36, packRaw(cells, 3450));
    set(37, packRaw(cells, 2900));
    set(38, packRaw(cells, 3000));
    set(51, 55 + 40); // ambient high alarm 55 °C
    set(52, -10 + 40);
    set(55, 10000); // discharge current alarm 100 A
    set(56, 9000);
    set(57, 5000); // charge current alarm 50 A
    set(58, 4500);
    set(60, 300); // cell voltage difference alarm
    set(61, 200);
    // Voltage protections with delays of one second.
    set(70, 3650);
    set(71, 100);
    set(72, 3400);
    set(73, 2700);
    set(74, 100);
    set(75, 2950);
    set(80, packRaw(cells, 3650));
    set(81, 100);
    set(82, packRaw(cells, 3400));
    set(83, packRaw(cells, 2700));
    set(84, 100);
    set(85, packRaw(cells, 2950));
    set(99, 65 + 40);
    set(100, 55 + 40);
    set(101, -20 + 40);
    set(102, -10 + 40);
    // Current protections.
    set(110, 6000); // charge 60 A
    set(111, 5000);
    set(112, 200);
    set(113, 3000);
    set(114, 3);
    set(115, 6000);
    set(120, 12000); // discharge 120 A
    set(121, 10000);
    set(122, 100);
    set(123, 3000);
    set(124, 3);
    set(125, 6000);
    for (int n = 150; n <= 153; ++n)
        set(n, 100 + 40); // Hall factors 100
    set(160, 0);
    // Functions: heating, cooling, buzzer, LED, DFET, CFET; all alarms and protections on.
    set(180, 0x7B);
    set(208, 0x3F);
    set(200, 0xFF);
    set(238, 0x7F);
    set(230, 0xFF);
    return p;
}
