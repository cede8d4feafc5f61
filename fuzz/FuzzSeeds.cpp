// Writes the seed corpus of velmora-fuzz-receive: the simulator's answers to
// every command whose answer the tool decodes, from a small and a full-size
// pack, with stored records, the end of records, an error answer and answers
// with noise around them, and an echoed request behind noise. One file per
// answer, each led by the byte that steers its arrival (0: nothing waiting,
// all at once; see FuzzSerial.h).
//
// usage: velmora-fuzz-seeds DIR

#include "link/DevOper.h"
#include "sim/SimEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <initializer_list>
#include <vector>

namespace {

struct RRequest
{
    quint8 Cid2;
    std::vector<quint8> Info; // 0xFF stands for the pack's address
};

QByteArray requestText(quint8 address, const RRequest &r)
{
    TDevOper op;
    op.BeginFrame(address, Frame::Cid1, r.Cid2);
    op.PutLength(quint16(r.Info.size() * 2));
    for (quint8 b : r.Info)
        op.PutByte(b == 0xFF ? address : b);
    op.PutWord(op.FrameChecksum());
    op.PutEnd();
    op.EncodeFrame();
    return QByteArray(op.TxText.data(), op.TxTextLen);
}

const std::vector<RRequest> Requests{
    {0x42, {0xFF}},    {0x44, {0xFF}},       {0x47, {0xFF}},    {0x4D, {}},        {0x51, {}},
    {0x90, {}},        {0xE2, {0xFF, 0x55}}, {0xE5, {0xFF}},    {0xE9, {0xFF}},    {0xEB, {0xFF}},
    {0x4B, {0, 0xFF}}, {0x4B, {1, 0xFF}},    {0x4B, {1, 0xFF}}, {0x4C, {0, 0xFF}}, {0x4C, {1, 0xFF}},
    {0x4C, {1, 0xFF}}, {0x4C, {1, 0xFF}},    {0x4C, {1, 0xFF}}, {0x99, {}},        {0x42, {}},
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-fuzz-seeds DIR\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(dir.path());

    TSimConfig config;
    config.Packs = {TSimPackConfig{1}, TSimPackConfig{2}};
    config.Packs[1].Cells = 255;
    config.Packs[1].Temperatures = 48;
    config.Packs[1].Layout = 5;
    config.Hold = true;
    config.PrefillData = 2;
    config.PrefillAlarms = 3;
    TSimEngine engine(config);

    int written = 0;
    const auto save = [&](const QByteArray &text) {
        QFile f(dir.filePath(QStringLiteral("seed-%1").arg(written++, 3, 10, QLatin1Char('0'))));
        const QByteArray line = QByteArray(1, '\0') + text;
        if (!f.open(QIODevice::WriteOnly) || f.write(line) != line.size())
            return false;
        return true;
    };
    for (quint8 address : {quint8(1), quint8(2)}) {
        for (const RRequest &r : Requests) {
            const RSimReply reply = engine.Handle(requestText(address, r));
            if (!reply.Text.isEmpty() && !save(reply.Text))
                return 1;
        }
    }
    // Noise before and after a frame, and two frames in one reading.
    for (TSimFault fault : {TSimFault::NoiseBefore, TSimFault::NoiseAfter, TSimFault::BadChecksum, TSimFault::Truncated,
                            TSimFault::WrongAddress}) {
        engine.QueueFault(fault);
        const RSimReply reply = engine.Handle(requestText(1, {0x42, {0xFF}}));
        if (!reply.Text.isEmpty() && !save(reply.Text))
            return 1;
    }
    const QByteArray time = engine.Handle(requestText(1, {0x4D, {}})).Text;
    if (!save(time + time))
        return 1;
    // The adapter's echo of the analog read behind line noise, then the answer.
    const QByteArray analog = requestText(1, {0x42, {0xFF}});
    if (!save("x!" + analog + engine.Handle(analog).Text))
        return 1;
    std::printf("%d seeds in %s\n", written, qPrintable(dir.path()));
    return 0;
}
