// Prints what the file exports cost: the real-time log's full save (header
// and 5000 rows of 318 columns, as written when the log reaches its row
// limit, on the window thread) and a parameter file written and read back.

#include "model/CsvFile.h"
#include "model/ParameterFile.h"
#include "core/ParameterInfo.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int LogRows = 5000;
constexpr int LogColumns = 318;

// Texts like the log's: a pack number, a time, values with three decimals,
// cell voltages in millivolts.
class LogTable : public QAbstractTableModel
{
public:
    LogTable()
    {
        Cells.reserve(size_t(LogRows) * LogColumns);
        for (int r = 0; r < LogRows; ++r) {
            for (int c = 0; c < LogColumns; ++c) {
                if (c == 0)
                    Cells.push_back(QStringLiteral("01"));
                else if (c == 1)
                    Cells.push_back(QStringLiteral("2024-03-05 14:07:09"));
                else if (c < 62)
                    Cells.push_back(QString::number(50 + (r + c) % 7) + QStringLiteral(".125"));
                else
                    Cells.push_back(QString::number(3300 + (r * c) % 50));
            }
        }
    }
    int rowCount(const QModelIndex & = {}) const override { return LogRows; }
    int columnCount(const QModelIndex & = {}) const override { return LogColumns; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return Cells[size_t(index.row()) * LogColumns + size_t(index.column())];
    }
    QVariant headerData(int section, Qt::Orientation, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("V%1(mV)").arg(section)) : QVariant();
    }

private:
    std::vector<QString> Cells;
};

template <typename Fn>
void measure(const char *what, int rounds, Fn fn)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i)
        fn();
    std::printf("%-44s %10.2f ms\n", what, double(timer.nsecsElapsed()) / 1e6 / rounds);
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const LogTable log;
    const QString logFile = dir.filePath(QStringLiteral("log.csv"));
    measure("SaveGrid, 5000 x 318 log", 5, [&] { SaveGrid(log, logFile); });
    std::printf("%-44s %10.2f MB\n", "  file size", double(QFileInfo(logFile).size()) / 1e6);

    TParameterInfo info;
    RParameter set;
    info.InitParameter(1, set);
    const QString prt = dir.filePath(QStringLiteral("set.prt"));
    measure("WriteParameterFile, 94 slots", 200, [&] { WriteParameterFile(set, prt, 0); });
    measure("ReadParameterFile, 94 slots", 200, [&] { ReadParameterFile(set, prt); });
    return 0;
}
