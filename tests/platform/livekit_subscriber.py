"""Test subscriber: joins a LiveKit room with the Python SDK and reports, one JSON object per
line on stdout, what it receives from one publisher: subscriptions, decoded video frames and
their sizes, audio frames with sound in them, mutes, unpublishing and the publisher leaving.
Lines on stdin steer it: "quality low|medium|high" asks the server for that simulcast layer of
every video it receives.

usage: livekit_subscriber.py URL TOKEN PUBLISHER_IDENTITY [--seconds N]
"""

import argparse
import asyncio
import json
import math
import sys
import time
from array import array

from livekit import rtc


def emit(event, **fields):
    print(json.dumps({"event": event, "at": round(time.time(), 3), **fields}), flush=True)


async def count_video(track, sid, stats):
    frames = 0
    sizes = {}
    last_report = time.monotonic()
    async for ev in rtc.VideoStream(track, format=rtc.VideoBufferType.I420):
        frames += 1
        size = f"{ev.frame.width}x{ev.frame.height}"
        sizes[size] = sizes.get(size, 0) + 1
        stats[sid] = {"kind": "video", "frames": frames, "sizes": sizes}
        now = time.monotonic()
        if now - last_report >= 1.0:
            last_report = now
            emit("video", sid=sid, frames=frames, sizes=sizes, t=round(now, 3))


async def count_audio(track, sid, stats):
    frames = 0
    loud = 0
    peak_rms = 0.0
    last_report = time.monotonic()
    async for ev in rtc.AudioStream(track, sample_rate=48000, num_channels=1):
        frames += 1
        samples = array("h")
        samples.frombytes(bytes(ev.frame.data))
        if samples:
            rms = math.sqrt(sum(s * s for s in samples) / len(samples)) / 32768.0
            peak_rms = max(peak_rms, rms)
            if rms > 0.001:
                loud += 1
        stats[sid] = {"kind": "audio", "frames": frames, "loud": loud, "peak_rms": peak_rms}
        now = time.monotonic()
        if now - last_report >= 1.0:
            last_report = now
            emit("audio", sid=sid, frames=frames, loud=loud, peak_rms=round(peak_rms, 4))


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("url")
    parser.add_argument("token")
    parser.add_argument("publisher")
    parser.add_argument("--seconds", type=float, default=120)
    args = parser.parse_args()

    room = rtc.Room()
    stats = {}
    tasks = []
    left = asyncio.Event()

    @room.on("track_subscribed")
    def on_subscribed(track, publication, participant):
        if participant.identity != args.publisher:
            return
        emit("subscribed", sid=publication.sid, kind=int(publication.kind),
             source=int(publication.source), mime=publication.mime_type,
             simulcasted=publication.simulcasted, width=publication.width,
             height=publication.height, name=publication.name)
        if isinstance(track, rtc.RemoteVideoTrack):
            tasks.append(asyncio.ensure_future(count_video(track, publication.sid, stats)))
        elif isinstance(track, rtc.RemoteAudioTrack):
            tasks.append(asyncio.ensure_future(count_audio(track, publication.sid, stats)))

    @room.on("track_muted")
    def on_muted(participant, publication):
        emit("muted", sid=publication.sid, source=int(publication.source))

    @room.on("track_unmuted")
    def on_unmuted(participant, publication):
        emit("unmuted", sid=publication.sid, source=int(publication.source))

    @room.on("track_unpublished")
    def on_unpublished(publication, participant):
        emit("unpublished", sid=publication.sid, source=int(publication.source))

    @room.on("participant_connected")
    def on_joined(participant):
        emit("joined", identity=participant.identity)

    @room.on("participant_disconnected")
    def on_left(participant):
        emit("left", identity=participant.identity,
             reason=int(getattr(participant, "disconnect_reason", 0) or 0))
        if participant.identity == args.publisher:
            left.set()

    videos = []

    @room.on("track_subscribed")
    def remember_video(track, publication, participant):
        if participant.identity == args.publisher and isinstance(track, rtc.RemoteVideoTrack):
            videos.append(publication)

    qualities = {"low": rtc.VideoQuality.VIDEO_QUALITY_LOW,
                 "medium": rtc.VideoQuality.VIDEO_QUALITY_MEDIUM,
                 "high": rtc.VideoQuality.VIDEO_QUALITY_HIGH}

    def on_command():
        line = sys.stdin.readline()
        if not line:
            asyncio.get_event_loop().remove_reader(sys.stdin)
            return
        words = line.split()
        if len(words) == 2 and words[0] == "quality" and words[1] in qualities:
            for publication in videos:
                publication.set_video_quality(qualities[words[1]])
            emit("quality", quality=words[1], tracks=len(videos))

    try:
        asyncio.get_event_loop().add_reader(sys.stdin, on_command)
    except (OSError, ValueError, NotImplementedError):
        pass  # stdin is a file or /dev/null: no commands

    await room.connect(args.url, args.token, rtc.RoomOptions(auto_subscribe=True))
    emit("connected", identity=room.local_participant.identity)
    try:
        await asyncio.wait_for(left.wait(), timeout=args.seconds)
    except asyncio.TimeoutError:
        emit("timeout")
    emit("summary", stats=stats)
    for t in tasks:
        t.cancel()
    await room.disconnect()


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except Exception as e:  # reported to the test, which fails on it
        emit("error", message=str(e))
        sys.exit(1)
