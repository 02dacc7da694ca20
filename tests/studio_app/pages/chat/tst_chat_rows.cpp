// The chat list's row heights under a busy chat: each reply slides the window of lines, and
// only the lines that arrive are measured, however long the chat runs.
#include "chat_rows_view.h"
#include "pages/chat/chat_rows.h"
#include "pages/chat/chat_texts.h"
#include "ui/format/format.h"
#include "ui/kit/paint.h"
#include "ui/theme/fonts.h"

#include <QtTest>

using namespace zo;

namespace {

const QDateTime kStart = QDateTime::fromSecsSinceEpoch(1'700'000'000);

// The window of 80 lines ending with line `last`.
QList<FeedEntry> window(int last) {
    QList<FeedEntry> out;
    for (int n = std::max(0, last - 79); n <= last; ++n) {
        ChatLine line;
        line.id = QString::number(n);
        line.author.name = QStringLiteral("Comprador %1").arg(n % 37);
        line.body = QStringLiteral("¿Tienen talla %1 en negro? Mensaje %2").arg(n % 10 + 34).arg(n);
        line.at = kStart.addSecs(n);
        out.append(FeedEntry(line));
    }
    return out;
}

} // namespace

class TstChatRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onlyNewLinesAreMeasured_data() {
        QTest::addColumn<int>("perReply");
        QTest::newRow("one line a reply") << 1;
        QTest::newRow("20 messages a second, a reply every 3 s") << 60;
    }

    void onlyNewLinesAreMeasured() {
        QFETCH(int, perReply);
        test::ChatRowsView view;
        ChatListModel* model = view.model;
        ChatRowDelegate* delegate = view.delegate;

        int last = 79;
        model->apply(window(last));
        view.list->doItemsLayout();
        QCOMPARE(delegate->laidOut(), 80);
        // Far beyond what the heights cache holds at once.
        for (int reply = 0; reply < 2000 / perReply; ++reply) {
            const int before = delegate->laidOut();
            last += perReply;
            model->apply(window(last));
            view.list->doItemsLayout();
            QCOMPARE(delegate->laidOut() - before, perReply);
        }
    }

    // An activity row keeps what happened whole: on one line when the row is wide enough,
    // under the name on a second line when not.
    void activityRowLines_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("twoLines");
        QTest::newRow("side column at 1280") << 270 << true;
        QTest::newRow("dialog") << 640 << false;
    }
    void activityRowLines() {
        QFETCH(int, width);
        QFETCH(bool, twoLines);
        ActivityItem item{.kind = QStringLiteral("purchased"),
                          .who = QStringLiteral("Joaquín Pérez"),
                          .what = QStringLiteral("Chamarra clásico azul"),
                          .at = QDateTime::currentDateTimeUtc().addDays(-2),
                          .avatarUrl = std::nullopt};
        ActivityRow row(item, true);
        QVERIFY(row.hasHeightForWidth());
        const int height = row.heightForWidth(width);
        QCOMPARE(height > row.sizeHint().height(), twoLines);
        // What one line holds: the icon, the name, what happened and the time.
        const qreal oneLine = 26 + 8 + ui::textWidth(ui::bodyFont(13, 700), item.who) + 6 +
                              ui::textWidth(ui::bodyFont(13), chattext::activityText(item)) + 8 +
                              ui::textWidth(ui::bodyFont(12), ui::ago(item.at));
        QCOMPARE(oneLine > width, twoLines);
        if (twoLines)
            QVERIFY(height >= 2 * ui::lineHeight(ui::bodyFont(13, 700)));
    }
};

QTEST_MAIN(TstChatRows)
#include "tst_chat_rows.moc"
