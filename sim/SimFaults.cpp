#include "sim/SimFaults.h"

#include <QString>
#include <algorithm>

void TSimFaults::SetRate(TSimFault fault, double rate)
{
    Config.Rates[std::size_t(fault)] = std::clamp(rate, 0.0, 1.0);
}

void TSimFaults::Queue(TSimFaultSet faults) { Queued.push_back(faults); }

void TSimFaults::Clear()
{
    Queued.clear();
    Config.Rates.fill(0.0);
}

int TSimFaults::ScheduledDelay(quint8 cid2)
{
    const int nth = ++Answered[cid2];
    for (const RSimLateAnswer &late : Config.LateAnswers)
        if (late.Cid2 == cid2 && late.Nth == nth)
            return std::max(late.DelayMs, 0);
    return 0;
}

TSimFaultSet TSimFaults::Decide(std::mt19937 &rng, const TSimFaultRates &packRates)
{
    TSimFaultSet set;
    if (!Queued.empty()) {
        set = Queued.front();
        Queued.pop_front();
    }
    // A rate of 0 or 1 draws nothing, so a run without rates in between
    // leaves the generator (and what else it decides) untouched.
    std::uniform_real_distribution<double> draw(0.0, 1.0);
    const auto happens = [&](double rate) { return rate >= 1.0 || (rate > 0.0 && draw(rng) < rate); };
    for (std::size_t i = 0; i < std::size_t(SimFaultCount); ++i)
        if (happens(Config.Rates[i]) || happens(packRates[i]))
            set.set(i);
    return set;
}

QByteArray TSimFaults::Noise(std::mt19937 &rng)
{
    // Line garbage that can never be read as part of a frame: no hex digit,
    // no "~" and no CR, so the answer's outcome does not hang on the draw.
    static constexpr char Garbage[] = "\x00\xFF\x80\xC0gGhHkKxXyz!#*.:;?@_|";
    static const QByteArray Alphabet(Garbage, sizeof Garbage - 1);
    const int count = std::uniform_int_distribution<int>(1, 8)(rng);
    std::uniform_int_distribution<int> pick(0, int(Alphabet.size()) - 1);
    QByteArray noise;
    for (int i = 0; i < count; ++i)
        noise.append(Alphabet[pick(rng)]);
    return noise;
}

QByteArray TSimFaults::CorruptChecksum(const QByteArray &frame)
{
    // The CHKSUM is the four characters before the CR; change its last digit.
    QByteArray out = frame;
    const qsizetype at = out.size() - 2;
    if (at < 1)
        return out;
    out[at] = out[at] == '0' ? '1' : '0';
    return out;
}

QByteArray TSimFaults::Truncate(const QByteArray &frame, int keep)
{
    const qsizetype wanted = keep > 0 ? keep : frame.size() * 2 / 3;
    return frame.left(std::max<qsizetype>(1, std::min(wanted, frame.size() - 1)));
}

QString SimFaultName(TSimFault fault)
{
    switch (fault) {
    case TSimFault::Echo: return QStringLiteral("echo");
    case TSimFault::NoAnswer: return QStringLiteral("no-answer");
    case TSimFault::NoiseBefore: return QStringLiteral("noise-before");
    case TSimFault::NoiseAfter: return QStringLiteral("noise-after");
    case TSimFault::BadChecksum: return QStringLiteral("bad-checksum");
    case TSimFault::WrongAddress: return QStringLiteral("wrong-address");
    case TSimFault::Truncated: return QStringLiteral("truncated");
    case TSimFault::ErrorRtn: return QStringLiteral("error-rtn");
    case TSimFault::Slow: return QStringLiteral("slow");
    case TSimFault::Late: return QStringLiteral("late");
    case TSimFault::WrongPack: return QStringLiteral("wrong-pack");
    case TSimFault::Count: break;
    }
    return {};
}
