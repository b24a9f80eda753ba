// Cell texts of the indicator windows: a month view writes up to 744 columns
// of four values at every refresh.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QLocale>

#include "common/core/Kor_func.h"

using namespace common;

static void BM_FormatValueMonthOfCells(benchmark::State& state) {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    for (auto _ : state) {
        for (int i = 0; i < 744 * 4; ++i) {
            const double v = (i % 7 == 0) ? 0.0 : 12345.678 * (i % 97) / 13.0 - 4000.0;
            benchmark::DoNotOptimize(FormatValue(v, i % 2 == 0 ? 0 : -2));
        }
    }
    state.SetItemsProcessed(state.iterations() * 744 * 4);
}
BENCHMARK(BM_FormatValueMonthOfCells);
