/*
 * Drives a locally started server through its chat calls and checks sending, pinning, hiding,
 * muting, blocking, word and pattern filters, quick replies and the separation between two
 * sellers. The whole run shares one server and one live session, opened in initTestCase(). init()
 * then puts the clock, token, restrictions and moderation mode back to a known state before each
 * test or data row. The seller's calls go through call() with the current token, while buyers'
 * messages and the clock are driven from the server's admin side. Qt Test runs the slots in the
 * order they are declared, and some tests leave blocked words or quick replies behind, so moving a
 * slot can break tests that compare whole lists.
 */
#include "live_helpers.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace livehelpers;
using zolvo::testing::HttpReply;

// The live chat and its moderation, over HTTP against a real server.
class TestDevserverChat : public QObject {
    Q_OBJECT
private:
    DevServer m_server;
    // Replaced after each jump of the server's clock, because call() sends whatever is stored
    // here. A test that advances the clock and then calls as the seller has to fetch it again
    // first.
    QString m_token;
    // Id of the one session that stays on air for the whole run. Messages from earlier tests
    // remain in it, so tests look for their own ids or at the end of the list and don't expect an
    // empty chat.
    QString m_live;
    // Grows over the whole run and is never reset, not even by init(), so consecutive calls to
    // freshBuyer() give different names across tests and data rows too.
    int m_nextBuyer = 0;

    HttpReply call(const QString& name, const QJsonObject& params = {}) {
        return m_server.rpc(m_token, name, params);
    }
    // The server keeps the newest messages within the limit. With the default of 80, an older
    // message can be missing because it was pushed out, so tests that create many messages ask for
    // 200.
    QJsonObject chat(int limit = 80) {
        return call(u"studio_live_chat"_s, {{u"p_session_id"_s, m_live}, {u"p_limit"_s, limit}})
            .object();
    }
    // Ids in the order of the chat, oldest first, limited to the 80 messages that chat() asks for
    // by default. A check that an id is absent means most when the message was sent only just
    // before.
    QStringList messageIds() {
        QStringList ids;
        for (const QJsonValue& m : chat().value("messages"_L1).toArray())
            ids.append(m.toObject().value("id"_L1).toString());
        return ids;
    }
    // Sends as the seller with a null product. Gives the new message's id, or an empty string when
    // the status isn't 200 or the reply isn't a JSON string, so callers test for failure with
    // isEmpty().
    QString send(const QString& body) {
        const HttpReply r =
            call(u"studio_send_message"_s,
                 {{u"p_session_id"_s, m_live}, {u"p_body"_s, body}, {u"p_listing_id"_s, {}}});
        return r.status == 200 && r.json.isString() ? r.json.toString() : QString();
    }
    // A buyer's message through the filters: {id, stopped, buyer_id}.
    QJsonObject inject(const QString& buyer, const QString& body) {
        return m_server
            .admin("POST", u"/admin/chat/messages"_s,
                   {{u"session_id"_s, m_live}, {u"buyer_name"_s, buyer}, {u"body"_s, body}})
            .object();
    }
    // Another simulated buyer each time, so that one test's messages never count in another's.
    QString freshBuyer() {
        static const QStringList names = {
            u"Camila Rojas"_s,    u"Mateo Quispe"_s,   u"Valentina Mamani"_s,
            u"Santiago Flores"_s, u"Lucía Vargas"_s,   u"Diego Choque"_s,
            u"Sofía Gutiérrez"_s, u"Joaquín Pérez"_s,  u"Isabella Condori"_s,
            u"Nicolás Torrez"_s,  u"Martina Villca"_s, u"Benjamín Rocha"_s,
            u"Emilia Salazar"_s,  u"Tomás Aguilar"_s,  u"Renata Limachi"_s,
            u"Gabriel Soliz"_s,   u"Antonella Cruz"_s, u"Sebastián Ortiz"_s,
            u"Julieta Paredes"_s, u"Lucas Mendoza"_s,  u"Paula Cáceres"_s,
            u"Daniel Ticona"_s,   u"Mariana Ríos"_s,   u"Alejandro Huanca"_s};
        // The list has 24 names and starts over after the last: calls 0 and 24 both give the first
        // one. filters() alone uses 38 buyers, two for each of its 19 rows, so names do come back,
        // and it is the clock jump in init() that keeps their old messages from counting.
        return names[m_nextBuyer++ % names.size()];
    }
    void setModeration(bool on) {
        // On failure QCOMPARE returns from this helper only. The test is marked as failed, but the
        // calling code carries on with its next line.
        QCOMPARE(call(u"studio_set_moderation_mode"_s, {{u"p_on"_s, on}}).status, 200);
    }
    QJsonObject summary() { return call(u"studio_moderation_summary"_s).object(); }
    // The server lists mutes and blocks together, so the kind is picked out here. The entries are
    // kept whole because tests also read their user id, name and end time.
    QJsonArray restrictions(const QString& kind) {
        QJsonArray out;
        for (const QJsonValue& r : call(u"studio_chat_restrictions"_s).array())
            if (r.toObject().value("kind"_L1).toString() == kind)
                out.append(r);
        return out;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_token = m_server.demoDataToken();
        // goLive() needs the token from the line above. If it gives no session id, the check below
        // fails and Qt Test runs none of the tests.
        m_live = goLive(m_server, m_token);
        QVERIFY(!m_live.isEmpty());
    }

    // Every test starts with the repeat and rate windows of earlier ones run out, nobody
    // restricted, the mode on and a token that the moved clock has not made stale.
    void init() {
        // The clock moves before the token is fetched, and the token is fetched before the first
        // call(). In another order the calls below could go out with a token from before the jump.
        QVERIFY(m_server.advanceClock(121));
        m_token = m_server.demoDataToken();
        QVERIFY(!m_token.isEmpty());
        // Lifts both kinds, since a block doesn't run out with the clock. Tests that expect
        // exactly one muted or blocked buyer depend on this.
        for (const QJsonValue& r : call(u"studio_chat_restrictions"_s).array())
            call(u"studio_lift_restriction"_s,
                 {{u"p_user"_s, r.toObject().value("global_user_id"_L1)}});
        setModeration(true);
    }

    void sendOnAirAppearsWithItsId() {
        const QString id = send(u"¡Bienvenidos! Envíos a todo el país"_s);
        QVERIFY(!id.isEmpty());
        const QJsonArray messages = chat().value("messages"_L1).toArray();
        QVERIFY(!messages.isEmpty());
        // The list runs oldest first, so the message just sent has to be the last one.
        const QJsonObject last = messages.last().toObject();
        QCOMPARE(last.value("id"_L1).toString(), id);
        QCOMPARE(last.value("is_host"_L1).toBool(), true);
        QCOMPARE(last.value("body"_L1).toString(), u"¡Bienvenidos! Envíos a todo el país"_s);
        // The Z marks UTC in ISO 8601. Times written in one such form can be compared as plain
        // strings, which messagesOldestFirstWithinTheLimit() does.
        QVERIFY(last.value("at"_L1).toString().endsWith(u'Z'));
    }

    void sendWithProductCarriesIt() {
        const QString listing = call(u"live_session_products"_s, session(m_live))
                                    .array()
                                    .first()
                                    .toObject()
                                    .value("listing_id"_L1)
                                    .toString();
        const HttpReply r = call(u"studio_send_message"_s, {{u"p_session_id"_s, m_live},
                                                            {u"p_body"_s, u"Miren este"_s},
                                                            {u"p_listing_id"_s, listing}});
        QCOMPARE(r.status, 200);
        const QJsonObject last = chat().value("messages"_L1).toArray().last().toObject();
        QCOMPARE(last.value("id"_L1).toString(), r.json.toString());
        const QJsonObject product = last.value("product"_L1).toObject();
        QCOMPARE(product.value("id"_L1).toString(), listing);
        QVERIFY(!product.value("title"_L1).toString().isEmpty());
        // QJsonValue has a single number type, so isDouble() holds for whole numbers too. It fails
        // if the price comes as a string or is missing.
        QVERIFY(product.value("price_minor"_L1).isDouble());
    }

    void sendOffAirIsRefused() {
        // Takes the last entry of the session list as one that is no longer on air. The 409 below
        // depends on that order and on the list holding more than the running session.
        const QString ended = m_server.rpc(m_token, u"studio_live_sessions"_s)
                                  .array()
                                  .last()
                                  .toObject()
                                  .value("id"_L1)
                                  .toString();
        const HttpReply r =
            call(u"studio_send_message"_s, {{u"p_session_id"_s, ended}, {u"p_body"_s, u"Hola"_s}});
        QCOMPARE(r.status, 409);
    }

    void pinUnpinAndReplace() {
        const QString first = send(u"Primer aviso"_s);
        const QString second = send(u"Segundo aviso"_s);
        QCOMPARE(
            call(u"studio_pin_message"_s, {{u"p_message_id"_s, first}, {u"p_pin"_s, true}}).status,
            200);
        QCOMPARE(chat().value("pinned"_L1).toObject().value("id"_L1).toString(), first);
        // The first message is still pinned here. Pinning the second must replace it without an
        // unpin call, both in the "pinned" object and in the flag on each line.
        call(u"studio_pin_message"_s, {{u"p_message_id"_s, second}, {u"p_pin"_s, true}});
        const QJsonObject c = chat();
        QCOMPARE(c.value("pinned"_L1).toObject().value("id"_L1).toString(), second);
        // Counts the flagged lines, because a flag left on the first message would not show in the
        // "pinned" object, which holds a single message.
        int pinnedLines = 0;
        for (const QJsonValue& m : c.value("messages"_L1).toArray())
            pinnedLines += m.toObject().value("pinned"_L1).toBool() ? 1 : 0;
        QCOMPARE(pinnedLines, 1);
        call(u"studio_pin_message"_s, {{u"p_message_id"_s, second}, {u"p_pin"_s, false}});
        // Wants the key present and null. A reply without "pinned" would give an undefined value
        // and fail.
        QVERIFY(chat().value("pinned"_L1).isNull());
    }

    void hideRemovesForEveryone() {
        const QString id =
            inject(freshBuyer(), u"Un mensaje que se va a ocultar"_s).value("id"_L1).toString();
        QVERIFY(!id.isEmpty());
        QVERIFY(messageIds().contains(id));
        QCOMPARE(call(u"hide_live_message"_s, {{u"p_message_id"_s, id}}).status, 200);
        QVERIFY(!messageIds().contains(id));
        // The same messages can also be read through live_messages, so hiding has to work there as
        // well. Its ids are read as integers and turned into text to compare them with the string
        // id from inject().
        const QJsonArray legacy =
            call(u"live_messages"_s, {{u"p_session_id"_s, m_live}, {u"p_limit"_s, 200}}).array();
        for (const QJsonValue& m : legacy)
            QVERIFY(QString::number(m.toObject().value("id"_L1).toInteger()) != id);
    }

    void muteStopsUntilItsMinutesPass() {
        const QString buyer = freshBuyer();
        const QJsonObject first = inject(buyer, u"Hola, ¿hay talle M?"_s);
        const QString id = first.value("id"_L1).toString();
        QVERIFY(!id.isEmpty());
        QCOMPARE(call(u"studio_restrict_author"_s,
                      {{u"p_message_id"_s, id}, {u"p_kind"_s, u"muted"_s}, {u"p_minutes"_s, 10}})
                     .status,
                 200);
        // A restriction names a message but acts on its author, so the buyer's next message is
        // stopped although its text would pass the filters.
        QCOMPARE(inject(buyer, u"¿Me contestan?"_s).value("stopped"_L1).toString(), u"muted"_s);
        const QJsonArray muted = restrictions(u"muted"_s);
        // Exactly one, because init() lifted whatever earlier tests had left.
        QCOMPARE(muted.size(), 1);
        QCOMPARE(muted.first().toObject().value("global_user_id"_L1), first.value("buyer_id"_L1));
        QCOMPARE(muted.first().toObject().value("name"_L1).toString(), buyer);
        QVERIFY(muted.first().toObject().value("until"_L1).isString());

        // The mute lasts 10 minutes, or 600 seconds. After 540 seconds it must still hold, and 61
        // more make 601, just past its end. Both sides of the limit are checked, so a mute that
        // ends early fails as well as one that lasts too long.
        QVERIFY(m_server.advanceClock(9 * 60));
        m_token = m_server.demoDataToken();
        QCOMPARE(inject(buyer, u"¿Ahora sí?"_s).value("stopped"_L1).toString(), u"muted"_s);
        QVERIFY(m_server.advanceClock(61));
        m_token = m_server.demoDataToken();
        const QJsonObject after = inject(buyer, u"Ya puedo escribir"_s);
        QVERIFY(after.value("stopped"_L1).isNull());
        QVERIFY(messageIds().contains(after.value("id"_L1).toString()));
        QVERIFY(restrictions(u"muted"_s).isEmpty());
    }

    void blockHidesStopsAndNeverExpires() {
        const QString buyer = freshBuyer();
        const QJsonObject first = inject(buyer, u"Primer mensaje"_s);
        // A second message that the block call never names. It has to disappear too, which shows
        // that blocking hides the author's earlier messages and not only the one given.
        const QString earlier = inject(buyer, u"Otro mensaje"_s).value("id"_L1).toString();
        const QString buyerId = first.value("buyer_id"_L1).toString();
        // Sends 10 minutes with a block on purpose. The server has to ignore them: after three
        // hours the buyer is still stopped and "until" is null.
        QCOMPARE(call(u"studio_restrict_author"_s, {{u"p_message_id"_s, first.value("id"_L1)},
                                                    {u"p_kind"_s, u"blocked"_s},
                                                    {u"p_minutes"_s, 10}})
                     .status,
                 200);
        const QStringList ids = messageIds();
        QVERIFY(!ids.contains(first.value("id"_L1).toString()));
        QVERIFY(!ids.contains(earlier));
        QCOMPARE(inject(buyer, u"¿Por qué?"_s).value("stopped"_L1).toString(), u"blocked"_s);

        QVERIFY(m_server.advanceClock(3 * 3600));
        m_token = m_server.demoDataToken();
        QCOMPARE(inject(buyer, u"¿Y ahora?"_s).value("stopped"_L1).toString(), u"blocked"_s);
        const QJsonArray blocked = restrictions(u"blocked"_s);
        QCOMPARE(blocked.size(), 1);
        QVERIFY(blocked.first().toObject().value("until"_L1).isNull());

        // Lifting takes the user's id, while restricting takes a message id. That is why buyer_id
        // was kept from the first inject().
        QCOMPARE(call(u"studio_lift_restriction"_s, {{u"p_user"_s, buyerId}}).status, 200);
        QVERIFY(inject(buyer, u"Gracias por desbloquearme"_s).value("stopped"_L1).isNull());
        QVERIFY(restrictions(u"blocked"_s).isEmpty());
    }

    void blockedWordStops() {
        QCOMPARE(
            call(u"studio_set_blocked_word"_s, {{u"p_word"_s, u"trucho"_s}, {u"p_blocked"_s, true}})
                .status,
            200);
        // Compares the whole list, so this test needs the seller to have no other blocked words.
        // It has to run before summaryCountsMatchTheData(), which leaves one behind.
        QCOMPARE(call(u"studio_blocked_words"_s).array(),
                 (QJsonArray{QJsonObject{{u"word"_s, u"trucho"_s}}}));
        // With the mode off the word must still stop a message, so the seller's own list works
        // independently of the automatic filters.
        setModeration(false);
        // The word was saved in small letters and is found in capitals, so case doesn't matter.
        // The next check shows that only whole words count: "Truchos" contains "trucho" and still
        // passes.
        QCOMPARE(inject(freshBuyer(), u"Esto es TRUCHO seguro"_s).value("stopped"_L1).toString(),
                 u"blocked_word"_s);
        QVERIFY(inject(freshBuyer(), u"Truchos no hay acá"_s).value("stopped"_L1).isNull());
        call(u"studio_set_blocked_word"_s, {{u"p_word"_s, u"trucho"_s}, {u"p_blocked"_s, false}});
        QVERIFY(call(u"studio_blocked_words"_s).array().isEmpty());
        QVERIFY(inject(freshBuyer(), u"Esto es trucho"_s).value("stopped"_L1).isNull());
    }

    void blockedWordLength_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("status");
        // Three characters with the spaces but one without them. The 400 shows that the length is
        // taken after trimming; counted untrimmed, the word would be long enough.
        QTest::newRow("one letter") << u" a "_s << 400;
        QTest::newRow("two letters") << u"no"_s << 200;
        // Forty is the longest word accepted and forty-one the first refused, so the two rows fix
        // the upper limit exactly.
        QTest::newRow("forty") << QString(40, u'x') << 200;
        QTest::newRow("forty-one") << QString(41, u'x') << 400;
    }
    void blockedWordLength() {
        QFETCH(QString, word);
        QFETCH(int, status);
        QCOMPARE(call(u"studio_set_blocked_word"_s, {{u"p_word"_s, word}, {u"p_blocked"_s, true}})
                     .status,
                 status);
        // Takes an accepted word off again so that the list is empty for later tests. The reply
        // isn't checked, since for a refused word there is nothing to remove.
        call(u"studio_set_blocked_word"_s, {{u"p_word"_s, word}, {u"p_blocked"_s, false}});
    }

    // What stops a buyer's message, with the moderation mode on and off ("" = it passes).
    void filters_data() {
        QTest::addColumn<QString>("body");
        // How many times the body is sent by the same buyer. Only the last send is judged, so the
        // repeat rows use 2: the first goes through and the second is the repeat.
        QTest::addColumn<int>("sends");
        QTest::addColumn<QString>("withMode");
        QTest::addColumn<QString>("withoutMode");
        QTest::newRow("plain") << u"¿Tienen en color azul?"_s << 1 << QString() << QString();
        QTest::newRow("repeated") << u"¿Precio?"_s << 2 << u"repeated"_s << QString();
        QTest::newRow("repeated other case") << u"quiero uno"_s << 2 << u"repeated"_s << QString();
        QTest::newRow("capitals") << u"QUIERO ESE YA MISMO"_s << 1 << u"shouting"_s << QString();
        QTest::newRow("short capitals") << u"HOLA A TODOS"_s << 1 << QString() << QString();
        QTest::newRow("capitals with one small")
            << u"QUIERO ESE YA MISMo"_s << 1 << QString() << QString();
        QTest::newRow("http") << u"miren http://ejemplo.org"_s << 1 << u"link"_s << QString();
        QTest::newRow("www") << u"entren a www.ejemplo"_s << 1 << u"link"_s << QString();
        QTest::newRow(".com") << u"ejemplo.com tiene más barato"_s << 1 << u"link"_s << QString();
        QTest::newRow(".net") << u"vendo en ofertas.net"_s << 1 << u"link"_s << QString();
        QTest::newRow(".bo") << u"tienda.bo"_s << 1 << u"link"_s << QString();
        // Contact details are stopped in both modes, unlike repeats, capitals and links, which
        // pass once the mode is off. This number has 8 digits and the next row has 11 spread over
        // signs and brackets, while the 4 digits of "1.250" below must pass as a price.
        QTest::newRow("phone") << u"llamame al 7012 3456"_s << 1 << u"contact"_s << u"contact"_s;
        QTest::newRow("phone with prefix")
            << u"+591 (2) 234-5678"_s << 1 << u"contact"_s << u"contact"_s;
        QTest::newRow("price is no phone") << u"¿Sale Bs 1.250?"_s << 1 << QString() << QString();
        // An address also contains a dot and a domain, but the expected reason is "contact". With
        // the mode off that matters, because a link would pass.
        QTest::newRow("e-mail") << u"escribime a ana.p@correo.org"_s << 1 << u"contact"_s
                                << u"contact"_s;
        QTest::newRow("handle") << u"seguime @ana_ventas"_s << 1 << u"contact"_s << u"contact"_s;
        QTest::newRow("whatsapp") << u"pasame tu WhatsApp"_s << 1 << u"contact"_s << u"contact"_s;
        QTest::newRow("telegram") << u"tengo telegram"_s << 1 << u"contact"_s << u"contact"_s;
        QTest::newRow("instagram") << u"buscame en insta"_s << 1 << u"contact"_s << u"contact"_s;
    }
    void filters() {
        QFETCH(QString, body);
        QFETCH(int, sends);
        QFETCH(QString, withMode);
        QFETCH(QString, withoutMode);
        // Each mode gets its own buyer. With a shared one, the messages of the first round could
        // count as repeats or towards the rate in the second.
        for (const bool on : {true, false}) {
            setModeration(on);
            const QString buyer = freshBuyer();
            QJsonObject last;
            // The second send is in capitals, so the repeat rows also show that case is ignored.
            // Their texts are short, "¿PRECIO?" having six letters, so the capitals rule doesn't
            // give its own reason first.
            for (int i = 0; i < sends; ++i)
                last = inject(buyer, i == 0 ? body : body.toUpper());
            const QString expected = on ? withMode : withoutMode;
            // A null "stopped" reads as an empty string, the same as the empty expected value. A
            // failed reply would read that way too, but the check below catches it, since its id
            // wouldn't be in the chat.
            QCOMPARE(last.value("stopped"_L1).toString(), expected);
            QCOMPARE(messageIds().contains(last.value("id"_L1).toString()), expected.isEmpty());
        }
    }

    void moreThanFiveInTenSecondsStops_data() {
        QTest::addColumn<bool>("moderation");
        QTest::newRow("mode on") << true;
        QTest::newRow("mode off") << false;
    }
    void moreThanFiveInTenSecondsStops() {
        QFETCH(bool, moderation);
        setModeration(moderation);
        const QString buyer = freshBuyer();
        // Five different texts, so the repeat filter stays out of it and only the rate can stop
        // the sixth. Both data rows expect the same, which makes the rate limit independent of the
        // mode.
        for (int i = 1; i <= 5; ++i)
            QVERIFY(inject(buyer, u"Mensaje "_s + QString::number(i)).value("stopped"_L1).isNull());
        QCOMPARE(inject(buyer, u"Mensaje 6"_s).value("stopped"_L1).toString(), u"rate"_s);
        // Eleven seconds put the earlier messages outside the ten-second window, so the seventh
        // passes. The limit is a moving window and not a lasting restriction.
        QVERIFY(m_server.advanceClock(11));
        QVERIFY(inject(buyer, u"Mensaje 7"_s).value("stopped"_L1).isNull());
    }

    void sellerIsNeverFiltered() {
        call(u"studio_set_blocked_word"_s, {{u"p_word"_s, u"gratis"_s}, {u"p_blocked"_s, true}});
        // One text that would trip several filters for a buyer: a blocked word, all capitals, a
        // web address and an eight-digit number. Sending it twice adds the repeat.
        const QString body = u"ENVÍO GRATIS HOY: WWW.TIENDA.COM O AL 70012345"_s;
        const QString first = send(body);
        const QString again = send(body);
        QVERIFY(!first.isEmpty());
        QVERIFY(!again.isEmpty());
        const QStringList ids = messageIds();
        QVERIFY(ids.contains(first));
        QVERIFY(ids.contains(again));
        call(u"studio_set_blocked_word"_s, {{u"p_word"_s, u"gratis"_s}, {u"p_blocked"_s, false}});
    }

    void quickRepliesCrud() {
        // A null id creates a reply and an existing id changes it. The body is stored without the
        // spaces around it, as the comparison further down shows.
        QCOMPARE(call(u"studio_save_quick_reply"_s,
                      {{u"p_id"_s, QJsonValue()}, {u"p_body"_s, u"  Envíos a todo el país  "_s}})
                     .status,
                 200);
        QJsonArray replies = call(u"studio_quick_replies"_s).array();
        // Expects no replies from before, so this test has to run ahead of those that save replies
        // and leave them, such as summaryCountsMatchTheData().
        QCOMPARE(replies.size(), 1);
        const QString id = replies.first().toObject().value("id"_L1).toString();
        QCOMPARE(replies.first().toObject().value("body"_L1).toString(),
                 u"Envíos a todo el país"_s);
        call(u"studio_save_quick_reply"_s, {{u"p_id"_s, id}, {u"p_body"_s, u"Pagos con QR"_s}});
        replies = call(u"studio_quick_replies"_s).array();
        QCOMPARE(replies.size(), 1);
        QCOMPARE(replies.first().toObject().value("body"_L1).toString(), u"Pagos con QR"_s);
        // A single space is empty after trimming and is refused with 400, so nothing is stored and
        // the list is empty after the one delete below.
        QCOMPARE(
            call(u"studio_save_quick_reply"_s, {{u"p_id"_s, QJsonValue()}, {u"p_body"_s, u" "_s}})
                .status,
            400);
        QCOMPARE(call(u"studio_delete_quick_reply"_s, {{u"p_id"_s, id}}).status, 200);
        QVERIFY(call(u"studio_quick_replies"_s).array().isEmpty());
        // Deleting the same id a second time gives 404, so a repeated delete is reported and not
        // quietly accepted.
        QCOMPARE(call(u"studio_delete_quick_reply"_s, {{u"p_id"_s, id}}).status, 404);
    }

    void summaryCountsMatchTheData() {
        call(u"studio_save_quick_reply"_s, {{u"p_id"_s, QJsonValue()}, {u"p_body"_s, u"Uno"_s}});
        call(u"studio_save_quick_reply"_s, {{u"p_id"_s, QJsonValue()}, {u"p_body"_s, u"Dos"_s}});
        call(u"studio_set_blocked_word"_s, {{u"p_word"_s, u"feo"_s}, {u"p_blocked"_s, true}});
        const QString muted = inject(freshBuyer(), u"Hola"_s).value("id"_L1).toString();
        const QString blocked = inject(freshBuyer(), u"Hola"_s).value("id"_L1).toString();
        call(u"studio_restrict_author"_s,
             {{u"p_message_id"_s, muted}, {u"p_kind"_s, u"muted"_s}, {u"p_minutes"_s, 10}});
        call(u"studio_restrict_author"_s,
             {{u"p_message_id"_s, blocked}, {u"p_kind"_s, u"blocked"_s}, {u"p_minutes"_s, 10}});
        setModeration(false);

        const QJsonObject s = summary();
        // The default of true makes a missing key fail. With the usual default of false, an absent
        // field would look like a mode that is off.
        QCOMPARE(s.value("moderation_mode"_L1).toBool(true), false);
        QCOMPARE(s.value("auto_filters"_L1).toBool(true), false);
        // The counts are compared with the lists the server returns and not with fixed numbers, so
        // entries left by other tests do no harm. The lower bounds further down make sure the
        // comparison isn't just zero against zero.
        QCOMPARE(s.value("quick_replies"_L1).toInt(),
                 int(call(u"studio_quick_replies"_s).array().size()));
        QCOMPARE(s.value("blocked_words"_L1).toInt(),
                 int(call(u"studio_blocked_words"_s).array().size()));
        QCOMPARE(s.value("muted"_L1).toInt(), int(restrictions(u"muted"_s).size()));
        QCOMPARE(s.value("blocked"_L1).toInt(), int(restrictions(u"blocked"_s).size()));
        QVERIFY(s.value("quick_replies"_L1).toInt() >= 2);
        QVERIFY(s.value("muted"_L1).toInt() >= 1);
        QVERIFY(s.value("blocked"_L1).toInt() >= 1);

        // The mute runs out, the block does not.
        QVERIFY(m_server.advanceClock(11 * 60));
        m_token = m_server.demoDataToken();
        QCOMPARE(summary().value("muted"_L1).toInt(), 0);
        QCOMPARE(summary().value("blocked"_L1).toInt(), s.value("blocked"_L1).toInt());
        setModeration(true);
        QCOMPARE(summary().value("moderation_mode"_L1).toBool(), true);
    }

    void messagesOldestFirstWithinTheLimit() {
        QStringList sent;
        for (int i = 0; i < 5; ++i)
            sent.append(send(u"Orden "_s + QString::number(i)));
        const QJsonArray three = chat(3).value("messages"_L1).toArray();
        QCOMPARE(three.size(), 3);
        // With five sent and a limit of three, the newest three must come back in sending order:
        // index 0 is sent[2] and index 2 is sent[4]. Returning the oldest three, or the newest
        // first, would fail.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(three[i].toObject().value("id"_L1).toString(), sent[2 + i]);
        const QJsonArray all = chat(80).value("messages"_L1).toArray();
        QVERIFY(all.size() <= 80);
        // Equal times are allowed, because messages sent quickly one after another can carry the
        // same timestamp.
        for (qsizetype i = 1; i < all.size(); ++i)
            QVERIFY(all[i - 1].toObject().value("at"_L1).toString() <=
                    all[i].toObject().value("at"_L1).toString());
    }

    void activityAndPurchasesShow() {
        const QString buyer = freshBuyer();
        for (const QString& kind : {u"joined"_s, u"liked"_s})
            QCOMPARE(
                m_server
                    .admin("POST", u"/admin/chat/activity"_s,
                           {{u"session_id"_s, m_live}, {u"buyer_name"_s, buyer}, {u"kind"_s, kind}})
                    .status,
                201);
        m_server.admin("POST", u"/admin/chat/activity"_s,
                       {{u"session_id"_s, m_live},
                        {u"buyer_name"_s, buyer},
                        {u"kind"_s, u"purchased"_s},
                        {u"what"_s, u"Aguayo rojo"_s}});
        // Sent after the purchase, because the chat line has to show what its author bought. The
        // "bought" text must match the "what" given with the activity.
        const QString id = inject(buyer, u"¡Ya lo compré!"_s).value("id"_L1).toString();
        const QJsonObject c = chat();
        QCOMPARE(c.value("messages"_L1).toArray().last().toObject().value("id"_L1).toString(), id);
        QCOMPARE(c.value("messages"_L1).toArray().last().toObject().value("bought"_L1).toString(),
                 u"Aguayo rojo"_s);
        const QJsonArray activity = c.value("activity"_L1).toArray();
        QCOMPARE(activity.last().toObject().value("kind"_L1).toString(), u"purchased"_s);
        QCOMPARE(activity.last().toObject().value("who"_L1).toString(), buyer);
        // Only lower bounds, since the session's totals cover the whole run and may hold likes and
        // purchases from elsewhere.
        QVERIFY(c.value("kpis"_L1).toObject().value("likes"_L1).toInt() >= 1);
        QVERIFY(c.value("kpis"_L1).toObject().value("purchases"_L1).toInt() >= 1);
    }

    void simulatedBuyersTalkJoinLikeBuyAndAnswer() {
        QCOMPARE(m_server.admin("POST", u"/admin/simulate"_s, {{u"chat_per_minute"_s, 600}})
                     .object()
                     .value("chat_per_minute"_L1)
                     .toDouble(),
                 600.0);
        const QString blocked = freshBuyer();
        // Blocks one buyer before the simulation runs. The checks below then make sure that this
        // name turns up neither as an author in the chat nor in the offer inbox.
        call(u"studio_restrict_author"_s,
             {{u"p_message_id"_s, inject(blocked, u"Hola"_s).value("id"_L1)},
              {u"p_kind"_s, u"blocked"_s},
              {u"p_minutes"_s, 10}});
        // Gives the simulated buyers something of the seller's to react to. One of the fixed
        // reactions below has to appear after the first simulated step.
        for (int i = 0; i < 5; ++i)
            QVERIFY(!send(u"Pregunten lo que quieran, respondo todo "_s + QString::number(i))
                         .isEmpty());
        const QStringList reactions = {u"¡Gracias por responder! 🙌"_s, u"Buenísimo 👏"_s,
                                       u"¡Genial, gracias!"_s,         u"❤️❤️❤️"_s,
                                       u"Perfecto, ya entendí"_s,      u"Dale, muchas gracias"_s};
        QVERIFY(m_server.simulate(1) >= 1);
        bool answered = false;
        for (const QJsonValue& m : chat(200).value("messages"_L1).toArray())
            answered = answered || reactions.contains(m.toObject().value("body"_L1).toString());
        QVERIFY(answered);

        // A longer run, so that more than 20 buyer messages and all three kinds of activity turn
        // up. The set comparison also fails on an unknown kind.
        QVERIFY(m_server.simulate(20) >= 1);
        const QJsonObject c = chat(200);
        int fromBuyers = 0;
        for (const QJsonValue& v : c.value("messages"_L1).toArray()) {
            const QJsonObject m = v.toObject();
            fromBuyers += m.value("is_host"_L1).toBool() ? 0 : 1;
            QVERIFY(m.value("author"_L1).toString() != blocked);
        }
        QVERIFY(fromBuyers > 20);
        QSet<QString> kinds;
        for (const QJsonValue& a : c.value("activity"_L1).toArray())
            kinds.insert(a.toObject().value("kind"_L1).toString());
        QCOMPARE(kinds, (QSet<QString>{u"joined"_s, u"liked"_s, u"purchased"_s}));
        for (const QJsonValue& o : call(u"live_offer_inbox"_s, session(m_live)).array())
            QVERIFY(o.toObject().value("buyer_name"_L1).toString() != blocked);
        // Brings the pace down from 600 a minute so that the tests after this one don't share the
        // chat with a flood of simulated messages.
        m_server.admin("POST", u"/admin/simulate"_s, {{u"chat_per_minute"_s, 20}});
    }

    // Another seller holding this seller's ids gets exactly what a missing id gets.
    void otherSellerGetsWhatAMissingIdGets_data() {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("key");
        // Says what sort of id the key takes. The test uses it to choose which of the first
        // seller's ids to borrow and which missing id to compare with.
        QTest::addColumn<QString>("what");
        QTest::newRow("chat") << u"studio_live_chat"_s << u"p_session_id"_s << u"session"_s;
        QTest::newRow("send") << u"studio_send_message"_s << u"p_session_id"_s << u"session"_s;
        QTest::newRow("hide") << u"hide_live_message"_s << u"p_message_id"_s << u"message"_s;
        QTest::newRow("pin") << u"studio_pin_message"_s << u"p_message_id"_s << u"message"_s;
        QTest::newRow("restrict") << u"studio_restrict_author"_s << u"p_message_id"_s
                                  << u"message"_s;
        QTest::newRow("edit reply") << u"studio_save_quick_reply"_s << u"p_id"_s << u"reply"_s;
        QTest::newRow("delete reply") << u"studio_delete_quick_reply"_s << u"p_id"_s << u"reply"_s;
        QTest::newRow("lift") << u"studio_lift_restriction"_s << u"p_user"_s << u"user"_s;
    }
    void otherSellerGetsWhatAMissingIdGets() {
        QFETCH(QString, function);
        QFETCH(QString, key);
        QFETCH(QString, what);
        const QString message =
            inject(freshBuyer(), u"Un mensaje de A"_s).value("id"_L1).toString();
        QString own;
        if (what == "session"_L1) {
            own = m_live;
        } else if (what == "message"_L1) {
            own = message;
        } else if (what == "reply"_L1) {
            call(u"studio_save_quick_reply"_s,
                 {{u"p_id"_s, QJsonValue()}, {u"p_body"_s, u"De A"_s}});
            own =
                call(u"studio_quick_replies"_s).array().last().toObject().value("id"_L1).toString();
        } else {
            // Muting and not blocking, because a block would hide the message and break the check
            // at the end that it is still in the chat.
            call(u"studio_restrict_author"_s,
                 {{u"p_message_id"_s, message}, {u"p_kind"_s, u"muted"_s}, {u"p_minutes"_s, 10}});
            own = restrictions(u"muted"_s).first().toObject().value("global_user_id"_L1).toString();
        }
        QVERIFY(!own.isEmpty());
        // Each call gets the further parameters it needs, so that the id is the only thing wrong
        // with the request and a 404 can't be confused with a complaint about a missing field.
        QJsonObject params{{key, own}};
        if (function == "studio_send_message"_L1)
            params.insert(u"p_body"_s, u"Hola"_s);
        if (function == "studio_pin_message"_L1)
            params.insert(u"p_pin"_s, true);
        if (function == "studio_restrict_author"_L1)
            params.insert(u"p_kind"_s, u"blocked"_s);
        if (function == "studio_save_quick_reply"_L1)
            params.insert(u"p_body"_s, u"Cambiada por B"_s);

        const QString other = m_server.dataToken(DevServer::otherEmail(), m_server.demoPassword());
        const HttpReply foreign = m_server.rpc(other, function, params);
        // Overwrites the same key, so the two requests differ only in the id. Message ids are
        // numbers and the others are UUIDs, and the missing id keeps the right form so that it is
        // looked up and not refused as malformed.
        params.insert(key, what == "message"_L1 ? u"987654321"_s
                                                : u"00000000-0000-4000-8000-000000000000"_s);
        const HttpReply missing = m_server.rpc(other, function, params);
        QCOMPARE(foreign.status, 404);
        QCOMPARE(foreign.status, missing.status);
        // The bodies must match as well as the status. A different text would tell the other
        // seller that the id exists.
        QCOMPARE(foreign.body, missing.body);

        // And nothing of A's changed.
        QVERIFY(messageIds().contains(message));
        if (what == "reply"_L1)
            QCOMPARE(call(u"studio_quick_replies"_s).array().last().toObject().value("body"_L1),
                     QJsonValue(u"De A"_s));
        if (what == "user"_L1)
            QVERIFY(!restrictions(u"muted"_s).isEmpty());
    }

    void sellersKeepTheirOwnModeration() {
        const QString other = m_server.dataToken(DevServer::otherEmail(), m_server.demoPassword());
        m_server.rpc(other, u"studio_set_blocked_word"_s,
                     {{u"p_word"_s, u"solo de b"_s}, {u"p_blocked"_s, true}});
        m_server.rpc(other, u"studio_set_moderation_mode"_s, {{u"p_on"_s, false}});
        // Matching ignores case, so this text would be stopped as a blocked word if the other
        // seller's list applied here. The null shows that each seller's words stay their own.
        QVERIFY(inject(freshBuyer(), u"esto es solo de B"_s).value("stopped"_L1).isNull());
        QCOMPARE(summary().value("moderation_mode"_L1).toBool(), true);
        for (const QJsonValue& w : call(u"studio_blocked_words"_s).array())
            QVERIFY(w.toObject().value("word"_L1).toString() != u"solo de b"_s);
        // The first seller still has replies saved by earlier tests, so an empty list here shows
        // that they aren't shared.
        QVERIFY(m_server.rpc(other, u"studio_quick_replies"_s).array().isEmpty());
    }
};

// Runs the tests with a QCoreApplication and so without a display. The .moc include after it is
// needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDevserverChat)
#include "tst_devserver_chat.moc"
