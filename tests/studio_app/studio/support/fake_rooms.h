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
};

class FakeRoom final : public livekit::Room {
public:
    explicit FakeRoom(std::shared_ptr<RoomScript> script)
        : script_(std::move(script)) {
        ++script_->created;
        ++script_->alive;
    }
    ~FakeRoom() override {
        leave();
        --script_->alive;
    }

    QCoro::Task<void> connect(QString, QString) override {
        co_await step(RoomStep::connect);
        connected_ = true;
        ++script_->connected;
    }
    livekit::ConnectionState state() const override {
        return connected_ ? livekit::ConnectionState::connected
                          : livekit::ConnectionState::disconnected;
    }
    QString localParticipantSid() const override {
        return connected_ ? QStringLiteral("PA_studio") : QString();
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
        if (!mine_.removeOne(publicationId))
            throw livekit::RoomError(QStringLiteral("unknown publication"));
        script_->published.removeOne(publicationId);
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
        const std::shared_ptr<RoomScript> script = script_;
        QPointer<FakeRoom> self(this);
        script->steps << which;
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (script->during)
            script->during(which);
        if (script->failAt == which)
            throw livekit::RoomError(QStringLiteral("refused by the script"));
        if (!self || self->left_)
            throw livekit::RoomError(QStringLiteral("the room was left"));
    }

    QCoro::Task<QString> publish(RoomStep which) {
        QPointer<FakeRoom> self(this);
        co_await step(which);
        const QString id = QStringLiteral("pub-%1").arg(self->script_->published.size() + 1);
        self->mine_ << id;
        self->script_->published << id;
        co_return id;
    }

    void leave() {
        if (left_)
            return;
        left_ = true;
        if (connected_)
            --script_->connected;
        for (const QString& id : std::as_const(mine_))
            script_->published.removeOne(id);
        mine_.clear();
    }

    std::shared_ptr<RoomScript> script_;
    bool connected_ = false;
    bool left_ = false;
    QStringList mine_;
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
