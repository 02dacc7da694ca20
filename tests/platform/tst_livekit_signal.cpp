// The signalling pieces that need no server: protobuf messages against the protocol's field
// numbers, SDP sections and their track ids, ICE candidate and server texts, the URL.
#include "livekit/room.h"
#include "sdp_info.h"
#include "signal.pb.h"
#include "signal_client.h"

#include <QTest>
#include <QUrlQuery>

using namespace zo::livekit;
using namespace Qt::Literals::StringLiterals;
namespace lk = zolvo::lk;

namespace {

QByteArray bytesOf(const google::protobuf::MessageLite& m) {
    std::string s;
    m.SerializeToString(&s);
    return QByteArray(s.data(), qsizetype(s.size()));
}

// A publisher offer as webrtcbin writes it: a simulcast camera, a microphone, data.
const char* const kOffer = "v=0\r\n"
                           "o=- 1 0 IN IP4 0.0.0.0\r\n"
                           "s=-\r\n"
                           "t=0 0\r\n"
                           "a=group:BUNDLE video0 audio1 application2\r\n"
                           "m=video 9 UDP/TLS/RTP/SAVPF 96\r\n"
                           "a=mid:video0\r\n"
                           "a=sendonly\r\n"
                           "a=msid:zolvo webrtctransceiver3\r\n"
                           "a=rid:q send\r\n"
                           "a=rid:h send\r\n"
                           "a=rid:f send\r\n"
                           "a=simulcast:send q;h;f\r\n"
                           "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\n"
                           "a=mid:audio1\r\n"
                           "a=sendonly\r\n"
                           "a=ssrc:1234 msid:zolvo webrtctransceiver4\r\n"
                           "a=ssrc:1234 cname:x\r\n"
                           "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\n"
                           "a=mid:application2\r\n";

} // namespace

class TestLiveKitSignal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Hand-encoded wire bytes from the protocol's field numbers.
    void requestsUseTheProtocolsFieldNumbers() {
        lk::SignalRequest mute;
        mute.mutable_mute()->set_sid("TR_a");
        mute.mutable_mute()->set_muted(true);
        // field 5 (mute), LEN 8: field 1 "TR_a", field 2 = 1
        QCOMPARE(bytesOf(mute), QByteArray::fromHex("2a080a0454525f611001"));

        lk::SignalRequest leave;
        leave.mutable_leave()->set_reason(lk::CLIENT_INITIATED);
        leave.mutable_leave()->set_action(lk::LeaveRequest::DISCONNECT);
        // field 8 (leave), LEN 2: field 2 (reason) = 1; action 0 is not written
        QCOMPARE(bytesOf(leave), QByteArray::fromHex("42021001"));

        lk::SignalRequest ping;
        ping.mutable_ping_req()->set_timestamp(5);
        ping.mutable_ping_req()->set_rtt(7);
        // field 16 (ping_req) takes a two-byte tag
        QCOMPARE(bytesOf(ping), QByteArray::fromHex("8201040805"
                                                    "1007"));

        lk::SignalRequest trickle;
        trickle.mutable_trickle()->set_candidateinit("c");
        trickle.mutable_trickle()->set_target(lk::SUBSCRIBER);
        QCOMPARE(bytesOf(trickle), QByteArray::fromHex("1a050a01631001"));
    }

    void responsesDecodeFromProtocolBytes() {
        // field 16 refresh_token "tk"
        lk::SignalResponse refresh;
        const QByteArray r = QByteArray::fromHex("82010274"
                                                 "6b");
        QVERIFY(refresh.ParseFromArray(r.constData(), int(r.size())));
        QCOMPARE(refresh.message_case(), lk::SignalResponse::kRefreshToken);
        QCOMPARE(refresh.refresh_token(), std::string("tk"));

        // field 6 track_published {cid "c1", track {sid "TR"}}
        lk::SignalResponse published;
        const QByteArray clean = QByteArray::fromHex("320a0a02633112040a025452");
        QVERIFY(published.ParseFromArray(clean.constData(), int(clean.size())));
        QCOMPARE(published.track_published().cid(), std::string("c1"));
        QCOMPARE(published.track_published().track().sid(), std::string("TR"));

        // field 14 subscribed_quality_update {track_sid "TR", subscribed_codecs [{codec "vp8",
        // qualities [{quality HIGH, enabled true}]}]}
        lk::SignalResponse qualities;
        const QByteArray q = QByteArray::fromHex("72110a0254521a0b0a037670381204"
                                                 "08021001");
        QVERIFY(qualities.ParseFromArray(q.constData(), int(q.size())));
        QCOMPARE(qualities.message_case(), lk::SignalResponse::kSubscribedQualityUpdate);
        const lk::SubscribedQualityUpdate& update = qualities.subscribed_quality_update();
        QCOMPARE(update.track_sid(), std::string("TR"));
        QCOMPARE(update.subscribed_codecs_size(), 1);
        QCOMPARE(update.subscribed_codecs(0).codec(), std::string("vp8"));
        QCOMPARE(update.subscribed_codecs(0).qualities(0).quality(), lk::HIGH);
        QVERIFY(update.subscribed_codecs(0).qualities(0).enabled());
    }

    void addTrackRoundTrip() {
        lk::SignalRequest request;
        lk::AddTrackRequest* add = request.mutable_add_track();
        add->set_cid("webrtctransceiver0");
        add->set_name("camera");
        add->set_type(lk::VIDEO);
        add->set_source(lk::CAMERA);
        add->set_width(1080);
        add->set_height(1920);
        for (int q = 0; q < 3; ++q) {
            lk::VideoLayer* layer = add->add_layers();
            layer->set_quality(lk::VideoQuality(q));
            layer->set_width(uint32_t(270 << q));
            layer->set_rid(std::string(1, "qhf"[q]));
        }
        lk::SimulcastCodec* codec = add->add_simulcast_codecs();
        codec->set_codec("vp8");
        codec->set_cid("webrtctransceiver0");
        codec->set_video_layer_mode(lk::VideoLayer::ONE_SPATIAL_LAYER_PER_STREAM);
        add->add_audio_features(lk::TF_NO_DTX);

        lk::SignalRequest back;
        const QByteArray wire = bytesOf(request);
        QVERIFY(back.ParseFromArray(wire.constData(), int(wire.size())));
        QCOMPARE(back.message_case(), lk::SignalRequest::kAddTrack);
        QCOMPARE(back.add_track().layers_size(), 3);
        QCOMPARE(back.add_track().layers(2).quality(), lk::HIGH);
        QCOMPARE(back.add_track().layers(2).rid(), std::string("f"));
        QCOMPARE(back.add_track().simulcast_codecs(0).video_layer_mode(),
                 lk::VideoLayer::ONE_SPATIAL_LAYER_PER_STREAM);
        QCOMPARE(back.SerializeAsString(), request.SerializeAsString());
        // AddTrack is field 4 of the request; cid is its field 1.
        QCOMPARE(wire.left(1), QByteArray::fromHex("22"));
    }

    void unknownFieldsSurvive() {
        // A JoinResponse with a field we do not model (99) is read and written back intact.
        lk::SignalResponse join;
        join.mutable_join()->mutable_participant()->set_sid("PA_1");
        join.mutable_join()->set_ping_interval(5);
        QByteArray inner = bytesOf(join.join()) + QByteArray::fromHex("9806"
                                                                      "01"); // 99: 1
        QByteArray outer = QByteArray::fromHex("0a") + char(inner.size()) + inner;
        lk::SignalResponse back;
        QVERIFY(back.ParseFromArray(outer.constData(), int(outer.size())));
        QCOMPARE(back.join().participant().sid(), std::string("PA_1"));
        QCOMPARE(back.join().ping_interval(), 5);
        QCOMPARE(bytesOf(back), outer);
    }

    void sectionsAndTrackIds() {
        const QList<SdpSection> sections = parseSdp(QString::fromLatin1(kOffer));
        QCOMPARE(sections.size(), 3);
        QCOMPARE(sections[0].kind, QStringLiteral("video"));
        QCOMPARE(sections[0].mid, QStringLiteral("video0"));
        QCOMPARE(sections[0].msidTrack, QStringLiteral("webrtctransceiver3"));
        QCOMPARE(sections[0].rids, QStringList({u"q"_s, u"h"_s, u"f"_s}));
        QCOMPARE(sections[0].direction, QStringLiteral("sendonly"));
        // Without a media-level msid the ssrc's msid names the track.
        QCOMPARE(sections[1].msidTrack, QStringLiteral("webrtctransceiver4"));
        QCOMPARE(sections[1].ssrcs, QList<quint32>{1234});
        QCOMPARE(sections[2].kind, QStringLiteral("application"));
        QVERIFY(sections[2].msidTrack.isEmpty());
    }

    void trackMatching_data() {
        QTest::addColumn<QString>("cid");
        QTest::addColumn<QString>("mid");
        QTest::newRow("camera") << u"webrtctransceiver3"_s << u"video0"_s;
        QTest::newRow("microphone") << u"webrtctransceiver4"_s << u"audio1"_s;
        QTest::newRow("unknown") << u"webrtctransceiver9"_s << u""_s;
        QTest::newRow("empty never matches") << u""_s << u""_s;
    }

    void trackMatching() {
        QFETCH(QString, cid);
        QFETCH(QString, mid);
        const auto section = sectionForTrack(parseSdp(QString::fromLatin1(kOffer)), cid);
        QCOMPARE(section.has_value(), !mid.isEmpty());
        if (section)
            QCOMPARE(section->mid, mid);
    }

    void candidatesRoundTrip() {
        const IceCandidate c{QStringLiteral("candidate:1 1 UDP 2015363327 127.0.0.1 5000 typ host"),
                             QStringLiteral("video0"), 0};
        const auto back = candidateFromJson(candidateToJson(c));
        QVERIFY(back);
        QCOMPARE(back->candidate, c.candidate);
        QCOMPARE(back->sdpMid, c.sdpMid);
        QCOMPARE(back->sdpMLineIndex, 0);
        const auto server = candidateFromJson(QStringLiteral(
            R"({"candidate":"a=candidate:9 1 udp 1 127.0.0.1 7882 typ host","sdpMid":"0","sdpMLineIndex":2,"usernameFragment":null})"));
        QVERIFY(server);
        QCOMPARE(server->candidate, QStringLiteral("candidate:9 1 udp 1 127.0.0.1 7882 typ host"));
        QCOMPARE(server->sdpMLineIndex, 2);
        QVERIFY(!candidateFromJson(QStringLiteral("not json")));
    }

    void iceServers_data() {
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QString>("stun");
        QTest::addColumn<QStringList>("turn");
        QTest::newRow("stun") << QStringList{u"stun:stun.example.org:3478"_s}
                              << u"stun://stun.example.org:3478"_s << QStringList{};
        QTest::newRow("turn with transport")
            << QStringList{u"turn:turn.example.org:3478?transport=udp"_s} << u""_s
            << QStringList{u"turn://u%40x:p%3Aw@turn.example.org:3478?transport=udp"_s};
        QTest::newRow("first stun wins")
            << QStringList{u"stun:a:1"_s, u"stun:b:2"_s} << u"stun://a:1"_s << QStringList{};
        QTest::newRow("junk ignored") << QStringList{u"nonsense"_s} << u""_s << QStringList{};
    }

    void iceServers() {
        QFETCH(QStringList, urls);
        QFETCH(QString, stun);
        QFETCH(QStringList, turn);
        const IceServerUris uris =
            iceServerUris(urls, QStringLiteral("u@x"), QStringLiteral("p:w"));
        QCOMPARE(uris.stun, stun);
        QCOMPARE(uris.turn, turn);
    }

    void signalUrls_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("expected");
        QTest::newRow("http") << u"http://127.0.0.1:7880"_s << u"ws://127.0.0.1:7880/rtc"_s;
        QTest::newRow("https with path")
            << u"https://lk.example.org/base/"_s << u"wss://lk.example.org/base/rtc"_s;
        QTest::newRow("ws kept") << u"ws://h:1"_s << u"ws://h:1/rtc"_s;
    }

    void signalUrls() {
        QFETCH(QString, server);
        QFETCH(QString, expected);
        const QUrl url = signalUrl(server, QStringLiteral("a.b+c"), QStringLiteral("1.0"));
        QCOMPARE(url.toString(QUrl::RemoveQuery), expected);
        const QUrlQuery query(url);
        QCOMPARE(query.queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded),
                 QStringLiteral("a.b+c"));
        QCOMPARE(query.queryItemValue(QStringLiteral("auto_subscribe")), QStringLiteral("0"));
        QCOMPARE(query.queryItemValue(QStringLiteral("sdk")), QStringLiteral("cpp"));
        QCOMPARE(validateUrl(url).path(), QUrl(expected).path() + QStringLiteral("/validate"));
    }
};

QTEST_GUILESS_MAIN(TestLiveKitSignal)
#include "tst_livekit_signal.moc"
