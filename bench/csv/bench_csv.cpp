// What reading an import file costs: parseCsv against the same file, the import's own read
// (decode, parse, header and row checks), and the longest the UI thread goes without turning
// its event loop while the import reads the file on its worker. Prints one JSON line per file.
//   zolvo_bench_csv FILE [RUNS] [FILE [RUNS] ...]
#include "catalog/csv.h"
#include "catalog/product_import.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using namespace zo;

// The run's result is kept until the clock has stopped: freeing it is not part of the read
// (papaparse's garbage is collected later too).
template <typename Run>
std::pair<double, double> timed(int runs, Run run) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        [[maybe_unused]] auto kept = run();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front()};
}

const QList<CatalogCategory>& categories() {
    static const QList<CatalogCategory> list = {
        {QStringLiteral("c1"), QStringLiteral("moda"), std::nullopt, QStringLiteral("Moda"),
         std::nullopt},
        {QStringLiteral("c2"), QStringLiteral("remeras"), QStringLiteral("c1"),
         QStringLiteral("Remeras y poleras"), QStringLiteral("Moda")},
        {QStringLiteral("c3"), QStringLiteral("audio"), std::nullopt, QStringLiteral("Audio"),
         std::nullopt}};
    return list;
}

// The import's read of the file on its worker while a 1 ms timer ticks on the UI thread:
// the longest gap between ticks, and how long until the answer (a problem or the rows).
QCoro::Task<QJsonObject> stalls(QByteArray bytes) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start();
    std::function<QByteArray()> read = [bytes] { return bytes; };
    const ImportReading reading =
        co_await readSheetOffThread(read, categories(), QStringLiteral("BOB"));
    const qint64 done = clock.nsecsElapsed();
    longest = std::max(longest, done - last);
    tick.stop();
    QJsonObject out{{QStringLiteral("ui_longest_stall_ms"), double(longest) / 1e6},
                    {QStringLiteral("answer_ms"), double(done) / 1e6},
                    {QStringLiteral("problem"), reading.sheet.problem.value_or(QString())},
                    {QStringLiteral("import_rows"), int(reading.sheet.rows.size())}};
    co_return out;
}

QCoro::Task<> runAll(QStringList args) {
    for (int i = 0; i < args.size(); ++i) {
        const QString path = args[i];
        int runs = 5;
        if (i + 1 < args.size() && args[i + 1].toInt() > 0)
            runs = args[++i].toInt();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            continue;
        }
        const QByteArray bytes = file.readAll();
        QString text;
        const auto decode = timed(runs, [&] {
            text = decodeCsv(bytes);
            return 0;
        });
        qsizetype rows = 0;
        const auto parse = timed(runs, [&] {
            QList<QStringList> parsed = parseCsv(text);
            rows = parsed.size();
            return parsed;
        });
        // The same with the rows freed inside the measurement.
        const auto parseAndFree = timed(runs, [&] { return parseCsv(text).size(); });
        const auto import =
            timed(runs, [&] { return readSheet(text, categories(), QStringLiteral("BOB")); });
        QJsonObject out{{QStringLiteral("parser"), QStringLiteral("parseCsv")},
                        {QStringLiteral("file"), path},
                        {QStringLiteral("bytes"), double(bytes.size())},
                        {QStringLiteral("rows"), double(rows)},
                        {QStringLiteral("runs"), runs},
                        {QStringLiteral("median_ms"), parse.first},
                        {QStringLiteral("min_ms"), parse.second},
                        {QStringLiteral("parse_and_free_median_ms"), parseAndFree.first},
                        {QStringLiteral("decode_median_ms"), decode.first},
                        {QStringLiteral("import_read_median_ms"), import.first}};
        const QJsonObject stall = co_await stalls(bytes);
        for (auto it = stall.begin(); it != stall.end(); ++it)
            out.insert(it.key(), it.value());
        std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: zolvo_bench_csv FILE [RUNS] ...\n");
        return 2;
    }
    int status = 0;
    [](QStringList a, int* s) -> QCoro::Task<> {
        co_await runAll(a);
        *s = 0;
        QCoreApplication::quit();
    }(args, &status);
    return app.exec() == 0 ? status : 1;
}
