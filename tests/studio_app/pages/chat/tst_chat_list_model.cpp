// The chat list's model applies a new list of rows by difference: nothing at all for the
// same rows, one insertion for one new row, one removal for a row gone, one change for a
// row whose content changed.
#include "pages/chat/chat_list_model.h"

#include <QSignalSpy>
#include <QTest>

using namespace zo;

namespace {

// Each data row holds a list before, a list after and the number of signals expected between them.
// The test applies both lists to a fresh model and counts only what the second one emits, then
// checks that rows, keys and lookups match it. Entries are built from fixed offsets to this start
// time, so equal arguments describe the same row.
const QDateTime kStart(QDate(2026, 5, 2), QTime(20, 0));

// The id identifies the row and the body is its content, so the same id with another body stands
// for an edited message.
FeedEntry message(const QString& id, int second, const QString& body = QStringLiteral("hola")) {
    ChatLine line;
    line.id = id;
    line.author.name = QStringLiteral("Ana");
    line.body = body;
    line.at = kStart.addSecs(second);
    return FeedEntry(line);
}

FeedEntry joined(const QString& who, int second) {
    ActivityItem item;
    item.kind = QStringLiteral("joined");
    item.who = who;
    item.at = kStart.addSecs(second);
    return FeedEntry(item);
}

// Reads the keys through index and data, as a view would, so the result reflects what the model
// exposes.
QStringList keysOf(const ChatListModel& model) {
    QStringList keys;
    for (int i = 0; i < model.rowCount(); ++i)
        keys << model.index(i).data(ChatListModel::KeyRole).toString();
    return keys;
}

} // namespace

class TstChatListModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void appliesTheDifference_data();
    void appliesTheDifference();
    void readsRowsAloud();
};

void TstChatListModel::appliesTheDifference_data() {
    QTest::addColumn<QList<FeedEntry>>("before");
    QTest::addColumn<QList<FeedEntry>>("after");
    QTest::addColumn<int>("inserts");
    QTest::addColumn<int>("removes");
    QTest::addColumn<int>("changes");
    QTest::addColumn<int>("resets");

    const QList<FeedEntry> three{message(QStringLiteral("1"), 1), joined(QStringLiteral("Luz"), 2),
                                 message(QStringLiteral("2"), 3)};
    QTest::newRow("same rows: nothing") << three << three << 0 << 0 << 0 << 0;
    QTest::newRow("one added at the end: one insert")
        << three << (three + QList<FeedEntry>{message(QStringLiteral("3"), 4)}) << 1 << 0 << 0 << 0;
    QTest::newRow("one added in between: one insert")
        << three << QList<FeedEntry>{three[0], message(QStringLiteral("9"), 1), three[1], three[2]}
        << 1 << 0 << 0 << 0;
    QTest::newRow("one hidden: one remove")
        << three << QList<FeedEntry>{three[0], three[1]} << 0 << 1 << 0 << 0;
    // Row 0 goes and one row is appended while the two in between stay, so neither of those may be
    // reported as changed.
    QTest::newRow("oldest dropped and newest added: one of each")
        << three << QList<FeedEntry>{three[1], three[2], message(QStringLiteral("3"), 4)} << 1 << 1
        << 0 << 0;
    QTest::newRow("a body changed: one change")
        << three
        << QList<FeedEntry>{three[0], three[1],
                            message(QStringLiteral("2"), 3, QStringLiteral("chau"))}
        << 0 << 0 << 1 << 0;
    // The three rows arrive as one contiguous range, hence one rowsInserted signal and not three.
    QTest::newRow("from empty: one insert") << QList<FeedEntry>{} << three << 1 << 0 << 0 << 0;
    QTest::newRow("to empty: one remove") << three << QList<FeedEntry>{} << 0 << 1 << 0 << 0;
    // The keys are the same but go from 1, Luz, 2 to 2, 1, Luz. The model answers a new order with
    // a reset, not with moves or a pair of removal and insertion.
    QTest::newRow("order changed: one reset")
        << three << QList<FeedEntry>{three[2], three[0], three[1]} << 0 << 0 << 0 << 1;
}

void TstChatListModel::appliesTheDifference() {
    QFETCH(QList<FeedEntry>, before);
    QFETCH(QList<FeedEntry>, after);
    QFETCH(int, inserts);
    QFETCH(int, removes);
    QFETCH(int, changes);
    QFETCH(int, resets);

    ChatListModel model;
    model.apply(before);
    // The spies are attached after the first apply, so filling the model does not count.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
    model.apply(after);

    QCOMPARE(inserted.size(), inserts);
    QCOMPARE(removed.size(), removes);
    QCOMPARE(changed.size(), changes);
    QCOMPARE(reset.size(), resets);
    // Holds for every data row, including the reordered one, which must be reported by modelReset
    // alone.
    QCOMPARE(layout.size(), 0);
    QStringList expected;
    for (const FeedEntry& e : after)
        expected << e.key();
    QCOMPARE(keysOf(model), expected);
    for (int i = 0; i < after.size(); ++i) {
        // Compares whole entries because keys are not enough: in the changed body case the key
        // stays the same, and a stale row would pass the check above.
        QCOMPARE(model.entry(i), after.at(i));
        QCOMPARE(model.rowOf(expected.at(i)), i);
    }
}

// The body comes out as typed, with its angle brackets neither interpreted nor escaped. Second 0
// is the start time itself, which gives 20:00 at the end.
void TstChatListModel::readsRowsAloud() {
    ChatListModel model;
    model.apply({message(QStringLiteral("1"), 0, QStringLiteral("<b>x</b>"))});
    QCOMPARE(model.index(0).data().toString(), QStringLiteral("Ana: <b>x</b> · 20:00"));
}

// The model is tested without widgets, so a core application is enough and no display is needed.
QTEST_GUILESS_MAIN(TstChatListModel)
#include "tst_chat_list_model.moc"
