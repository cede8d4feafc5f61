// Prints what a parameter set costs: building a fresh one, copying one whole
// (as every hand-over between page, model and link does), finding every
// entry by number, and formatting every value.

#include "core/ParameterInfo.h"

#include <QElapsedTimer>

#include <cstdio>

namespace {

template <typename Fn>
void measure(const char *what, int rounds, Fn fn)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i)
        fn(i);
    const double us = double(timer.nsecsElapsed()) / 1000.0 / rounds;
    std::printf("%-40s %10.2f us\n", what, us);
}

} // namespace

int main()
{
    TParameterInfo info;
    RParameter set;
    info.InitParameter(1, set);
    volatile qint64 sink = 0;

    measure("InitParameter (rebuild + fill)", 2000, [&](int) { info.InitParameter(1, set); });
    measure("copy of a whole set", 20000, [&](int i) {
        RParameter copy = set;
        copy.Items[size_t(i % ParameterSlots)].Value = Decimal4::FromInt(i);
        sink = sink + copy.Items[0].Value.Raw();
    });
    measure("GetValue of all 94 entries", 2000, [&](int) {
        for (const RParameterKind &k : info.Catalogue())
            if (k.Defined)
                sink = sink + TParameterInfo::GetValue(k.Number, set).Raw();
    });
    measure("FormatValue of all 94 entries", 2000, [&](int) {
        for (const RParameterKind &k : set.Items)
            if (k.Defined)
                sink = sink + TParameterInfo::FormatValue(k.DisplayKind, k.Decimals, k.Value).size();
    });
    return sink == 42 ? 1 : 0;
}
