"""LiveKit publishing benchmark: our client against headless Chromium with livekit-client.

Both publish the same Y4M clip (camera-like: texture, motion, sensor noise; generated here)
at 1080p30 with simulcast to one local livekit-server, one after the other, while a Python
subscriber (the LiveKit SDK) counts the frames it decodes from each. Reported per publisher:
CPU-seconds per received frame, frames per second received at full size, average cores,
peak memory (PSS of the whole process tree), and the ratio ours / Chromium.

Run with the project's environment after scripts/setup and a Release build:
    .venv/bin/python bench/livekit/run_bench.py [--seconds 60]
It installs what it needs on first use: the Debian chromium package and livekit-client from npm.
"""

import argparse
import asyncio
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import time
from pathlib import Path

import numpy as np
from livekit import api, rtc

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
OUT = HERE / "out"
KEY, SECRET = "devkey", "secret"
TICK = os.sysconf("SC_CLK_TCK")


def make_clip(path, width, height, frames, fps):
    """A camera-like loop: a textured scene panning slowly, a moving object, and fresh
    sensor noise in every frame (what makes real camera video expensive to encode)."""
    if path.exists() and path.stat().st_size > 0:
        return
    rng = np.random.default_rng(7)
    scene_w = width + frames * 4
    yy, xx = np.mgrid[0:height, 0:scene_w].astype(np.float32)
    scene = (110 + 50 * np.sin(xx / 37.0) * np.cos(yy / 53.0)
             + 30 * np.sin((xx + yy) / 91.0) + rng.normal(0, 12, (height, scene_w)))
    cy, cx = np.mgrid[0:height // 2, 0:width // 2]
    with open(path, "wb") as f:
        f.write(f"YUV4MPEG2 W{width} H{height} F{fps}:1 Ip A1:1 C420jpeg\n".encode())
        for i in range(frames):
            # Pan back and forth so the loop has no jump.
            offset = i * 4 if i < frames // 2 else (frames - i) * 4
            y = scene[:, offset:offset + width].copy()
            ox = int(width * (0.3 + 0.4 * np.sin(2 * np.pi * i / frames)))
            oy = height // 2
            y[oy - 120:oy + 120, ox - 120:ox + 120] = 200
            y += rng.normal(0, 4, y.shape)
            u = 128 + 20 * np.sin(cx / 60.0 + i / 10.0)
            v = 128 + 20 * np.cos(cy / 45.0 - i / 12.0)
            f.write(b"FRAME\n")
            f.write(np.clip(y, 0, 255).astype(np.uint8).tobytes())
            f.write(np.clip(u, 0, 255).astype(np.uint8).tobytes())
            f.write(np.clip(v, 0, 255).astype(np.uint8).tobytes())


def tree(root_pid):
    """Pids of a process and all its descendants."""
    children = {}
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            ppid = int((entry / "stat").read_text().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(ppid, []).append(int(entry.name))
    out, todo = [], [root_pid]
    while todo:
        pid = todo.pop()
        out.append(pid)
        todo.extend(children.get(pid, []))
    return out


def cpu_ticks(pids):
    ticks = {}
    for pid in pids:
        try:
            fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
            ticks[pid] = int(fields[11]) + int(fields[12])
        except (OSError, IndexError, ValueError):
            pass
    return ticks


def machine_busy_ticks():
    """Busy CPU ticks of the whole machine (all cores) since boot."""
    fields = [int(v) for v in Path("/proc/stat").read_text().split("\n", 1)[0].split()[1:]]
    return sum(fields) - fields[3] - fields[4]  # without idle and iowait


def pss_kib(pids):
    total = 0
    for pid in pids:
        try:
            for line in Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
                if line.startswith("Pss:"):
                    total += int(line.split()[1])
        except OSError:
            pass
    return total


class Counter:
    """The subscriber: counts decoded frames per publisher identity and size."""

    def __init__(self, width, height):
        self.full = f"{width}x{height}"
        self.frames = {}
        self.tasks = []

    def attach(self, room):
        @room.on("track_subscribed")
        def on_track(track, publication, participant):
            if isinstance(track, rtc.RemoteVideoTrack):
                self.tasks.append(asyncio.ensure_future(self.count(track, participant.identity)))

    async def count(self, track, identity):
        sizes = self.frames.setdefault(identity, {})
        async for ev in rtc.VideoStream(track, format=rtc.VideoBufferType.I420, capacity=2):
            key = f"{ev.frame.width}x{ev.frame.height}"
            sizes[key] = sizes.get(key, 0) + 1

    def snapshot(self, identity):
        sizes = dict(self.frames.get(identity, {}))
        return sum(sizes.values()), sizes.get(self.full, 0)


async def measure(name, proc_pid, server_pid, counter, identity, seconds, warmup):
    # Wait for the first frames, then let the encoder's bitrate settle before measuring.
    for _ in range(300):
        if counter.snapshot(identity)[0] > 0:
            break
        await asyncio.sleep(0.1)
    else:
        raise RuntimeError(f"{name}: the subscriber received nothing")
    await asyncio.sleep(warmup)
    pids = tree(proc_pid)
    start_ticks = cpu_ticks(pids)
    # The server and this subscriber (this process alone: the publishers are its children)
    # share the machine with the publisher; whatever else runs meanwhile makes the figures
    # unreliable, so it is reported.
    helpers = lambda: tree(server_pid) + [os.getpid()]
    start_helpers = cpu_ticks(helpers())
    start_busy = machine_busy_ticks()
    start_frames, start_full = counter.snapshot(identity)
    started = time.monotonic()
    peak = 0
    while time.monotonic() - started < seconds:
        await asyncio.sleep(2)
        peak = max(peak, pss_kib(tree(proc_pid)))
    elapsed = time.monotonic() - started
    end_ticks = cpu_ticks(tree(proc_pid))
    end_helpers = cpu_ticks(helpers())
    busy = (machine_busy_ticks() - start_busy) / TICK
    frames, full = counter.snapshot(identity)
    cpu = sum(t - start_ticks.get(p, 0) for p, t in end_ticks.items()) / TICK
    helper_cpu = sum(t - start_helpers.get(p, 0) for p, t in end_helpers.items()) / TICK
    received = frames - start_frames
    full_frames = full - start_full
    return {
        "publisher": name,
        "seconds": round(elapsed, 1),
        "cpu_seconds": round(cpu, 2),
        "cores": round(cpu / elapsed, 3),
        "frames_received": received,
        "full_size_frames": full_frames,
        "full_size_fps": round(full_frames / elapsed, 2),
        "cpu_seconds_per_frame": round(cpu / max(received, 1), 5),
        "pss_mib_peak": round(peak / 1024, 1),
        "server_and_subscriber_cores": round(helper_cpu / elapsed, 3),
        "other_load_cores": round(max(busy - cpu - helper_cpu, 0) / elapsed, 3),
        "sizes": counter.frames.get(identity, {}),
    }


def ensure_chromium():
    path = shutil.which("chromium")
    if path:
        return path
    subprocess.run(["apt-get", "install", "-y", "--no-install-recommends", "chromium"], check=True)
    return shutil.which("chromium")


def ensure_livekit_client():
    if not (HERE / "node_modules/livekit-client/dist/livekit-client.umd.js").exists():
        subprocess.run(["npm", "ci", "--no-audit", "--no-fund"], cwd=HERE, check=True)


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=int, default=60)
    parser.add_argument("--warmup", type=int, default=8)
    parser.add_argument("--port", type=int, default=17990)
    parser.add_argument("--width", type=int, default=1920)
    parser.add_argument("--height", type=int, default=1080)
    parser.add_argument("--fps", type=int, default=30)
    parser.add_argument("--only", choices=["ours", "chromium"])
    parser.add_argument("--pattern", action="store_true",
                        help="our client publishes its test pattern instead of the clip")
    args = parser.parse_args()

    OUT.mkdir(exist_ok=True)
    clip = OUT / f"clip-{args.width}x{args.height}.y4m"
    make_clip(clip, args.width, args.height, 60, args.fps)
    publisher = ROOT / "build/bin/zolvo_bench_publish"
    if not publisher.exists():
        sys.exit("build first: cmake --preset release && cmake --build --preset release")

    # Another run on the same ports would join the same room under the same identities.
    for port in (args.port, args.port + 1, args.port + 10):
        with socket.socket() as probe:
            if probe.connect_ex(("127.0.0.1", port)) == 0:
                sys.exit(f"port {port} is in use (another benchmark running?); pick --port")
    url = f"ws://127.0.0.1:{args.port}"
    server = subprocess.Popen([str(ROOT / "scripts/livekit-dev"), "--port", str(args.port)],
                              stdout=open(OUT / "livekit.log", "w"), stderr=subprocess.STDOUT)
    web = None
    results = []
    try:
        await asyncio.sleep(3)

        def token(identity, publish):
            return (api.AccessToken(KEY, SECRET).with_identity(identity)
                    .with_grants(api.VideoGrants(room_join=True, room="bench",
                                                 can_publish=publish, can_subscribe=not publish))
                    .to_jwt())

        counter = Counter(args.width, args.height)
        room = rtc.Room()
        counter.attach(room)
        await room.connect(url, token("counter", False), rtc.RoomOptions(auto_subscribe=True))

        if args.only in (None, "ours"):
            env = dict(os.environ, ZOLVO_VIRTUAL_CAMERA_CLIP="" if args.pattern else str(clip))
            proc = subprocess.Popen(
                [str(publisher), url, token("ours", True), "--seconds",
                 str(args.seconds + args.warmup + 30), "--width", str(args.width), "--height",
                 str(args.height), "--fps", str(args.fps)],
                env=env, stdout=open(OUT / "ours.log", "w"), stderr=subprocess.STDOUT)
            try:
                results.append(await measure("ours", proc.pid, server.pid, counter, "ours", args.seconds,
                                             args.warmup))
            finally:
                proc.send_signal(signal.SIGTERM)
                proc.wait(10)

        if args.only in (None, "chromium"):
            chromium = ensure_chromium()
            ensure_livekit_client()
            web = subprocess.Popen([sys.executable, "-m", "http.server", str(args.port + 10),
                                    "--bind", "127.0.0.1"], cwd=HERE, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
            page = (f"http://127.0.0.1:{args.port + 10}/publish.html?url={url}"
                    f"&token={token('chromium', True)}&width={args.width}"
                    f"&height={args.height}&fps={args.fps}")
            proc = subprocess.Popen(
                [chromium, "--headless=new", "--no-sandbox", "--disable-gpu",
                 "--use-fake-ui-for-media-stream", "--use-fake-device-for-media-stream",
                 f"--use-file-for-fake-video-capture={clip}", "--autoplay-policy=no-user-gesture-required",
                 f"--user-data-dir={OUT / 'chromium-profile'}", "--remote-debugging-port=0", page],
                stdout=open(OUT / "chromium.log", "w"), stderr=subprocess.STDOUT)
            try:
                results.append(await measure("chromium", proc.pid, server.pid, counter, "chromium",
                                             args.seconds, args.warmup))
            finally:
                proc.terminate()
                try:
                    proc.wait(10)
                except subprocess.TimeoutExpired:
                    proc.kill()
        for t in counter.tasks:
            t.cancel()
        await room.disconnect()
    finally:
        if web:
            web.terminate()
        server.terminate()
        try:
            server.wait(15)
        except subprocess.TimeoutExpired:
            server.kill()

    for r in results:
        print(json.dumps(r))
    if len(results) == 2:
        ours, chrome = results
        ratio = ours["cpu_seconds_per_frame"] / max(chrome["cpu_seconds_per_frame"], 1e-9)
        print(json.dumps({"ratio_cpu_per_frame_ours_over_chromium": round(ratio, 3),
                          "ratio_pss_ours_over_chromium":
                              round(ours["pss_mib_peak"] / max(chrome["pss_mib_peak"], 1e-9), 3)}))


if __name__ == "__main__":
    asyncio.run(main())
