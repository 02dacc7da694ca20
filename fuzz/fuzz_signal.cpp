// The media server's signalling messages on arbitrary bytes: the protocol buffer decode and
// what the client reads out of them (the SDP of offers and answers, trickled candidates,
// ICE server addresses).
#include "sdp_info.h"
#include "signal.pb.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zo::livekit;
    zolvo::lk::SignalResponse response;
    if (response.ParseFromArray(data, int(size))) {
        if (response.has_offer())
            (void)parseSdp(QString::fromStdString(response.offer().sdp()));
        if (response.has_answer())
            (void)parseSdp(QString::fromStdString(response.answer().sdp()));
        if (response.has_trickle())
            (void)candidateFromJson(QString::fromStdString(response.trickle().candidateinit()));
        if (response.has_join())
            for (const auto& server : response.join().ice_servers()) {
                QStringList urls;
                for (const auto& url : server.urls())
                    urls.append(QString::fromStdString(url));
                (void)iceServerUris(urls, QString::fromStdString(server.username()),
                                    QString::fromStdString(server.credential()));
            }
    }
    // The same bytes as an SDP text and as candidate JSON.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto sections = parseSdp(text);
    if (!sections.isEmpty())
        (void)sectionForTrack(sections, sections.first().msidTrack);
    (void)candidateFromJson(text);
    return 0;
}
