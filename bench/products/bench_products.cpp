// The Productos section with a store of 20 000 products on fake planes: how long opening the
// section takes (the reply read, the index built, the first picture of the grid) and how long
// each keystroke in the search box takes until the grid has repainted, as p50, p95 and max.
//
//   build/bin/zolvo_bench_products [products] [keystrokes]
#include "hub_fixture.h"

#include "pages/products/product_grid.h"
#include "pages/products/products_page.h"
#include "pages/products/products_view.h"
#include "shell/studio_scope.h"
#include "ui/kit/kit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <random>

using namespace zo;
using namespace zo::test;

namespace {

// Builds the rows that the fake route sends as the products reply. The generator has a fixed seed,
// so titles, prices and counters repeat from run to run; the creation dates are offsets from the
// current time and move with it.
QJsonArray store(int n) {
    static const char* const nouns[] = {"Remera",  "Zapatillas", "Mochila", "Gorra",  "Buzo",
                                        "Campera", "Pantalón",   "Bolso",   "Medias", "Vestido",
                                        "Camisa",  "Sandalias",  "Reloj",   "Lentes", "Cinturón"};
    static const char* const adjectives[] = {"azul",     "negra",     "niño",    "trekking",
                                             "cuero",    "deportiva", "algodón", "verano",
                                             "invierno", "clásica",   "urbana",  "impermeable"};
    std::mt19937 random(7);
    QJsonArray rows;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < n; ++i) {
        // A noun, two adjectives (which may be the same word) and the row number, as in "Remera
        // azul negra 17". The words repeat across thousands of rows, so a search finds many; the
        // number keeps the titles distinct.
        const QString title = QString::fromUtf8(nouns[random() % 15]) + QLatin1Char(' ') +
                              QString::fromUtf8(adjectives[random() % 12]) + QLatin1Char(' ') +
                              QString::fromUtf8(adjectives[random() % 12]) + QLatin1Char(' ') +
                              QString::number(i);
        // Rows 0, 9, 18 and so on are pending and not moderated: 2 223 of 20 000. Prices run from
        // 500 to 200 499 in minor units, stock from -3 to 36, so that zero and negative stock
        // occur too, and creation dates reach back about 104 days.
        QJsonObject row{
            {QStringLiteral("id"), QStringLiteral("p-%1").arg(i)},
            {QStringLiteral("slug"), QStringLiteral("producto-%1").arg(i)},
            {QStringLiteral("title"), title},
            {QStringLiteral("description"),
             QString(QStringLiteral("Materiales de primera, medidas estándar, ideal para el día "
                                    "a día. ") +
                     title)},
            {QStringLiteral("status"),
             i % 9 == 0 ? QStringLiteral("pending_review") : QStringLiteral("active")},
            {QStringLiteral("moderated"), bool(i % 9 != 0)},
            {QStringLiteral("category_slug"), QStringLiteral("categoria-%1").arg(i % 30)},
            {QStringLiteral("tags"), QJsonArray{QString::fromUtf8(adjectives[i % 12])}},
            {QStringLiteral("price_minor"), qint64(500 + qint64(random() % 200000))},
            {QStringLiteral("currency"), QStringLiteral("BOB")},
            {QStringLiteral("stock"), int(random() % 40) - 3},
            {QStringLiteral("variant_count"), int(random() % 3 + 1)},
            {QStringLiteral("live_views"), int(random() % 5000)},
            {QStringLiteral("live_sales"), int(random() % 80)},
            {QStringLiteral("created_at"),
             now.addSecs(-qint64(random() % 9000000)).toString(Qt::ISODate)},
        };
        rows.append(row);
    }
    return rows;
}

struct Figures {
    double p50, p95, max;
};

// Sorts its own copy and reads measured values without interpolating: 200 strokes give index 100
// for p50 and 190 for p95. The list must hold at least one value, since the last element is read
// unconditionally.
Figures figures(QList<double> ms) {
    std::sort(ms.begin(), ms.end());
    auto at = [&ms](double q) {
        return ms[std::min<qsizetype>(ms.size() - 1, qsizetype(q * ms.size()))];
    };
    return {at(0.5), at(0.95), ms.last()};
}

} // namespace

int main(int argc, char** argv) {
    // Has to come before the QApplication, which picks its platform plugin when constructed. It
    // replaces any value already in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int strokes = argc > 2 ? std::atoi(argv[2]) : 200;

    HubFixture fx;
    if (!fx.start()) {
        std::fprintf(stderr, "the fake planes did not start\n");
        return 1;
    }
    const QByteArray reply = QJsonDocument(store(count)).toJson(QJsonDocument::Compact);
    // The handler holds a reference to the reply, so those bytes must live as long as requests can
    // arrive. They are serialised once, ahead of the clock, and not again for each request.
    fx.planes.data.route("POST", QStringLiteral("/rest/v1/rpc/studio_products"),
                         [&reply](const FakeRequest&) { return FakeResponse::text(200, reply); });
    fx.planes.data.route("POST", QStringLiteral("/rest/v1/rpc/studio_live_sessions"),
                         [](const FakeRequest&) { return FakeResponse::json(200, QJsonArray{}); });
    auto hub = fx.makeHub();

    QWidget host;
    ui::ThemeScope::attach(&host, ui::SC::theme());
    StudioScope::attach(&host, *hub);
    host.resize(1600, 940);
    auto* fill = new QVBoxLayout(&host);
    fill->setContentsMargins(0, 0, 0, 0);
    host.show();

    // Started before the page is constructed, so building its widgets counts towards the opening.
    // The hub and the shown window already exist and do not count.
    QElapsedTimer opening;
    opening.start();
    auto* page = new ProductsPage(&host);
    fill->addWidget(page);
    qint64 longestTurn = 0;
    // The 5 ms limit is checked between events and cannot cut a running handler short: one that
    // takes 80 ms makes its turn at least 80 ms long. The longest turn is thus how long the
    // interface would have stood still.
    while (page->loading()) {
        QElapsedTimer turn;
        turn.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        longestTurn = std::max(longestTurn, turn.nsecsElapsed());
    }
    page->grid()->viewport()->repaint();
    const double openMs = double(opening.nsecsElapsed()) / 1e6;
    std::printf("products: %d  (reply %.1f MB)\n", count, double(reply.size()) / 1e6);
    std::printf(
        "open (request, reply read, index, first grid picture): %.1f ms; cards painted: %d\n",
        openMs, page->grid()->lastPainted());
    // The reply is read into products in one turn of the event loop.
    std::printf("longest turn of the event loop while opening: %.1f ms\n",
                double(longestTurn) / 1e6);
    // The page's own share of that turn: the index over the products and the first order.
    {
        QElapsedTimer indexing;
        indexing.start();
        // A separate index over the page's products, so that timing it leaves the page's own index
        // alone.
        products::ProductIndex index;
        index.setProducts(*page->products(), page->names());
        const auto visible = index.visible({});
        const double indexMs = double(indexing.nsecsElapsed()) / 1e6;
        QElapsedTimer preparing;
        preparing.start();
        int slices = 0;
        double longestSlice = 0;
        // Calls prepare until it reports that nothing is left. That last call is timed and counted
        // as well, so work done in a single call prints as 1 slice.
        while (true) {
            QElapsedTimer slice;
            slice.start();
            const bool more = index.prepare(1500);
            longestSlice = std::max(longestSlice, double(slice.nsecsElapsed()) / 1e6);
            ++slices;
            if (!more)
                break;
        }
        std::printf("index of %lld products and their first order: %.1f ms; search texts in %d "
                    "slices, the longest %.1f ms\n",
                    qlonglong(visible.size()), indexMs, slices, longestSlice);
    }
    // Let the search texts be prepared in their slices, as the seller would before typing.
    QTest::qWait(300);

    static const char* const queries[] = {"remera azul", "zapatillas trek", "bolso cuero 12",
                                          "gorra niño",  "p-19999",         "medias invierno"};
    QLineEdit* edit = page->searchField()->lineEdit();
    QList<double> times;
    int typed = 0;
    // Types each query and deletes it again, going back to the first query after the sixth. The
    // limit is not checked while typing, so a query is entered to its end: with 200 strokes asked
    // for, the ninth round starts at 196 and the 14 characters of "bolso cuero 12" bring the total
    // to 210.
    for (int q = 0; typed < strokes; ++q) {
        const QString query = QString::fromUtf8(queries[q % 6]);
        // Times one edit and the grid's immediate repaint. The event loop does not run between
        // strokes, so the figure holds what the edit sets off directly, not work left to timers or
        // posted events.
        auto stroke = [&](auto&& act) {
            QElapsedTimer t;
            t.start();
            act();
            page->grid()->viewport()->repaint();
            times.append(double(t.nsecsElapsed()) / 1e6);
            ++typed;
        };
        for (const QChar c : query)
            stroke([&] { edit->insert(QString(c)); });
        while (!edit->text().isEmpty() && typed < strokes)
            stroke([&] { edit->backspace(); });
    }
    const Figures f = figures(times);
    std::printf("keystroke until repainted (%lld strokes): p50 %.2f ms, p95 %.2f ms, max %.2f ms\n",
                qlonglong(times.size()), f.p50, f.p95, f.max);
    return 0;
}
