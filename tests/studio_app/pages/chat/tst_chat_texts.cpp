// What the chat screens write and decide: filter labels and anchoring, counts, the reply
// text, the highlighted parts of the store's lines, the composer's hint and the empty states.
#include "pages/chat/chat_texts.h"

#include <QTest>

using namespace zo;
using namespace zo::chattext;

// Runs the chat's text functions over tables: a slot with a _data twin is called once per row,
// QFETCH takes the row's columns by name, and the result is compared with the expected text in the
// same row. Declaring ChatView as a metatype is what lets it travel as a column. The slots share
// no state and open no widget, so they may run in any order, and the main at the end creates a
// core application without a GUI.
Q_DECLARE_METATYPE(zo::ChatView)

class TstChatTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void filters_data();
    void filters();
    void counts_data();
    void counts();
    void replyTexts_data();
    void replyTexts();
    void highlightedParts_data();
    void highlightedParts();
    void composerHints_data();
    void composerHints();
    void emptyStates_data();
    void emptyStates();
    void statusLine_data();
    void statusLine();
    void fixedLists();
};

void TstChatTexts::filters_data() {
    QTest::addColumn<ChatView>("view");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("bottom");
    QTest::newRow("recent") << ChatView::recent << QStringLiteral("Más recientes") << true;
    QTest::newRow("oldest") << ChatView::oldest << QStringLiteral("Más antiguos") << false;
    QTest::newRow("questions") << ChatView::questions << QStringLiteral("Solo preguntas") << true;
    QTest::newRow("buyers") << ChatView::buyers << QStringLiteral("Solo compradores") << true;
    QTest::newRow("members") << ChatView::members << QStringLiteral("Solo miembros") << true;
}

void TstChatTexts::filters() {
    QFETCH(ChatView, view);
    QFETCH(QString, label);
    QFETCH(bool, bottom);
    QCOMPARE(viewLabel(view), label);
    QCOMPARE(anchoredAtBottom(view), bottom);
    // A round trip through the key: a key that viewOfKey does not recognise gives an empty
    // optional and fails the row.
    QCOMPARE(viewOfKey(viewKey(view)), std::optional<ChatView>(view));
    // Ties the position in views() to the enumerator's number, so reordering one without the other
    // fails. A view left out of the list gives -1, which fails too.
    QCOMPARE(views().indexOf(view), int(view));
}

void TstChatTexts::counts_data() {
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("text");
    // Zero takes the plural; the singular is for exactly 1.
    QTest::newRow("zero") << qint64(0) << QStringLiteral("0 palabras");
    QTest::newRow("one") << qint64(1) << QStringLiteral("1 palabra");
    QTest::newRow("two") << qint64(2) << QStringLiteral("2 palabras");
}

void TstChatTexts::counts() {
    QFETCH(qint64, n);
    QFETCH(QString, text);
    QCOMPARE(count(n, QStringLiteral("palabra"), QStringLiteral("palabras")), text);
}

void TstChatTexts::replyTexts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::optional<QString>>("username");
    QTest::addColumn<QString>("text");
    QTest::newRow("user name") << QStringLiteral("Ana Pérez")
                               << std::optional<QString>(QStringLiteral("anap"))
                               << QStringLiteral("@anap ");
    // Whitespace inside the name is dropped, not just trimmed: the double space and the tab both
    // go, which leaves one word after the "@".
    QTest::newRow("no user name") << QStringLiteral("Ana  María\tPérez") << std::optional<QString>()
                                  << QStringLiteral("@AnaMaríaPérez ");
    // The optional holds a value here, but an empty one. It has to fall back to the name just like
    // a missing user name, or the reply would start with a bare "@ ".
    QTest::newRow("empty user name")
        << QStringLiteral("Luz Mar") << std::optional<QString>(QString())
        << QStringLiteral("@LuzMar ");
}

void TstChatTexts::replyTexts() {
    QFETCH(QString, name);
    QFETCH(std::optional<QString>, username);
    QFETCH(QString, text);
    ChatLine line;
    line.author.name = name;
    line.author.username = username;
    QCOMPARE(replyText(line), text);
}

void TstChatTexts::highlightedParts_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("parts"); // "@" before mentions
    // The first "@" in the expected part is the marker this test adds, the second is in the body
    // itself. The mention runs through the dot and stops at the comma.
    QTest::newRow("mention") << QStringLiteral("Hola @ana.p, ya va")
                             << QStringList{QStringLiteral("@@ana.p")};
    // The highlight covers the text as written, so the three spaces in "Talla   M" stay. The comma
    // in "120,50" belongs to the amount and does not end it.
    QTest::newRow("size and price")
        << QStringLiteral("Talla   M a Bs. 120,50 y $ 99")
        << QStringList{QStringLiteral("Talla   M"), QStringLiteral("Bs. 120,50"),
                       QStringLiteral("$ 99")};
    // Accented letters count as letters both in the keyword ("número") and in the value ("Ámbar"),
    // while the comma after the value stays outside the part.
    QTest::newRow("accented words")
        << QStringLiteral("número 38, color Ámbar, modelo X1")
        << QStringList{QStringLiteral("número 38"), QStringLiteral("color Ámbar"),
                       QStringLiteral("modelo X1")};
    QTest::newRow("nothing") << QStringLiteral("Gracias por estar") << QStringList{};
    QTest::newRow("Bs without amount") << QStringLiteral("Bs mucho") << QStringList{};
}

void TstChatTexts::highlightedParts() {
    QFETCH(QString, body);
    QFETCH(QStringList, parts);
    QStringList found;
    // Cutting the body by start and length checks the offsets as well as the words, and comparing
    // lists also fixes the order: parts come from left to right.
    for (const Highlight& h : highlights(body))
        found << (h.mention ? QStringLiteral("@") : QString()) + body.mid(h.start, h.length);
    QCOMPARE(found, parts);
}

void TstChatTexts::composerHints_data() {
    QTest::addColumn<bool>("onAir");
    QTest::addColumn<bool>("canSend");
    QTest::addColumn<QString>("hint");
    QTest::newRow("off air") << false << false
                             << QStringLiteral("Salí en vivo para escribir en el chat");
    // On air but not yet able to send is a state of its own, with a loading hint instead of the
    // request to go live.
    QTest::newRow("on air, feed on an older live")
        << true << false << QStringLiteral("Cargando el chat del vivo…");
    QTest::newRow("ready") << true << true << QStringLiteral("Escribe un mensaje...");
}

void TstChatTexts::composerHints() {
    QFETCH(bool, onAir);
    QFETCH(bool, canSend);
    QFETCH(QString, hint);
    QCOMPARE(composerHint(composerState(onAir, canSend)), hint);
}

void TstChatTexts::emptyStates_data() {
    QTest::addColumn<ChatView>("view");
    QTest::addColumn<bool>("canSend");
    QTest::addColumn<bool>("tab");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("hint");
    QTest::newRow("on air") << ChatView::recent << true << false
                            << QStringLiteral("Todavía no hay mensajes")
                            << QStringLiteral("Saludá a quienes van entrando: un mensaje fijado "
                                              "con envíos y formas de pago ayuda a arrancar.");
    QTest::newRow("on air, tab")
        << ChatView::recent << true << true << QStringLiteral("Todavía no hay mensajes")
        << QStringLiteral("Saludá a quienes van entrando: los mensajes aparecen acá al instante.");
    QTest::newRow("past live") << ChatView::oldest << false << false
                               << QStringLiteral("Este vivo no tuvo mensajes") << QString();
    // The hint quotes the label of the chosen filter, so it changes together with
    // viewLabel(buyers).
    QTest::newRow("filtered") << ChatView::buyers << true << false
                              << QStringLiteral("Nada con este filtro")
                              << QStringLiteral("Cuando lleguen mensajes que coincidan con «Solo "
                                                "compradores» aparecen acá.");
}

void TstChatTexts::emptyStates() {
    QFETCH(ChatView, view);
    QFETCH(bool, canSend);
    QFETCH(bool, tab);
    QFETCH(QString, title);
    QFETCH(QString, hint);
    const EmptyText text = emptyText(view, canSend, tab);
    QCOMPARE(text.title, title);
    QCOMPARE(text.hint, hint);
    // Computed from the view instead of a column: recent and oldest show the whole chat in one
    // order or the other, and the remaining views count as filters.
    QCOMPARE(text.filtered, view != ChatView::recent && view != ChatView::oldest);
}

void TstChatTexts::statusLine_data() {
    QTest::addColumn<bool>("canSend");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("line");
    QTest::newRow("on air") << true << QStringLiteral("Ofertas") << QStringLiteral("(12 en línea)");
    QTest::newRow("past with title")
        << false << QStringLiteral("Ofertas") << QStringLiteral("· «Ofertas» · vivo terminado");
    QTest::newRow("past without title") << false << QString() << QStringLiteral("· vivo terminado");
}

void TstChatTexts::statusLine() {
    QFETCH(bool, canSend);
    QFETCH(QString, title);
    QFETCH(QString, line);
    // The count of 12 is passed in all the rows but appears just in the on-air one; that row in
    // turn leaves the title out.
    QCOMPARE(chatStatusLine(canSend, 12, title), line);
}

void TstChatTexts::fixedLists() {
    // Pins the length and the ends of the lists, so an entry dropped or added by accident shows
    // up; the entries in between are not compared.
    QCOMPARE(emojis().size(), 36);
    QCOMPARE(emojis().first(), QStringLiteral("😀"));
    QCOMPARE(emojis().last(), QStringLiteral("📍"));
    QCOMPARE(quickReactions().size(), 12);
    QCOMPARE(quickReactions().last(), QStringLiteral("¡Envíos a todo el país! 🚚"));
}

QTEST_GUILESS_MAIN(TstChatTexts)
#include "tst_chat_texts.moc"
