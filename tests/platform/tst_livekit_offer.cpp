// webrtcbin's offers for our publishing branches: each track's SDP section carries its cid
// as the msid track id (what the server matches AddTrack against), simulcast sections carry
// the q/h/f rids, and a removed track's section goes inactive.
#include "await_helpers.h"
#include "media_branch.h"
#include "peer.h"
#include "sdp_info.h"

#include <QTest>

using namespace zo::livekit;
using namespace Qt::Literals::StringLiterals;

namespace {

// Setup for a 1080x1920 camera at 30 frames per second. The smaller layers are filled in even
// without simulcast, which lets the tests show that they are then ignored.
VideoBranchSetup camera(bool simulcast, VideoCodec codec) {
    VideoBranchSetup setup;
    setup.size = QSize(1080, 1920);
    setup.frameRate = 30;
    setup.options.codec = codec;
    setup.options.encoding = {4500000, 30};
    setup.options.simulcast = simulcast;
    setup.options.layers = {{QSize(270, 480), 15, 300000}, {QSize(540, 960), 30, 1125000}};
    return setup;
}

} // namespace

// Works on offers alone: no server is needed, since the peer's SDP text is created and read back
// in the same process.
class TestLiveKitOffer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layersFollowTheProfile() {
        const QList<LayerInfo> layers = plannedLayers(camera(true, VideoCodec::vp8));
        // Two configured layers and the full picture make three, ordered from small to large. The
        // last takes its size from the setup and its bitrate from the main encoding.
        QCOMPARE(layers.size(), 3);
        QCOMPARE(layers[0].rid, u"q"_s);
        QCOMPARE(layers[0].size, QSize(270, 480));
        QCOMPARE(layers[0].bitrate, 300000);
        QCOMPARE(layers[1].rid, u"h"_s);
        QCOMPARE(layers[2].rid, u"f"_s);
        QCOMPARE(layers[2].size, QSize(1080, 1920));
        QCOMPARE(layers[2].bitrate, 4500000);
        const QList<LayerInfo> single = plannedLayers(camera(false, VideoCodec::vp8));
        QCOMPARE(single.size(), 1);
        // A single stream has no rid, since there is nothing to tell it apart from.
        QVERIFY(single[0].rid.isEmpty());
    }

    void sectionsCarryTheirTracks_data() {
        QTest::addColumn<bool>("simulcast");
        // The codec travels through the table as an int and is cast back where the branch is made.
        QTest::addColumn<int>("codec");
        QTest::addColumn<QString>("encoding");
        QTest::newRow("vp8 simulcast") << true << int(VideoCodec::vp8) << u"VP8"_s;
        QTest::newRow("vp8 single") << false << int(VideoCodec::vp8) << u"VP8"_s;
        QTest::newRow("vp9 single") << false << int(VideoCodec::vp9) << u"VP9"_s;
        QTest::newRow("h264 single") << false << int(VideoCodec::h264) << u"H264"_s;
    }

    void sectionsCarryTheirTracks() {
        QFETCH(bool, simulcast);
        QFETCH(int, codec);
        QFETCH(QString, encoding);
        PeerConfig config;
        config.name = u"offer-test"_s;
        // Data channels add the m=application section that is looked for further down.
        config.dataChannels = true;
        config.localAddresses = {u"127.0.0.1"_s};
        Peer peer(config);
        // Two tracks of each kind, so a lookup that went by kind alone would find the wrong
        // section.
        MediaBranch video = addVideoBranch(peer, camera(simulcast, VideoCodec(codec)));
        MediaBranch screen = addVideoBranch(peer, camera(false, VideoCodec::vp8));
        MediaBranch mic = addAudioBranch(peer, {AudioPublishOptions{}, 1});
        MediaBranch music = addAudioBranch(peer, {AudioPublishOptions{}, 2});

        const auto offer = settle(peer.createOffer());
        QVERIFY2(offer.ok(), qPrintable(offer.error));
        const QString sdp = *offer.value;
        const QList<SdpSection> sections = parseSdp(sdp);

        // Two videos and two audios: each found by its own cid, never swapped.
        for (const MediaBranch* b : {&video, &screen, &mic, &music}) {
            // Checked here for all four tracks, which is why the lookups after the loop can be
            // dereferenced without another check.
            const auto section = sectionForTrack(sections, b->cid);
            QVERIFY2(section, qPrintable(b->cid + u" missing in\n"_s + sdp));
            QCOMPARE(section->kind, b->video ? u"video"_s : u"audio"_s);
            QCOMPARE(section->direction, u"sendonly"_s);
        }
        QVERIFY(video.cid != screen.cid && mic.cid != music.cid);
        const auto videoSection = sectionForTrack(sections, video.cid);
        const QStringList rids = simulcast ? QStringList({u"q"_s, u"h"_s, u"f"_s}) : QStringList();
        QCOMPARE(videoSection->rids, rids);
        // An rtpmap line ends in codec and clock rate, as in "a=rtpmap:96 VP8/90000"; RTP video
        // uses 90000. The leading space keeps the codec name from matching the tail of another
        // word.
        QVERIFY(sdp.contains(u"a=rtpmap:"_s) && sdp.contains(u" "_s + encoding + u"/90000"_s));
        QVERIFY(sdp.contains(u"urn:ietf:params:rtp-hdrext:sdes:mid"_s));
        if (simulcast)
            QVERIFY(sdp.contains(u"a=simulcast:send q;h;f"_s));
        const auto micSection = sectionForTrack(sections, mic.cid);
        // The section must announce the SSRC the branch sends with, so the receiver can assign the
        // packets to this track.
        QVERIFY(micSection->ssrcs.contains(mic.layers.first().ssrc));
        QVERIFY(sdp.contains(u"m=application"_s));

        // Taking a track away leaves its section inactive in the next offer.
        removeBranch(peer, screen);
        const auto next = settle(peer.createOffer());
        QVERIFY(next.ok());
        bool inactive = false;
        // SDP sections keep their place between offers, so a removed track's section is not
        // dropped but marked inactive. One such section is enough.
        for (const SdpSection& s : parseSdp(*next.value))
            inactive = inactive || s.direction == u"inactive"_s;
        QVERIFY(inactive);
        // The screen branch is already gone; the other three are removed while the peer still
        // exists.
        for (MediaBranch* b : {&video, &mic, &music})
            removeBranch(peer, *b);
    }
};

QTEST_GUILESS_MAIN(TestLiveKitOffer)
#include "tst_livekit_offer.moc"
