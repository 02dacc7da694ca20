// LiveKit rooms without a server, for the controller's going-live steps: every operation
// waits one turn of the event loop, as a real one waits for the network; a test names the
// step that fails or a step during which something happens (the controller is destroyed),
// and reads what is still connected and published.
#pragma once

#include "livekit/room_factory.h"

#include <QCoro/QCoroTimer>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace zo::test {

enum class RoomStep { connect, publishCamera, publishMicrophone, publishScreen, publishMusic };

// What the rooms of one test share; it outlives every room.
struct RoomScript {
    bool noRoom = false;
    std::optional<RoomStep> failAt;
    // Runs while the caller of that step is suspended in it.
    std::function<void(RoomStep)> during;

    int created = 0;
    int alive = 0;
    int connected = 0;
    // Publications of the rooms that have not left.
    QStringList published;
    QList<RoomStep> steps;
    // The room created last, to raise its events.
    QPointer<livekit::Room> room;
};

class FakeRoom final : public livekit::Room {
public:
    explicit FakeRoom(std::shared_ptr<RoomScript> script)
        : m_script(std::move(script)) {
        ++m_script->created;
        ++m_script->alive;
        m_script->room = this;
    }
    ~FakeRoom() override {
        leave();
        --m_script->alive;
    }

    QCoro::Task<void> connect(QString, QString) override {
        co_await step(RoomStep::connect);
        m_connected = true;
        ++m_script->connected;
    }
    livekit::ConnectionState state() const override {
        return m_connected ? livekit::ConnectionState::connected
                           : livekit::ConnectionState::disconnected;
    }
    QString localParticipantSid() const override {
        return m_connected ? QStringLiteral("PA_studio") : QString();
    }
    QString localParticipantIdentity() const override { return QStringLiteral("studio"); }

    QCoro::Task<QString> publishVideo(media::LocalVideoTrack& track,
                                      livekit::VideoPublishOptions) override {
        const bool camera = track.source() == media::TrackSource::camera;
        co_return co_await publish(camera ? RoomStep::publishCamera : RoomStep::publishScreen);
    }
    QCoro::Task<QString> publishAudio(media::LocalAudioTrack& track,
                                      livekit::AudioPublishOptions) override {
        const bool microphone = track.source() == media::TrackSource::microphone;
        co_return co_await publish(microphone ? RoomStep::publishMicrophone
                                              : RoomStep::publishMusic);
    }
    QCoro::Task<void> unpublish(QString publicationId) override {
        if (!m_mine.removeOne(publicationId))
            throw livekit::RoomError(QStringLiteral("unknown publication"));
        m_script->published.removeOne(publicationId);
        co_return;
    }
    QString trackSid(const QString& publicationId) const override {
        return QStringLiteral("TR_") + publicationId;
    }

    // Leaves one turn later, as a real room waits for the server's answer: a step that ends
    // meanwhile still succeeds.
    QCoro::Task<void> disconnect() override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        leave();
    }

private:
    // Waits a turn, lets the script act, and fails when told to or when the room was left
    // meanwhile. The room may be gone once this resumes: only the script is touched then.
    QCoro::Task<void> step(RoomStep which) {
        const std::shared_ptr<RoomScript> script = m_script;
        QPointer<FakeRoom> self(this);
        script->steps << which;
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (script->during)
            script->during(which);
        if (script->failAt == which)
            throw livekit::RoomError(QStringLiteral("refused by the script"));
        if (!self || self->m_left)
            throw livekit::RoomError(QStringLiteral("the room was left"));
    }

    QCoro::Task<QString> publish(RoomStep which) {
        QPointer<FakeRoom> self(this);
        co_await step(which);
        const QString id = QStringLiteral("pub-%1").arg(self->m_script->published.size() + 1);
        self->m_mine << id;
        self->m_script->published << id;
        co_return id;
    }

    void leave() {
        if (m_left)
            return;
        m_left = true;
        if (m_connected)
            --m_script->connected;
        for (const QString& id : std::as_const(m_mine))
            m_script->published.removeOne(id);
        m_mine.clear();
    }

    std::shared_ptr<RoomScript> m_script;
    bool m_connected = false;
    bool m_left = false;
    QStringList m_mine;
};

class FakeRooms final : public livekit::RoomFactory {
public:
    std::unique_ptr<livekit::Room> createRoom() override {
        if (script->noRoom)
            return nullptr;
        return std::make_unique<FakeRoom>(script);
    }

    std::shared_ptr<RoomScript> script = std::make_shared<RoomScript>();
};

} // namespace zo::test
