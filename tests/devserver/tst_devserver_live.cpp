/*
 * Exercises the live-session functions of a DevServer over its RPC interface and checks status
 * codes, messages, hints and stored state. One server is started in initTestCase and shared by the
 * slots, so sessions, sellers and rules written by one slot are still there for those after it.
 * Most demo-store cases go through call() with the shared token, while cases that need untouched
 * rules, holds or settings create a seller of their own with freshSeller. Refusals are table
 * driven where only the parameters differ; the others walk a session through its states step by
 * step.
 */
#include "live_helpers.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace livehelpers;
using zolvo::testing::HttpReply;

class TestDevserverLive : public QObject {
    Q_OBJECT
private:
    // Qt Test runs the slots in declaration order against this one instance, so moving or adding a
    // slot changes the data that the following ones find.
    DevServer m_server;
    QString m_token;
    // Four showable listings of the demo seller. The last one serves in atMostOneProductPinned as
    // a product outside the three that goLive puts in a session.
    QStringList m_ids;

    // Runs a function as the demo seller. Slots with a seller of their own call m_server.rpc
    // directly with that seller's token.
    HttpReply call(const QString& name, const QJsonObject& params = {}) {
        return m_server.rpc(m_token, name, params);
    }
    // The hint is a stable code such as live_rules_not_accepted, whereas the message is Spanish
    // text. A missing field gives an empty string, so a wrong reply shows up as a failed
    // comparison.
    static QString hint(const HttpReply& r) { return r.object().value("hint"_L1).toString(); }
    static QString message(const HttpReply& r) { return r.object().value("message"_L1).toString(); }

    // A fresh seller with a store and three showable products, rules not yet accepted.
    QString freshSeller(const QString& email) {
        // Each caller passes a different email, because the accounts stay on the shared server for
        // the whole run.
        m_server.createSeller(email, u"clave-123"_s);
        // The store is named after the part before the @, so an email starting with "ciclo@" gives
        // "Tienda ciclo".
        m_server.createStore(email, u"Tienda "_s + email.section(u'@', 0, 0));
        // Three is the largest number a caller asks back: lifecycleWithRulesGate requests 3
        // showable listings, the hold and rules cases 1.
        for (int i = 0; i < 3; ++i)
            m_server.createListing(email, u"Producto "_s + QString::number(i));
        return m_server.dataToken(email, u"clave-123"_s);
    }

private Q_SLOTS:
    // If a check fails here Qt Test runs none of the other slots, so they can rely on a started
    // server, a demo token and four ids.
    void initTestCase() {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_token = m_server.demoDataToken();
        QVERIFY(!m_token.isEmpty());
        m_ids = showableListings(m_server, m_token, 4);
        QCOMPARE(m_ids.size(), 4);
    }

    void scheduleRefusals_data() {
        QTest::addColumn<QJsonObject>("params");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected");
        // A fixed, valid instant, so that a row aimed at another field is not refused because of
        // its date.
        const QString now = u"2030-01-01T10:00:00.000Z"_s;
        // A marker, not an id: scheduleRefusals swaps this exact array for a real listing of the
        // demo seller.
        const QJsonArray one{u"placeholder"_s};
        // Five characters as sent, but only two without the padding.
        QTest::newRow("short title") << QJsonObject{{u"p_title"_s, u"  ab "_s},
                                                    {u"p_scheduled_for"_s, now},
                                                    {u"p_listing_ids"_s, one}}
                                     << 400 << u"Escribí el título del vivo."_s;
        QTest::newRow("no products") << QJsonObject{{u"p_title"_s, u"Mi vivo"_s},
                                                    {u"p_scheduled_for"_s, now},
                                                    {u"p_listing_ids"_s, QJsonArray()}}
                                     << 400 << u"Elegí al menos un producto para mostrar."_s;
        // The value is a string, so it has the right type and is refused for its content, unlike
        // the numeric title in the next row.
        QTest::newRow("bad date") << QJsonObject{{u"p_title"_s, u"Mi vivo"_s},
                                                 {u"p_scheduled_for"_s, u"mañana"_s},
                                                 {u"p_listing_ids"_s, one}}
                                  << 400 << u"La fecha del vivo no es válida."_s;
        QTest::newRow("title not a text")
            << QJsonObject{{u"p_title"_s, 42},
                           {u"p_scheduled_for"_s, now},
                           {u"p_listing_ids"_s, one}}
            << 400 << u"El parámetro p_title tiene que ser un texto."_s;
        // This row and the next test the parameter list itself: one name too few, then one too
        // many. Both messages must name the function and the parameter at fault.
        QTest::newRow("missing parameter")
            << QJsonObject{{u"p_title"_s, u"Mi vivo"_s}, {u"p_listing_ids"_s, one}} << 400
            << u"Falta el parámetro p_scheduled_for de schedule_live_session."_s;
        QTest::newRow("unknown parameter") << QJsonObject{{u"p_title"_s, u"Mi vivo"_s},
                                                          {u"p_scheduled_for"_s, now},
                                                          {u"p_listing_ids"_s, one},
                                                          {u"p_extra"_s, 1}}
                                           << 400
                                           << u"La función schedule_live_session no tiene el "
                                              "parámetro p_extra."_s;
        // The id has the shape of a UUID but belongs to no listing of the store, which gives 404
        // where the other rows expect 400.
        QTest::newRow("unknown product")
            << QJsonObject{{u"p_title"_s, u"Mi vivo"_s},
                           {u"p_scheduled_for"_s, now},
                           {u"p_listing_ids"_s,
                            QJsonArray{u"00000000-0000-4000-8000-000000000000"_s}}}
            << 404 << u"No encontramos ese producto en tu tienda."_s;
    }
    void scheduleRefusals() {
        QFETCH(QJsonObject, params);
        QFETCH(int, status);
        QFETCH(QString, expected);
        // Only the marker is replaced. The empty list and the made-up UUID have to reach the
        // server as written, or their rows would no longer test what they are named for.
        if (params.value("p_listing_ids"_L1).toArray() == QJsonArray{u"placeholder"_s})
            params.insert(u"p_listing_ids"_s, QJsonArray{m_ids.first()});
        const HttpReply r = call(u"schedule_live_session"_s, params);
        QCOMPARE(r.status, status);
        QCOMPARE(message(r), expected);
        // Only the presence of the two keys is required; contains() is also true when the value is
        // null.
        QVERIFY(r.object().contains("code"_L1));
        QVERIFY(r.object().contains("details"_L1));
    }

    // The draft is created under the demo seller's email, so it is the store's own product. The
    // refusal is therefore 400 with a hint, not the 404 that an unknown id gets.
    void notShowableProductIsRefused() {
        const QString draft =
            m_server.createListing(m_server.demoEmail(), u"Borrador"_s, 100, 1, u"draft"_s, false);
        const HttpReply r =
            call(u"schedule_live_session"_s, {{u"p_title"_s, u"Mi vivo"_s},
                                              {u"p_scheduled_for"_s, u"2030-01-01T10:00:00Z"_s},
                                              {u"p_listing_ids"_s, QJsonArray{draft}}});
        QCOMPARE(r.status, 400);
        QCOMPARE(hint(r), u"listing_not_showable"_s);
    }

    // Takes one session from scheduled through live to ended, and a second from scheduled to
    // cancelled. A step that does not fit the current state must give 409, while the rules gate
    // gives 403.
    void lifecycleWithRulesGate() {
        const QString token = freshSeller(u"ciclo@zolvo.localhost"_s);
        const QStringList ids = showableListings(m_server, token, 3);
        const QString id = schedule(m_server, token, ids);
        QVERIFY(!id.isEmpty());
        QCOMPARE(m_server
                     .rpc(token, u"set_live_broadcast_source"_s,
                          {{u"p_session_id"_s, id}, {u"p_source"_s, u"desktop_camera"_s}})
                     .status,
                 200);
        // The same call succeeds further down once the rules are accepted and nothing else has
        // changed, so the rules are the only obstacle here.
        const HttpReply refused = m_server.rpc(token, u"start_live_session"_s, session(id));
        QCOMPARE(refused.status, 403);
        QCOMPARE(hint(refused), u"live_rules_not_accepted"_s);

        const QJsonObject rules = m_server.rpc(token, u"live_rules"_s).array().first().toObject();
        QCOMPARE(rules.value("accepted"_L1).toBool(), false);
        // Acceptance names the version that was read rather than just saying yes, which lets the
        // server refuse an outdated one, as newRulesVersionAsksAgain checks.
        QCOMPARE(
            m_server
                .rpc(token, u"accept_live_rules"_s, {{u"p_version"_s, rules.value("version"_L1)}})
                .status,
            200);
        // Reads the rules again, because a 200 on the acceptance alone would not show that it was
        // stored for this seller.
        QCOMPARE(m_server.rpc(token, u"live_rules"_s)
                     .array()
                     .first()
                     .toObject()
                     .value("accepted"_L1)
                     .toBool(),
                 true);
        QCOMPARE(m_server.rpc(token, u"start_live_session"_s, session(id)).status, 200);
        const QJsonObject state =
            m_server.rpc(token, u"live_session"_s, session(id)).array().first().toObject();
        QCOMPARE(state.value("status"_L1).toString(), u"live"_s);
        // The trailing Z marks the timestamp as UTC in ISO 8601.
        QVERIFY(state.value("started_at"_L1).toString().endsWith(u'Z'));

        // Starting twice is a conflict, not a silent success, so a client that repeats the call
        // has to expect 409.
        const HttpReply twice = m_server.rpc(token, u"start_live_session"_s, session(id));
        QCOMPARE(twice.status, 409);
        // A live session can no longer be cancelled, only ended, and it can be ended just once:
        // the second end_live_session gives 409 as well.
        QCOMPARE(m_server.rpc(token, u"cancel_live_session"_s, session(id)).status, 409);
        QCOMPARE(m_server.rpc(token, u"end_live_session"_s, session(id)).status, 200);
        QCOMPARE(m_server.rpc(token, u"end_live_session"_s, session(id)).status, 409);
        QCOMPARE(message(m_server.rpc(token, u"start_live_session"_s, session(id))),
                 u"Este vivo ya terminó."_s);
        // Studio changes are refused too once the session has ended, although studioState shows
        // that they work before it starts.
        QCOMPARE(m_server
                     .rpc(token, u"studio_set_scene"_s,
                          {{u"p_session_id"_s, id}, {u"p_scene"_s, u"camera"_s}})
                     .status,
                 409);

        // The seller has accepted the rules by now, so the 409 on starting the cancelled session
        // comes from its state and not from the gate, which would answer 403.
        const QString other = schedule(m_server, token, ids);
        QCOMPARE(m_server.rpc(token, u"end_live_session"_s, session(other)).status, 409);
        QCOMPARE(m_server.rpc(token, u"cancel_live_session"_s, session(other)).status, 200);
        QCOMPARE(m_server.rpc(token, u"start_live_session"_s, session(other)).status, 409);
        // A cancelled session is kept and can still be read; only its status changes.
        QCOMPARE(m_server.rpc(token, u"live_session"_s, session(other))
                     .array()
                     .first()
                     .toObject()
                     .value("status"_L1)
                     .toString(),
                 u"cancelled"_s);
    }

    // No end_live_session is sent for the first session: starting the second one must end it,
    // which keeps a store to a single live at a time.
    void startingALiveEndsTheStoreOtherLive() {
        const QString first = goLive(m_server, m_token);
        QVERIFY(!first.isEmpty());
        const QString second = schedule(m_server, m_token, m_ids);
        QCOMPARE(call(u"start_live_session"_s, session(second)).status, 200);
        QCOMPARE(call(u"live_session"_s, session(first))
                     .array()
                     .first()
                     .toObject()
                     .value("status"_L1)
                     .toString(),
                 u"ended"_s);
        // Ends the second session as well, so neither of the two is still live when the next slots
        // use the demo store.
        QCOMPARE(call(u"end_live_session"_s, session(second)).status, 200);
    }

    void newRulesVersionAsksAgain() {
        const QString token = freshSeller(u"reglas@zolvo.localhost"_s);
        const QString old = m_server.rpc(token, u"live_rules"_s)
                                .array()
                                .first()
                                .toObject()
                                .value("version"_L1)
                                .toString();
        // The old version is accepted first, so the false flag below shows that publishing new
        // rules undoes an acceptance, not merely that none was given.
        QCOMPARE(m_server.rpc(token, u"accept_live_rules"_s, {{u"p_version"_s, old}}).status, 200);
        // publishRules takes no seller and the server is shared, so version 2099-01 stays in place
        // for the slots that follow.
        QVERIFY(m_server.publishRules(u"2099-01"_s, u"Reglas nuevas"_s,
                                      QJsonArray{QJsonObject{{u"title"_s, u"Nuevo"_s},
                                                             {u"tone"_s, u"info"_s},
                                                             {u"items"_s, QJsonArray{u"Uno"_s}}}}));
        const QJsonObject rules = m_server.rpc(token, u"live_rules"_s).array().first().toObject();
        QCOMPARE(rules.value("version"_L1).toString(), u"2099-01"_s);
        QCOMPARE(rules.value("accepted"_L1).toBool(), false);
        // The version accepted without trouble a moment ago now gives 409, with a hint that
        // differs from the one for rules not accepted.
        const HttpReply outdated =
            m_server.rpc(token, u"accept_live_rules"_s, {{u"p_version"_s, old}});
        QCOMPARE(outdated.status, 409);
        QCOMPARE(hint(outdated), u"live_rules_outdated"_s);
        // Scheduling works without accepted rules, as in lifecycleWithRulesGate; the gate applies
        // when the session is started.
        const QString id = schedule(m_server, token, showableListings(m_server, token, 1));
        QCOMPARE(hint(m_server.rpc(token, u"start_live_session"_s, session(id))),
                 u"live_rules_not_accepted"_s);
        QCOMPARE(
            m_server.rpc(token, u"accept_live_rules"_s, {{u"p_version"_s, u"2099-01"_s}}).status,
            200);
        QCOMPARE(m_server.rpc(token, u"start_live_session"_s, session(id)).status, 200);
    }

    void holdWithReason() {
        const QString token = freshSeller(u"pausa@zolvo.localhost"_s);
        // The session has to be scheduled before the hold is set, because scheduling is one of the
        // two actions that the hold blocks.
        const QString id = schedule(m_server, token, showableListings(m_server, token, 1));
        const QString reason = u"Revisamos tu último vivo: escribinos a soporte."_s;
        QVERIFY(m_server.setHold(u"pausa@zolvo.localhost"_s, true, reason));
        // The seller can read the hold and its reason without trying a blocked action first.
        const QJsonObject hold = m_server.rpc(token, u"my_live_hold"_s).array().first().toObject();
        QCOMPARE(hold.value("on_hold"_L1).toBool(), true);
        QCOMPARE(hold.value("reason"_L1).toString(), reason);
        const HttpReply scheduleRefused =
            m_server.rpc(token, u"schedule_live_session"_s,
                         {{u"p_title"_s, u"Otro vivo"_s},
                          {u"p_scheduled_for"_s, u"2030-01-01T10:00:00Z"_s},
                          {u"p_listing_ids"_s,
                           QJsonArray::fromStringList(showableListings(m_server, token, 1))}});
        const HttpReply startRefused = m_server.rpc(token, u"start_live_session"_s, session(id));
        // Both refusals carry the given reason word for word as their message. This seller has not
        // accepted the rules either, so seller_on_hold on the start call shows that the hold is
        // checked before the rules.
        for (const HttpReply& refused : {scheduleRefused, startRefused}) {
            QCOMPARE(refused.status, 403);
            QCOMPARE(message(refused), reason);
            QCOMPARE(hint(refused), u"seller_on_hold"_s);
        }
        QVERIFY(m_server.setHold(u"pausa@zolvo.localhost"_s, false));
        QCOMPARE(m_server.rpc(token, u"my_live_hold"_s)
                     .array()
                     .first()
                     .toObject()
                     .value("on_hold"_L1)
                     .toBool(),
                 false);
        // With the hold lifted, the same start call gets as far as the next check and stops at the
        // rules.
        QCOMPARE(hint(m_server.rpc(token, u"start_live_session"_s, session(id))),
                 u"live_rules_not_accepted"_s);
    }

    void atMostOneProductPinned() {
        const QString id = goLive(m_server, m_token);
        const QJsonArray before = call(u"live_session_products"_s, session(id)).array();
        // The positions used below depend on this order and count: a is the first product and b
        // the second.
        QCOMPARE(before.size(), 3);
        const QString a = before[0].toObject().value("listing_id"_L1).toString();
        const QString b = before[1].toObject().value("listing_id"_L1).toString();
        QCOMPARE(
            call(u"pin_live_product"_s, {{u"p_session_id"_s, id}, {u"p_listing_id"_s, a}}).status,
            200);
        QCOMPARE(
            call(u"pin_live_product"_s, {{u"p_session_id"_s, id}, {u"p_listing_id"_s, b}}).status,
            200);
        // Product a was pinned first and b after it, with no unpin in between. Exactly one pin
        // must be left and it must be b, so pinning replaces the earlier pin.
        int pinned = 0;
        for (const QJsonValue& p : call(u"live_session_products"_s, session(id)).array()) {
            if (p.toObject().value("pinned"_L1).toBool()) {
                ++pinned;
                QCOMPARE(p.toObject().value("listing_id"_L1).toString(), b);
            }
            QVERIFY(p.toObject().value("price_text"_L1).isString());
        }
        QCOMPARE(pinned, 1);
        // The product is a showable listing of the same store but not part of this session, and
        // that alone is enough for 404.
        const HttpReply notInLive = call(
            u"pin_live_product"_s, {{u"p_session_id"_s, id}, {u"p_listing_id"_s, m_ids.last()}});
        QCOMPARE(notInLive.status, 404);
        // Needs only the session id, since a session has at most one pinned product.
        QCOMPARE(call(u"unpin_live_product"_s, session(id)).status, 200);
        for (const QJsonValue& p : call(u"live_session_products"_s, session(id)).array())
            QVERIFY(!p.toObject().value("pinned"_L1).toBool());

        // Products in and out of the live, with their figures.
        QCOMPARE(
            call(u"studio_set_live_product"_s,
                 {{u"p_session_id"_s, id}, {u"p_listing_id"_s, m_ids.last()}, {u"p_in"_s, true}})
                .status,
            200);
        QCOMPARE(call(u"live_session_products"_s, session(id)).array().size(), 4);
        const QJsonArray stats = call(u"studio_live_product_stats"_s, session(id)).array();
        QCOMPARE(stats.size(), 4);
        // The second row is still b, as in the product list read at the start. Its pinned_at is
        // set although b was unpinned above, so that field records that a pin took place and not
        // that it is in force.
        QCOMPARE(stats[1].toObject().value("listing_id"_L1).toString(), b);
        QVERIFY(stats[1].toObject().value("pinned_at"_L1).isString());
        QCOMPARE(call(u"studio_set_live_product"_s,
                      {{u"p_session_id"_s, id}, {u"p_listing_id"_s, a}, {u"p_in"_s, false}})
                     .status,
                 200);
        QCOMPARE(call(u"live_session_products"_s, session(id)).array().size(), 3);
        QCOMPARE(call(u"end_live_session"_s, session(id)).status, 200);
    }

    // The last two columns matter only for rows with status 200; refused rows leave them empty.
    // The stored column is a QJsonValue so that it can hold a plain string or a whole object.
    void studioState_data() {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QJsonObject>("params");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QJsonValue>("stored");
        QTest::newRow("scene") << u"studio_set_scene"_s
                               << QJsonObject{{u"p_scene"_s, u"camera_product"_s}} << 200
                               << u"scene"_s << QJsonValue(u"camera_product"_s);
        QTest::newRow("unknown scene")
            << u"studio_set_scene"_s << QJsonObject{{u"p_scene"_s, u"stage"_s}} << 400 << QString()
            << QJsonValue();
        const QJsonObject overlays{{u"logo"_s, false},
                                   {u"offer"_s, true},
                                   {u"comments"_s, true},
                                   {u"product_card"_s, false}};
        QTest::newRow("overlays") << u"studio_set_overlays"_s
                                  << QJsonObject{{u"p_overlays"_s, overlays}} << 200
                                  << u"overlays"_s << QJsonValue(overlays);
        // The object holds nothing but a key that is not among the four overlays above, so the
        // name itself causes the refusal.
        QTest::newRow("unknown overlay")
            << u"studio_set_overlays"_s
            << QJsonObject{{u"p_overlays"_s, QJsonObject{{u"x"_s, true}}}} << 400 << QString()
            << QJsonValue();
        const QJsonObject mix{{u"mic_db"_s, -18.0},
                              {u"music_db"_s, 0.0},
                              {u"mic_muted"_s, false},
                              {u"music_muted"_s, true}};
        QTest::newRow("mix") << u"studio_set_audio_mix"_s << QJsonObject{{u"p_mix"_s, mix}} << 200
                             << u"mix"_s << QJsonValue(mix);
        // A copy of the accepted mix with one value changed, mic_db from -18 to 90, so nothing
        // else can explain the 400. The zoomed look below is built the same way, with zoom going
        // from 1.23 to 5.
        QJsonObject loud = mix;
        loud.insert(u"mic_db"_s, 90.0);
        QTest::newRow("mix out of range")
            << u"studio_set_audio_mix"_s << QJsonObject{{u"p_mix"_s, loud}} << 400 << QString()
            << QJsonValue();
        // The comparison with the stored object is exact, so fractions such as 1.23 and 0.123 must
        // come back without being rounded further.
        const QJsonObject look{{u"zoom"_s, 1.23},       {u"x"_s, 0.123},    {u"y"_s, -0.5},
                               {u"brightness"_s, 20},   {u"contrast"_s, 0}, {u"saturation"_s, -10},
                               {u"filter"_s, u"warm"_s}};
        QTest::newRow("look") << u"studio_set_video_look"_s << QJsonObject{{u"p_look"_s, look}}
                              << 200 << u"look"_s << QJsonValue(look);
        QJsonObject zoomed = look;
        zoomed.insert(u"zoom"_s, 5.0);
        QTest::newRow("look out of range")
            << u"studio_set_video_look"_s << QJsonObject{{u"p_look"_s, zoomed}} << 400 << QString()
            << QJsonValue();
        // The padding is dropped before storing: "  Vuelvo en 5  " becomes "Vuelvo en 5".
        QTest::newRow("pause message")
            << u"studio_set_pause_message"_s << QJsonObject{{u"p_message"_s, u"  Vuelvo en 5  "_s}}
            << 200 << u"pause_message"_s << QJsonValue(u"Vuelvo en 5"_s);
        // A message of spaces only is not an error; the server stores its default text in place of
        // it.
        QTest::newRow("blank pause message")
            << u"studio_set_pause_message"_s << QJsonObject{{u"p_message"_s, u"   "_s}} << 200
            << u"pause_message"_s << QJsonValue(u"Nos vemos pronto"_s);
    }
    void studioState() {
        QFETCH(QString, function);
        QFETCH(QJsonObject, params);
        QFETCH(int, status);
        QFETCH(QString, field);
        QFETCH(QJsonValue, stored);
        // Each row gets a session of its own, so no row sees state stored by another. The session
        // is only scheduled, which shows that the studio can be prepared before going live.
        const QString id = schedule(m_server, m_token, m_ids.mid(0, 1));
        // The id is added here because the session does not exist yet when the data table is
        // built.
        params.insert(u"p_session_id"_s, id);
        const HttpReply r = call(function, params);
        QCOMPARE(r.status, status);
        // A refused row has no stored value to compare, so it ends here and its session stays
        // scheduled.
        if (status != 200) {
            QVERIFY(!message(r).isEmpty());
            return;
        }
        // A default QJsonValue is null: these functions return no data on success, so the result
        // is read from the session itself.
        QCOMPARE(r.json, QJsonValue());
        const QJsonObject state = m_server.liveSession(id).value("studio_state"_L1).toObject();
        QCOMPARE(state.value(field), stored);
        QCOMPARE(call(u"cancel_live_session"_s, session(id)).status, 200);
    }

    void settingsDefaultsAndSaves() {
        const QString token = freshSeller(u"ajustes@zolvo.localhost"_s);
        // Nothing has been saved for this seller yet, so these are the values the server supplies
        // by itself.
        const QJsonObject defaults = m_server.rpc(token, u"studio_settings"_s).object();
        QCOMPARE(defaults.value("watermark_enabled"_L1).toBool(), true);
        QCOMPARE(defaults.value("watermark_position"_L1).toString(), u"bottom_right"_s);
        QCOMPARE(defaults.value("watermark_size"_L1).toString(), u"medium"_s);
        QCOMPARE(defaults.value("watermark_opacity"_L1).toInt(), 70);
        QCOMPARE(defaults.value("safe_zone"_L1).toString(), u"title_products"_s);
        QCOMPARE(defaults.value("show_guides"_L1).toBool(), true);
        // value() gives undefined for a missing key and isNull() is false for that, so the key
        // must be present and hold null.
        QVERIFY(defaults.value("brand_image_path"_L1).isNull());

        const QJsonObject p{{u"watermark_enabled"_s, false},
                            {u"watermark_position"_s, u"top_left"_s},
                            {u"watermark_size"_s, u"large"_s},
                            {u"watermark_opacity"_s, 45},
                            {u"safe_zone"_s, u"title"_s},
                            {u"show_guides"_s, false},
                            {u"brand_image_path"_s, u"someone/else.png"_s}};
        QCOMPARE(m_server.rpc(token, u"studio_save_settings"_s, {{u"p"_s, p}}).status, 200);
        QJsonObject saved = m_server.rpc(token, u"studio_settings"_s).object();
        // The image path sent in p must not be kept: the save succeeds, but the field stays null
        // while the other six take their new values. Comparing whole objects also catches an extra
        // or missing key.
        QJsonObject expected = p;
        expected.insert(u"brand_image_path"_s, QJsonValue());
        QCOMPARE(saved, expected);

        const HttpReply bad =
            m_server.rpc(token, u"studio_save_settings"_s,
                         {{u"p"_s, QJsonObject{{u"watermark_position"_s, u"middle"_s}}}});
        QCOMPARE(bad.status, 400);
        // A refused save must leave the earlier settings exactly as they were.
        QCOMPARE(m_server.rpc(token, u"studio_settings"_s).object(), expected);
    }

    void sessionsNewestFirst() {
        const QJsonArray rows = call(u"studio_live_sessions"_s, {{u"p_limit"_s, 40}}).array();
        // The ten rows of studioState have each left a session in the demo store by now, which
        // already exceeds six.
        QVERIFY(rows.size() >= 6);
        // Keys are compared as text, and "9999" sorts after an ISO timestamp of any earlier year,
        // so the first row passes.
        QString previous = u"9999"_s;
        for (const QJsonValue& row : rows) {
            const QJsonObject o = row.toObject();
            // A session that has started is placed by its start time, one that has not by its
            // planned time. Equal keys are accepted.
            const QString key = o.value("started_at"_L1).isString()
                                    ? o.value("started_at"_L1).toString()
                                    : o.value("scheduled_for"_L1).toString();
            QVERIFY2(key <= previous, qPrintable(key + u" after "_s + previous));
            previous = key;
            QVERIFY(o.contains("peak_viewers"_L1));
        }
        QCOMPARE(call(u"studio_live_sessions"_s, {{u"p_limit"_s, 2}}).array().size(), 2);
    }

    void simulatedBuyersMoveTheNumbers() {
        const QString id = goLive(m_server, m_token);
        call(u"pin_live_product"_s,
             {{u"p_session_id"_s, id},
              {u"p_listing_id"_s, call(u"live_session_products"_s, session(id))
                                      .array()
                                      .first()
                                      .toObject()
                                      .value("listing_id"_L1)}});
        QVERIFY(m_server.simulate(60) >= 1);
        const QJsonObject state = call(u"live_session"_s, session(id)).array().first().toObject();
        QVERIFY(state.value("viewer_count"_L1).toInt() > 0);
        const QJsonArray messages =
            call(u"live_messages"_s, {{u"p_session_id"_s, id}, {u"p_limit"_s, 40}}).array();
        QVERIFY(!messages.isEmpty());
        QVERIFY(messages.size() <= 40);
        QVERIFY(!messages.first().toObject().value("author_name"_L1).toString().isEmpty());
        const QJsonArray offers = call(u"live_offer_inbox"_s, session(id)).array();
        QVERIFY(!offers.isEmpty());
        QCOMPARE(offers.first().toObject().value("status"_L1).toString(), u"pending"_s);
        // Amounts arrive as text, and toLongLong gives 0 for anything but a plain integer. A
        // listed price with a currency sign or separators would therefore fail this strict
        // comparison.
        QVERIFY(offers.first().toObject().value("offer_text"_L1).toString().toLongLong() <
                offers.first().toObject().value("listed_text"_L1).toString().toLongLong());
        const QJsonArray notes = call(u"my_notifications"_s, {{u"p_limit"_s, 20}}).array();
        QVERIFY(!notes.isEmpty());
        QVERIFY(notes.first().toObject().value("title_key"_L1).toString().startsWith("notify."_L1));
        // Null in place of a list of ids marks them all: the loop below expects read_at on each
        // notification returned.
        QCOMPARE(call(u"mark_notifications_read"_s, {{u"p_ids"_s, QJsonValue()}}).status, 200);
        for (const QJsonValue& n : call(u"my_notifications"_s, {{u"p_limit"_s, 20}}).array())
            QVERIFY(n.toObject().value("read_at"_L1).isString());

        // The same seed gives the same buyers.
        DevServer twin;
        QVERIFY(twin.start());
        const QString twinToken = twin.demoDataToken();
        const QString twinId = goLive(twin, twinToken);
        twin.rpc(
            twinToken, u"pin_live_product"_s,
            {{u"p_session_id"_s, twinId},
             {u"p_listing_id"_s, twin.rpc(twinToken, u"live_session_products"_s, session(twinId))
                                     .array()
                                     .first()
                                     .toObject()
                                     .value("listing_id"_L1)}});
        QVERIFY(twin.simulate(60) >= 1);
        const QJsonArray twinMessages = twin.rpc(twinToken, u"live_messages"_s,
                                                 {{u"p_session_id"_s, twinId}, {u"p_limit"_s, 40}})
                                            .array();
        // The sizes are compared first because the loop runs over messages only and would not
        // notice extra entries in twinMessages.
        QCOMPARE(twinMessages.size(), messages.size());
        for (qsizetype i = 0; i < messages.size(); ++i)
            QCOMPARE(twinMessages[i].toObject().value("body"_L1),
                     messages[i].toObject().value("body"_L1));
        QCOMPARE(call(u"end_live_session"_s, session(id)).status, 200);
    }
};

// The guiless main creates a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDevserverLive)
#include "tst_devserver_live.moc"
