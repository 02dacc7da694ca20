// The chat list under polling: the same reply, one new line per reply, and 60 new lines per
// reply (20 messages a second at one poll every 3 s). See README.md.
#include "pages/chat/chat_list_model.h"
#include "pages/chat/chat_rows.h"

#include "ui/kit/kit.h"

#include "bench_measure.h"
#include "chat_rows_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QScrollBar>

#include <cstdio>
#include <ctime>

using namespace zo;
using zo::bench::cpuSeconds;
using zo::bench::residentKb;

namespace {

// Feeds a real list view with successive 80-line windows of generated messages and measures what
// each update costs. One pass, or tick, applies a window to the model, scrolls to the bottom and
// runs the pending events, so layout and painting fall inside it. Three phases differ in how far
// the window moves per tick. This start time is taken once, so a line number gives the same time
// whenever its line is rebuilt.
const QDateTime kStart = QDateTime::currentDateTime();

FeedEntry lineNumber(int n) {
    ChatLine line;
    line.id = QString::number(n);
    line.author.name = QStringLiteral("Comprador %1").arg(n % 37);
    line.body =
        n % 5 == 0
            ? QStringLiteral("¿Tienen talla %1 en negro? Envían a todo el país?").arg(n % 10 + 34)
            : QStringLiteral("Mensaje %1").arg(n);
    line.isMember = n % 7 == 0;
    line.at = kStart.addMSecs(qint64(n) * 50);
    return FeedEntry(line);
}

// The window of 80 lines ending with line `last`.
QList<FeedEntry> window(int last) {
    QList<FeedEntry> out;
    for (int n = std::max(0, last - 79); n <= last; ++n)
        out.append(lineNumber(n));
    return out;
}

class Counter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        // The base filter returns false, so the paint still reaches the viewport after being
        // counted.
        return QObject::eventFilter(o, e);
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Text that is no number becomes 0 and is raised to 1, which keeps the divisions by ticks
    // valid.
    const int ticks = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    test::ChatRowsView view;
    QListView* list = view.list;
    ChatListModel* model = view.model;
    ChatRowDelegate* delegate = view.delegate;
    Counter paints;
    list->viewport()->installEventFilter(&paints);
    app.processEvents();

    // The list is filled and painted before the first phase, so that cost is not measured.
    int last = 79;
    model->apply(window(last));
    app.processEvents();

    struct Phase {
        const char* name;
        int perTick;
    };
    // The last line carries over between phases: with 200 ticks it stays at 79, reaches 279, then
    // 12279.
    for (const Phase phase : {Phase{"same", 0}, Phase{"one", 1}, Phase{"busy", 60}}) {
        const int laidOut0 = delegate->laidOut();
        paints.paints = 0;
        qint64 longest = 0;
        const double cpu0 = cpuSeconds();
        for (int i = 0; i < ticks; ++i) {
            last += phase.perTick;
            QElapsedTimer t;
            t.start();
            model->apply(window(last));
            list->scrollToBottom();
            app.processEvents();
            longest = std::max(longest, t.nsecsElapsed());
        }
        const double cpu = cpuSeconds() - cpu0;
        std::printf("%-5s %8.3f ms cpu/tick  %7.3f ms longest  %6.1f rows laid out/tick  %5.2f "
                    "paints/tick\n",
                    phase.name, cpu * 1000 / ticks, double(longest) / 1e6,
                    double(delegate->laidOut() - laidOut0) / ticks, double(paints.paints) / ticks);
    }
    std::printf("resident %ld kB after %d ticks per phase\n", residentKb(), ticks);
    return 0;
}
