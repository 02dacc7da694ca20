// webrtcbin's offers for our publishing branches: each track's SDP section carries its cid
// as the msid track id (what the server matches AddTrack against), simulcast sections carry
// the q/h/f rids, and a removed track's section goes inactive. No packet leaves a branch
// before its mid is known. A statistics request ends with its peer.
#include "await_helpers.h"
#include "media_branch.h"
#include "peer.h"
#include "sdp_info.h"

#include <QTest>

#include <gst/app/gstappsrc.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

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

// What the payloaders of a branch let out: per SSRC, the mid and rid the first packet
// carries, and how many packets there were.
struct Leaving {
    struct Stream {
        QByteArray firstMid;
        QByteArray firstRid;
        int packets = 0;
    };
    std::mutex mutex;
    std::map<quint32, Stream> streams;

    void see(GstBuffer* buffer) {
        GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
        if (!gst_rtp_buffer_map(buffer, GST_MAP_READ, &rtp))
            return;
        const auto extension = [&](guint8 id) {
            gpointer data = nullptr;
            guint size = 0;
            return gst_rtp_buffer_get_extension_onebyte_header(&rtp, id, 0, &data, &size)
                       ? QByteArray(static_cast<const char*>(data), int(size))
                       : QByteArray();
        };
        std::lock_guard lock(mutex);
        Stream& s = streams[gst_rtp_buffer_get_ssrc(&rtp)];
        if (s.packets++ == 0) {
            s.firstMid = extension(1);
            s.firstRid = extension(2);
        }
        gst_rtp_buffer_unmap(&rtp);
    }
    int streamCount() {
        std::lock_guard lock(mutex);
        return int(streams.size());
    }
    int total() {
        std::lock_guard lock(mutex);
        int n = 0;
        for (const auto& [ssrc, s] : streams)
            n += s.packets;
        return n;
    }

    // Watches every payloader of `branch` from after the branch's own probes.
    void watch(const MediaBranch& branch) {
        for (GstElement* e : branch.elements) {
            const QByteArray factory = GST_OBJECT_NAME(gst_element_get_factory(e));
            if (!factory.startsWith("rtp") || !factory.endsWith("pay"))
                continue;
            GstPad* pad = gst_element_get_static_pad(e, "src");
            gst_pad_add_probe(
                pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                [](GstPad*, GstPadProbeInfo* info, gpointer self) {
                    auto* leaving = static_cast<Leaving*>(self);
                    if (GstBuffer* b = GST_PAD_PROBE_INFO_BUFFER(info);
                        b && (info->type & GST_PAD_PROBE_TYPE_BUFFER))
                        leaving->see(b);
                    if (GstBufferList* list = GST_PAD_PROBE_INFO_BUFFER_LIST(info);
                        list && (info->type & GST_PAD_PROBE_TYPE_BUFFER_LIST))
                        for (guint i = 0; i < gst_buffer_list_length(list); ++i)
                            leaving->see(gst_buffer_list_get(list, i));
                    return GST_PAD_PROBE_OK;
                },
                this, nullptr);
            gst_object_unref(pad);
        }
    }
};

// Grey pictures of changing brightness into the branch's feed, a frame interval apart.
void pushPictures(const MediaBranch& branch, QSize size, int count) {
    GstCaps* caps = gst_caps_new_simple(
        "video/x-raw", "format", G_TYPE_STRING, "I420", "width", G_TYPE_INT, size.width(), "height",
        G_TYPE_INT, size.height(), "framerate", GST_TYPE_FRACTION, 30, 1, nullptr);
    const gsize bytes = gsize(size.width() * size.height() * 3 / 2);
    static int shade = 0;
    for (int i = 0; i < count; ++i) {
        GstClock* clock = gst_element_get_clock(branch.appsrc);
        QVERIFY(clock);
        const GstClockTime now =
            gst_clock_get_time(clock) - gst_element_get_base_time(branch.appsrc);
        gst_object_unref(clock);
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
        gst_buffer_memset(buffer, 0, guint8(40 + (shade++ * 7) % 160), bytes);
        GST_BUFFER_PTS(buffer) = now;
        GST_BUFFER_DURATION(buffer) = GST_SECOND / 30;
        GstSample* sample = gst_sample_new(buffer, caps, nullptr, nullptr);
        gst_app_src_push_sample(GST_APP_SRC(branch.appsrc), sample);
        gst_sample_unref(sample);
        gst_buffer_unref(buffer);
        QTest::qWait(33);
    }
    gst_caps_unref(caps);
}

// What the room's polls do: await the peer's statistics, then note that they ran on.
QCoro::Task<void> awaitStats(Peer* peer, int* finished, int* withBytes) {
    const SendStats stats = co_await peer->sendStats();
    ++*finished;
    if (!stats.bytes.isEmpty())
        ++*withBytes;
}

} // namespace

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

    void statsRequestsEndWithThePeer_data() {
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("destroyFirst");
        QTest::newRow("one answered") << 1 << false;
        QTest::newRow("three answered") << 3 << false;
        QTest::newRow("one pending when the peer goes") << 1 << true;
        QTest::newRow("three pending when the peer goes") << 3 << true;
    }

    // A request waiting when its peer is destroyed completes then, empty, and so does the
    // coroutine awaiting it: its reply is dropped with the peer and nothing else would resume
    // it, so its frame would stay for good.
    void statsRequestsEndWithThePeer() {
        QFETCH(int, requests);
        QFETCH(bool, destroyFirst);
        PeerConfig config;
        config.name = u"stats-test"_s;
        config.localAddresses = {u"127.0.0.1"_s};
        auto peer = std::make_unique<Peer>(config);
        int finished = 0;
        int withBytes = 0;
        std::vector<QCoro::Task<void>> polls;
        for (int i = 0; i < requests; ++i)
            polls.push_back(awaitStats(peer.get(), &finished, &withBytes));
        QCOMPARE(peer->pendingStatsRequests(), requests);
        QCOMPARE(finished, 0);
        if (destroyFirst) {
            peer.reset();
            QCOMPARE(finished, requests);
            QCOMPARE(withBytes, 0);
        } else {
            QTRY_COMPARE(finished, requests);
            QCOMPARE(peer->pendingStatsRequests(), 0);
            peer.reset();
        }
        for (const QCoro::Task<void>& poll : polls)
            QVERIFY(poll.isReady());
        // The replies dropped with the peer and its timeouts reach nothing.
        QTest::qWait(100);
        QCOMPARE(finished, requests);
    }

    // The server recognises a simulcast layer by the mid and rid of its first packets, and
    // ignores a layer for good whose first packets lack them; pictures encoded before the
    // offer gave the branch its mid must not be sent later without it.
    void nothingLeavesBeforeTheMid() {
        // Outlives the pipeline, whose streaming threads report to it until the peer is gone.
        Leaving leaving;
        PeerConfig config;
        config.name = u"mid-test"_s;
        config.localAddresses = {u"127.0.0.1"_s};
        Peer peer(config);
        VideoBranchSetup setup = camera(true, VideoCodec::vp8);
        setup.size = QSize(360, 640);
        setup.options.layers = {{QSize(90, 160), 15, 100000}, {QSize(180, 320), 30, 300000}};
        MediaBranch video = addVideoBranch(peer, setup);
        leaving.watch(video);

        pushPictures(video, setup.size, 20);
        const auto allEncoded = [&] {
            for (const LayerInfo& l : video.layers)
                if (l.control->encodedFrames == 0)
                    return false;
            return true;
        };
        QTRY_VERIFY(allEncoded());
        QTest::qWait(100);
        QCOMPARE(leaving.total(), 0);

        const auto offer = settle(peer.createOffer());
        QVERIFY2(offer.ok(), qPrintable(offer.error));
        const auto section = sectionForTrack(parseSdp(*offer.value), video.cid);
        QVERIFY(section && !section->mid.isEmpty());
        setBranchMid(video, section->mid);
        // Until the connection is negotiated webrtcbin holds what comes first; that is
        // enough to see what the first packets carry.
        for (int i = 0; i < 20 && leaving.streamCount() == 0; ++i)
            pushPictures(video, setup.size, 5);
        std::lock_guard lock(leaving.mutex);
        QVERIFY(!leaving.streams.empty());
        for (const LayerInfo& l : video.layers) {
            if (!leaving.streams.count(l.ssrc))
                continue;
            const Leaving::Stream& s = leaving.streams.at(l.ssrc);
            QCOMPARE(QString::fromLatin1(s.firstMid), section->mid);
            QCOMPARE(QString::fromLatin1(s.firstRid), l.rid);
        }
    }
};

QTEST_GUILESS_MAIN(TestLiveKitOffer)
#include "tst_livekit_offer.moc"
