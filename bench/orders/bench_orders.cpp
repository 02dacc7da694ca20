// The orders board with 2 000 orders over the last 30 days, seeded in a real zolvo_devserver
// through the admin interface:
//   1. the reply decoded into records, against Node's JSON.parse plus mapping of the same file;
//   2. the board's first paint once the records are there (models filled, the window painted);
//   3. scrolling a column of 1 000 cards: the frame time of each scroll step, p95.
// Run: build/bin/zolvo_bench_orders [orders] (QT_QPA_PLATFORM=offscreen; node on PATH).
#include "devserver_fixture.h"
#include "devserver_session.h"
#include "fake_file_selector.h"
#include "hub_fixture.h"
#include "pages/orders/board_column.h"
#include "pages/orders/order_column_model.h"
#include "pages/orders/orders_feed.h"
#include "pages/orders/orders_page.h"
#include "shell/studio_scope.h"
#include "ui/kit/kit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

using namespace zo;
using namespace Qt::StringLiterals;

namespace {

// The list is taken by value, so sorting leaves the caller's order alone. An even count gives the
// upper of the two middle values: 30 runs read index 15, the sixteenth smallest. An empty list
// gives 0.
double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// Returns a measured value, with no interpolation: 600 frames at p = 0.95 read index 570. The
// clamp matters at p = 1, where the computed index would be one past the end.
double percentile(QList<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[qMin(v.size() - 1, qsizetype(p * double(v.size())))];
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
    if (!ui::loadFonts().ok())
        return 1;
    zolvo::testing::DevServer server;
    if (!server.start()) {
        std::fprintf(stderr, "devserver: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    const QString email = u"banco@zolvo.localhost"_s;
    server.createSeller(email, server.demoPassword());
    server.createStore(email, u"Tienda Banco"_s);
    for (int i = 0; i < 12; ++i)
        server.createListing(email, u"Producto de prueba %1"_s.arg(i), 5000 + i * 750);
    const auto seeded = server.admin("POST", u"/admin/orders/seed"_s,
                                     {{u"email"_s, email}, {u"count"_s, count}, {u"days"_s, 30}});
    std::printf("seeded %d orders over 30 days\n", seeded.object().value("created"_L1).toInt());

    // 1. Decode.
    const QString token = server.dataToken(email, server.demoPassword());
    const auto reply = server.rpc(token, u"studio_orders"_s, {{u"p_days"_s, 60}});
    const QByteArray bytes = reply.body;
    QTemporaryDir dir;
    const QString file = dir.filePath(u"orders.json"_s);
    {
        // The enclosing block closes the file at its end, which flushes the bytes before Node
        // opens the same path.
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    const QDateTime now = QDateTime::currentDateTime();
    QList<double> decode;
    QList<double> decodeQt;
    QList<double> parseOnly;
    QList<StudioOrder> orders;
    for (int i = 0; i < 30; ++i) {
        QElapsedTimer t;
        t.start();
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        // The clock is read while the document still exists, so freeing it is not counted; the
        // next loop does the same with its records.
        parseOnly.append(double(t.nsecsElapsed()) / 1e6);
    }
    for (int i = 0; i < 30; ++i) {
        QElapsedTimer t;
        t.start();
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        const QList<StudioOrder> read = ordersFromJson(doc.array(), u"BOB"_s, now);
        decodeQt.append(double(t.nsecsElapsed()) / 1e6);
    }
    for (int i = 0; i < 30; ++i) {
        // The previous run's records go before the clock starts.
        orders.clear();
        QElapsedTimer t;
        t.start();
        // The records of the last run stay in the list after the loop and are the source of the
        // cards scrolled in part 3.
        orders = ordersFromBody(bytes, u"BOB"_s, now);
        decode.append(double(t.nsecsElapsed()) / 1e6);
    }
    QProcess node;
    // Node reads the same bytes from the file, and its last argument matches the 30 runs of the
    // loops above.
    node.start(u"node"_s,
               {QStringLiteral(ZOLVO_SOURCE_DIR "/bench/orders/node_decode.js"), file, u"30"_s});
    node.waitForFinished(120000);
    // Output that is no JSON object, or none at all, leaves this object empty; the Node time is
    // then 0 and the ratio is printed as 0.00 instead of being divided by zero.
    const QJsonObject nodeOut = QJsonDocument::fromJson(node.readAllStandardOutput()).object();
    const double nodeMs = nodeOut.value("median_ms"_L1).toDouble();
    std::printf("Qt JSON parse alone: median %.2f ms\n", median(parseOnly));
    std::printf("reply: %.2f MB, %lld orders\n", double(bytes.size()) / 1e6,
                qlonglong(orders.size()));
    std::printf("decode + mapping through Qt's JSON: median %.2f ms\n", median(decodeQt));
    std::printf("decode + mapping (simdjson, the studio's reader): median %.2f ms; node "
                "JSON.parse + mapping: %.2f ms; ratio %.2f\n",
                median(decode), nodeMs, nodeMs > 0 ? median(decode) / nodeMs : 0.0);

    // 2. First paint of the board once the records are there.
    auto session = test::startDevServerSession(server);
    if (test::await(session->signIn(email, server.demoPassword())))
        return 1;
    LiveApi live(*session);
    QSettings settings(dir.filePath(u"prefs.ini"_s), QSettings::IniFormat);
    StudioPrefs prefs(settings);
    StudioServices services;
    services.openPreferences = [path = dir.filePath(u"prefs.ini"_s)](ZolvoSession&) {
        return std::make_unique<QSettings>(path, QSettings::IniFormat);
    };
    services.ticker = [](StudioJob) { return std::make_unique<ManualTicker>(); };
    StudioHub hub(live, prefs, *session, u"Banco"_s, std::move(services));
    QWidget window;
    ui::ThemeScope::attach(&window, ui::SC::theme());
    StudioScope::attach(&window, hub);
    window.resize(1920, 1080);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new OrdersPage(&window);
    layout->addWidget(page);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    QElapsedTimer wait;
    wait.start();
    // qWait keeps the event loop turning so that the reply can arrive, for about 30 seconds at
    // most. The paints below are meant for a loaded board, not a loading one.
    while (page->feed().loading() && wait.elapsed() < 30000)
        QTest::qWait(10);
    QList<double> firstPaint;
    for (int i = 0; i < 10; ++i) {
        // Each run first puts the board under this search text and paints it, outside the clock.
        // The timed part then clears the filters, so it covers bringing the cards back as well as
        // painting them.
        OrderFilters hidden;
        hidden.search = u"ningún pedido"_s;
        page->setFilters(hidden);
        page->syncNow();
        window.grab();
        QElapsedTimer t;
        t.start();
        page->setFilters(OrderFilters{});
        page->syncNow();
        // grab renders the window before it returns, so the paint lies wholly between the two
        // clock readings.
        window.grab();
        firstPaint.append(double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("board from records to first paint (5 columns, %lld visible): median %.2f ms; "
                "with the decode: %.2f ms\n",
                qlonglong(page->visible().size()), median(firstPaint),
                median(firstPaint) + median(decode));

    // 3. Scrolling a column of 1 000 cards.
    QList<StudioOrder> thousand;
    // Goes round the decoded orders until there are 1 000 cards. The counter added to the id keeps
    // copies of one order apart: with 300 decoded orders, the first one comes back at i = 300, 600
    // and 900, each time with a different ending. The common status fits them to the column they
    // are put in.
    for (int i = 0; thousand.size() < 1000; ++i) {
        StudioOrder o = orders[i % orders.size()];
        o.id += QString::number(i);
        o.status = u"paid"_s;
        thousand.append(o);
    }
    BoardColumn* column = page->column(OrderStage::paid);
    column->model()->setOrders(thousand);
    QScrollBar* bar = column->list()->verticalScrollBar();
    QList<double> frames;
    // Pending events run first, so that the list can lay out its new cards and the scroll bar can
    // take its range. With a maximum still at 0 the loop below would end at once.
    QApplication::processEvents();
    for (int step = 0; step < 600 && bar->value() < bar->maximum(); ++step) {
        QElapsedTimer t;
        t.start();
        bar->setValue(bar->value() + 90);
        // repaint paints at once, whereas update would leave the painting to a later event,
        // outside the clock.
        column->list()->viewport()->repaint();
        frames.append(double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("scrolling 1000 cards: %lld frames, median %.2f ms, p95 %.2f ms, max %.2f ms\n",
                qlonglong(frames.size()), median(frames), percentile(frames, 0.95),
                frames.isEmpty() ? 0.0 : *std::max_element(frames.begin(), frames.end()));
    return 0;
}
