// The data archive unpacked into a working folder: the checked, staged and
// verified unpacking of the shipped archive against writing its entries
// straight into the folder; and an archive whose directory claims 1 KB for
// an entry that inflates to 300 MB, refused by the checked unpacking against
// inflating it as an unchecked reader would.
#include "platform/workbook/KVZipPackage.h"
#include "src/Configurator/KVDataArchive.h"
#include "tests/Configurator/KVTestArchives.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vector>

namespace {

const QString cShipped = QStringLiteral(KV_BENCH_PROGRAM_DIR "datafiles/datafiles.zip");

void BM_UnpackChecked(benchmark::State &aState)
{
    for (auto _ : aState) {
        aState.PauseTiming();
        QTemporaryDir work;
        aState.ResumeTiming();
        const TKVUnpackResult r = gUnpackDataArchive(cShipped, work.path());
        if (!r.Unpacked || r.Written.size() != 7)
            aState.SkipWithError("the shipped archive was not unpacked");
    }
}
BENCHMARK(BM_UnpackChecked)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_UnpackUnchecked(benchmark::State &aState)
{
    QFile f(cShipped);
    f.open(QIODevice::ReadOnly);
    const std::string bytes = f.readAll().toStdString();
    for (auto _ : aState) {
        aState.PauseTiming();
        QTemporaryDir work;
        aState.ResumeTiming();
        TZipPackage package;
        package.LoadFromBytes(bytes, TXlsLimits());
        for (const std::string &name : package.Names()) {
            QFile out(work.path() + QLatin1Char('/') + QString::fromStdString(name));
            out.open(QIODevice::WriteOnly);
            const std::string &data = package.Get(name);
            out.write(data.data(), qint64(data.size()));
        }
    }
}
BENCHMARK(BM_UnpackUnchecked)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

QByteArray LyingArchive()
{
    static const QByteArray archive = kvtest::MakeLyingArchive("bomb.xlsx", 1024, qint64(300) << 20);
    return archive;
}

void BM_LyingEntryRefused(benchmark::State &aState)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/datafiles.zip");
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(LyingArchive());
    f.close();
    QDir().mkpath(dir.path() + QStringLiteral("/work"));
    for (auto _ : aState) {
        const TKVUnpackResult r = gUnpackDataArchive(file, dir.path() + QStringLiteral("/work"));
        if (r.Unpacked || r.Rule != earDamaged)
            aState.SkipWithError("the lying archive was not refused");
    }
}
BENCHMARK(BM_LyingEntryRefused)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// What a reader that trusts the data instead of the directory goes
// through: the entry's deflated bytes inflated to their end.
void BM_LyingEntryInflatedWhole(benchmark::State &aState)
{
    const QByteArray archive = LyingArchive();
    const auto u16 = [&](int aAt) { return int(quint8(archive[aAt])) | int(quint8(archive[aAt + 1])) << 8; };
    const qsizetype compressed = qsizetype(u16(18)) | qsizetype(u16(20)) << 16;
    const QByteArray deflated = archive.mid(30 + u16(26) + u16(28), compressed);
    std::vector<unsigned char> buffer(std::size_t(1) << 20);
    for (auto _ : aState) {
        z_stream z{};
        inflateInit2(&z, -15);
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(deflated.constData()));
        z.avail_in = uInt(deflated.size());
        qint64 total = 0;
        int rc = Z_OK;
        while (rc == Z_OK) {
            z.next_out = buffer.data();
            z.avail_out = uInt(buffer.size());
            rc = inflate(&z, Z_NO_FLUSH);
            total += qint64(buffer.size() - z.avail_out);
        }
        inflateEnd(&z);
        if (total != (qint64(300) << 20))
            aState.SkipWithError("the entry did not inflate to 300 MB");
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_LyingEntryInflatedWhole)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
