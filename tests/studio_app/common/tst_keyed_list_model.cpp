// A keyed list model applies a new list by difference: nothing for an equal list, one
// announcement per run of new or gone rows, one change per changed row, and a reset when the
// surviving rows changed their order or a key repeats.
#include "common/keyed_list_model.h"

#include <QSignalSpy>
#include <QTest>

using namespace zo;

namespace {

// Equality covers both fields, so a row with the same id and another text is the same row changed,
// not a new row. "a b" to "c b=x" keeps b by its id and reports its text as a change.
struct Row {
    QString id;
    QString text;
    friend bool operator==(const Row&, const Row&) = default;
};

using Rows = QList<Row>;

class RowModel : public KeyedListModel<Row> {
public:
    // The validity test comes first because an invalid index has row -1, which must not reach
    // record().
    QVariant data(const QModelIndex& index, int role) const override {
        return index.isValid() && role == Qt::DisplayRole ? record(index.row()).text : QVariant();
    }

protected:
    QString keyOf(const Row& row) const override { return row.id; }
};

// "a b c" -> rows a, b, c with texts equal to their ids; "b=x" gives row b the text x.
Rows rows(const QString& spec) {
    // Skipping empty parts makes the spec "" an empty list instead of one row with an empty id,
    // which the "from empty" and "to empty" cases need.
    Rows out;
    for (const QString& part : spec.split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(u'=');
        // Only a negative eq means there is no sign. The part "=x" has eq 0 and becomes a row with
        // an empty id and the text x.
        out.append(eq < 0 ? Row{part, part} : Row{part.left(eq), part.mid(eq + 1)});
    }
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Rows)

class TstKeyedListModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void appliesTheDifference_data();
    void appliesTheDifference();
    void touchesAllRowsOnce();
};

void TstKeyedListModel::appliesTheDifference_data() {
    // The four numbers count signals, not rows: three rows inserted next to each other count as 1.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("inserts");
    QTest::addColumn<int>("removes");
    QTest::addColumn<int>("changes");
    QTest::addColumn<int>("resets");

    QTest::newRow("equal list: nothing") << "a b c"
                                         << "a b c" << 0 << 0 << 0 << 0;
    QTest::newRow("both empty: nothing") << ""
                                         << "" << 0 << 0 << 0 << 0;
    QTest::newRow("from empty: one insert") << ""
                                            << "a b c" << 1 << 0 << 0 << 0;
    QTest::newRow("to empty: one remove") << "a b c"
                                          << "" << 0 << 1 << 0 << 0;
    QTest::newRow("one on top") << "a b"
                                << "c a b" << 1 << 0 << 0 << 0;
    QTest::newRow("one at the end") << "a b"
                                    << "a b c" << 1 << 0 << 0 << 0;
    QTest::newRow("a run in between: one insert") << "a d"
                                                  << "a b c d" << 1 << 0 << 0 << 0;
    // The surviving b stands between the new a and c, so they form two runs and need two
    // announcements.
    QTest::newRow("two apart: two inserts") << "b d"
                                            << "a b c d" << 2 << 0 << 0 << 0;
    QTest::newRow("a run gone: one remove") << "a b c d"
                                            << "a d" << 0 << 1 << 0 << 0;
    QTest::newRow("two apart gone: two removes") << "a b c d"
                                                 << "b d" << 0 << 2 << 0 << 0;
    QTest::newRow("one changed: one change") << "a b c"
                                             << "a b=x c" << 0 << 0 << 1 << 0;
    // Only b survives: a goes, c arrives above it and b's text turns from b to x, which gives one
    // signal of each kind and no reset.
    QTest::newRow("new on top, one gone, one changed") << "a b"
                                                       << "c b=x" << 1 << 1 << 1 << 0;
    QTest::newRow("oldest dropped, newest added") << "a b c"
                                                  << "b c d" << 1 << 1 << 0 << 0;
    QTest::newRow("all replaced") << "a b"
                                  << "c d" << 1 << 1 << 0 << 0;
    // No row is new or gone here, but the survivors a b c now stand as c a b, so the reset has to
    // be the only signal.
    QTest::newRow("moved: one reset") << "a b c"
                                      << "c a b" << 0 << 0 << 0 << 1;
    QTest::newRow("swapped: one reset") << "a b"
                                        << "b a" << 0 << 0 << 0 << 1;
    // The second a would be an insert if it had its own key. As it repeats one, the reset replaces
    // the insert and no other signal may come.
    QTest::newRow("a key twice: one reset") << "a b"
                                            << "a b a=x" << 0 << 0 << 0 << 1;
    QTest::newRow("an empty key is a key") << "a"
                                           << "a =x" << 1 << 0 << 0 << 0;
}

void TstKeyedListModel::appliesTheDifference() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, inserts);
    QFETCH(int, removes);
    QFETCH(int, changes);
    QFETCH(int, resets);

    RowModel model;
    // The first list is applied before the spies exist, so the signals that fill the model are not
    // counted.
    model.apply(rows(before));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
    const Rows wanted = rows(after);
    model.apply(wanted);

    QCOMPARE(inserted.size(), inserts);
    QCOMPARE(removed.size(), removes);
    QCOMPARE(changed.size(), changes);
    QCOMPARE(reset.size(), resets);
    // A new order must be announced as a reset, never as a layout change, so this count is zero
    // for every case.
    QCOMPARE(layout.size(), 0);
    QCOMPARE(model.rowCount(), int(wanted.size()));
    // Right signal counts don't prove right contents, so the records, keys, texts and key lookup
    // are compared too.
    QCOMPARE(model.records(), wanted);
    QHash<QString, int> lastRow; // with a repeated key, the key names its last row
    for (int i = 0; i < wanted.size(); ++i) {
        QCOMPARE(model.keyAt(i), wanted.at(i).id);
        QCOMPARE(model.index(i).data().toString(), wanted.at(i).text);
        // insert() overwrites an earlier entry: "a b a=x" leaves a at row 2 and b at row 1.
        lastRow.insert(wanted.at(i).id, i);
    }
    for (auto it = lastRow.cbegin(); it != lastRow.cend(); ++it)
        QCOMPARE(model.rowOf(it.key()), it.value());
    QCOMPARE(model.rowOf(QStringLiteral("none")), -1);
}

void TstKeyedListModel::touchesAllRowsOnce() {
    RowModel model;
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.touchAll();
    // An empty model has no first or last row to name in the signal, so touching it must stay
    // silent.
    QCOMPARE(changed.size(), 0);
    model.apply(rows(QStringLiteral("a b c")));
    model.touchAll();
    // The count also covers the apply() above: filling the empty model must not emit dataChanged,
    // and touchAll() adds one signal for rows 0 to 2 together.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
    QCOMPARE(changed.first().at(1).toModelIndex().row(), 2);
}

// The model and its signals need no window, so a QCoreApplication is enough. The .moc include that
// follows is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstKeyedListModel)
#include "tst_keyed_list_model.moc"
