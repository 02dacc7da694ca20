"""LiveKit publishing benchmark: our client against headless Chromium with livekit-client.

Both publish the same Y4M clip (camera-like: texture, motion, sensor noise; generated here,
each frame's index in the loop stamped into its top left corner) at 1080p30 with simulcast to
one local livekit-server, one after the other, while a subscriber in this process (the LiveKit
Python SDK) decodes what arrives. Reported per publisher, over the measured window:
publisher CPU-seconds per megapixel decoded, frames per second decoded, the received size per
second, glass-to-glass latency (median and 95th percentile of the time a frame is decoded here
minus the time it was handed to the publisher, on the wall clock of this machine), average
cores, peak memory (PSS of the whole process tree), and the ratios ours / Chromium.

Run with the project's environment after scripts/setup and a Release build:
    .venv/bin/python bench/livekit/run_bench.py [--seconds 60]
It installs what it needs on first use: the Debian chromium package and livekit-client from npm.
The figures go to build/bench-livekit/results.json as well.
"""

import argparse
import asyncio
import bisect
import http.server
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import threading
import time
from pathlib import Path
from urllib.parse import parse_qs, urlparse

import numpy as np
from livekit import api, rtc

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
OUT = HERE / "out"
RESULTS = ROOT / "build" / "bench-livekit"
KEY, SECRET = "devkey", "secret"
TICK = os.sysconf("SC_CLK_TCK")
CLIP_FRAMES = 60

# The frame stamp: a row of cells in the top left corner, each 1/32 of the width and 1/18 of
# the height (60 px at 1080p, 15 px at 270p), white or black: a white and a black marker, the
# frame's index in the loop in six bits (most significant first), and an even parity bit.
# bench_publish.cpp and publish.html read it the same way.
STAMP_CELLS = 9


def stamp_bits(index):
    bits = [(index >> (5 - b)) & 1 for b in range(6)]
    return [1, 0] + bits + [sum(bits) % 2]


def cell_box(j, width, height):
    return int(j * width / 32), int((j + 1) * width / 32), 0, int(height / 18)


def read_stamp(y, width, height):
    """The loop index stamped in a luma plane (rows × at least width), or None."""
    bits = []
    for j in range(STAMP_CELLS):
        x0, x1, y0, y1 = cell_box(j, width, height)
        dx, dy = (x1 - x0) // 4, (y1 - y0) // 4
        cell = y[y0 + dy:y1 - dy, x0 + dx:x1 - dx]
        if cell.size == 0:
            return None  # a picture too small to carry the stamp
        bits.append(1 if cell.mean() > 128 else 0)
    if bits[:2] != [1, 0] or sum(bits[2:8]) % 2 != bits[8]:
        return None
    return int("".join(map(str, bits[2:8])), 2)


def clip_path(width, height):
    # "stamped": clips of earlier versions of this script have no stamp.
    return OUT / f"clip-stamped-{width}x{height}.y4m"


def make_clip(path, width, height, frames, fps):
    """A camera-like loop: a textured scene panning slowly, a moving object, and fresh
    sensor noise in every frame (what makes real camera video expensive to encode).
    Deterministic: the same file on every machine."""
    if path.exists() and path.stat().st_size > 0:
        return
    rng = np.random.default_rng(7)
    scene_w = width + frames * 4
    yy, xx = np.mgrid[0:height, 0:scene_w].astype(np.float32)
    scene = (110 + 50 * np.sin(xx / 37.0) * np.cos(yy / 53.0)
             + 30 * np.sin((xx + yy) / 91.0) + rng.normal(0, 12, (height, scene_w)))
    cy, cx = np.mgrid[0:height // 2, 0:width // 2]
    tmp = path.with_suffix(".part")
    with open(tmp, "wb") as f:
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
            for j, bit in enumerate(stamp_bits(i)):
                x0, x1, y0, y1 = cell_box(j, width, height)
                y[y0:y1, x0:x1] = 235 if bit else 16
                u[y0 // 2:y1 // 2, x0 // 2:x1 // 2] = 128
                v[y0 // 2:y1 // 2, x0 // 2:x1 // 2] = 128
            f.write(b"FRAME\n")
            f.write(np.clip(y, 0, 255).astype(np.uint8).tobytes())
            f.write(np.clip(u, 0, 255).astype(np.uint8).tobytes())
            f.write(np.clip(v, 0, 255).astype(np.uint8).tobytes())
    tmp.rename(path)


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


class Subscriber:
    """Decodes every video (and, if asked, audio) track it is given and keeps, per publisher
    identity, one record per decoded frame: (wall time, width, height, stamped index)."""

    def __init__(self, audio=False):
        self.frames = {}
        self.loud = {}  # identity -> wall times of 20 ms audio frames with sound
        self.audio = audio
        self.tasks = []
        self.tracks = {}  # identity -> its video track, for the receiver's statistics

    def attach(self, room):
        @room.on("track_subscribed")
        def on_track(track, publication, participant):
            if isinstance(track, rtc.RemoteVideoTrack):
                self.tasks.append(asyncio.ensure_future(self.video(track, participant.identity)))
            elif self.audio and isinstance(track, rtc.RemoteAudioTrack):
                self.tasks.append(asyncio.ensure_future(self.sound(track, participant.identity)))

    async def video(self, track, identity):
        records = self.frames.setdefault(identity, [])
        self.tracks[identity] = track
        async for ev in rtc.VideoStream(track, format=rtc.VideoBufferType.I420, capacity=2):
            at = time.time()
            frame = ev.frame
            plane = np.frombuffer(frame.get_plane(0), np.uint8)
            stride = len(plane) // frame.height
            rows = plane[:stride * (frame.height // 18 + 1)].reshape(-1, stride)
            records.append((at, frame.width, frame.height,
                            read_stamp(rows, frame.width, frame.height)))

    async def sound(self, track, identity):
        times = self.loud.setdefault(identity, [])
        async for ev in rtc.AudioStream(track, sample_rate=48000, num_channels=1):
            samples = np.frombuffer(bytes(ev.frame.data), np.int16).astype(np.float32)
            if samples.size and np.sqrt(np.mean(samples * samples)) / 32768.0 > 0.001:
                times.append(time.time())

    def count(self, identity):
        return len(self.frames.get(identity, []))

    async def receiver_totals(self, identity):
        """The receiving WebRTC stack's running totals for the publisher's video (inbound-rtp
        statistics): seconds in the jitter buffer, decoding, assembling, from first packet to
        decoded, and the frame counts they are spread over."""
        track = self.tracks.get(identity)
        if track is None:
            return None
        for report in await track.get_stats():
            if report.WhichOneof("stats") != "inbound_rtp":
                continue
            r = report.inbound_rtp.inbound
            return {"jitter_buffer_delay": r.jitter_buffer_delay,
                    "jitter_buffer_target_delay": r.jitter_buffer_target_delay,
                    "jitter_buffer_emitted_count": r.jitter_buffer_emitted_count,
                    "total_decode_time": r.total_decode_time,
                    "total_assembly_time": r.total_assembly_time,
                    "total_processing_delay": r.total_processing_delay,
                    "frames_decoded": r.frames_decoded,
                    "key_frames_decoded": r.key_frames_decoded,
                    "pli_count": r.pli_count,
                    "nack_count": r.nack_count}
        return None

    def stop(self):
        for t in self.tasks:
            t.cancel()


class Stamps(http.server.SimpleHTTPRequestHandler):
    """Serves this folder to the browser publisher and takes its send tables:
    POST /stamps?who=IDENTITY with [[index, wall ms], ...]."""

    sends = {}
    layers = {}  # identity -> [(wall time, the encoder's layers as getStats says)]
    lock = threading.Lock()

    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=str(HERE), **kwargs)

    def do_POST(self):
        url = urlparse(self.path)
        who = parse_qs(url.query).get("who", ["?"])[0]
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        if url.path == "/layers":
            with Stamps.lock:
                Stamps.layers.setdefault(who, []).append((round(time.time(), 1), json.loads(body)))
            self.send_response(204)
            self.end_headers()
            return
        try:
            rows = [(int(i), float(t) / 1000.0) for i, t in json.loads(body)]
        except (ValueError, TypeError):
            self.send_response(400)
            self.end_headers()
            return
        with Stamps.lock:
            Stamps.sends.setdefault(who, []).extend(rows)
        self.send_response(204)
        self.end_headers()

    def log_message(self, *args):
        pass


def start_web(host, port):
    server = http.server.ThreadingHTTPServer((host, port), Stamps)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def browser_sends(identity):
    with Stamps.lock:
        return list(Stamps.sends.get(identity, []))


def log_events(path, name):
    """The JSON lines of one event in a publisher's log."""
    out = []
    if path.exists():
        for line in path.read_text(errors="replace").splitlines():
            if line.startswith("{"):
                try:
                    e = json.loads(line)
                except json.JSONDecodeError:
                    continue
                if e.get("event") == name:
                    out.append(e)
    return out


def log_sends(path):
    """Our publisher's send table from its log (--stamps)."""
    return [(e["index"], e["at"]) for e in log_events(path, "sent") if e["index"] >= 0]


def frame_timeline(sends, fps):
    """Absolute frame numbers for a send table of loop indices: (numbers, times), so that a
    frame the table missed still gets a send time (interpolated between its neighbours)."""
    sends = sorted(sends, key=lambda s: s[1])
    numbers, times = [], []
    for index, at in sends:
        if not numbers:
            numbers.append(index)
        else:
            step = (index - numbers[-1]) % CLIP_FRAMES
            expected = (at - times[-1]) * fps
            step += CLIP_FRAMES * round((expected - step) / CLIP_FRAMES)
            if step <= 0:
                continue  # the same frame twice, or out of order
            numbers.append(numbers[-1] + step)
        times.append(at)
    return np.array(numbers, dtype=np.float64), np.array(times, dtype=np.float64)


# A publisher's send time is taken a little after it got the frame (where it can be read), so
# a frame may seem decoded before it was sent; latencies are measured in [-0.3, 1.7) s, the
# 2 s loop folding longer ones.
EARLY = 0.3


def latencies(records, sends, fps):
    """(decode time, decode time minus send time) of every decoded frame whose stamp was
    read: the latest frame of that loop index handed to the publisher before it was decoded."""
    numbers, times = frame_timeline(sends, fps)
    if len(numbers) < 2:
        return []
    out = []
    for at, _, _, index in records:
        # Only where the table covers the frame's whole lifetime (the browser sends its
        # table once a second, so its last second may be missing).
        if index is None or at < times[0] or at + EARLY > times[-1]:
            continue
        sending = np.interp(at + EARLY, times, numbers)  # the frame handed over then
        n = sending - ((sending - index) % CLIP_FRAMES)
        if n < numbers[0]:
            continue
        out.append((at, at - float(np.interp(n, numbers, times))))
    return out


def latency_figures(lat):
    values = [v for _, v in lat]
    return {
        "latency_samples": len(values),
        "latency_median_ms": round(float(np.median(values)) * 1000, 1) if values else None,
        "latency_p95_ms": round(float(np.percentile(values, 95)) * 1000, 1) if values else None,
        "latency_max_ms": round(float(np.max(values)) * 1000, 1) if values else None,
    }


def per_second(records, start, end):
    """Frames decoded in each second of [start, end) and their most frequent size."""
    out = []
    for s in range(int(end - start)):
        lo = bisect.bisect_left(records, (start + s,))
        hi = bisect.bisect_left(records, (start + s + 1,))
        sizes = {}
        for _, w, h, _ in records[lo:hi]:
            sizes[f"{w}x{h}"] = sizes.get(f"{w}x{h}", 0) + 1
        main = max(sizes.items(), key=lambda kv: kv[1])[0] if sizes else None
        out.append({"second": s, "frames": hi - lo, "size": main})
    return out


def dump_frames(path, sends, records):
    """The raw tables, for a closer look: (index, send time) and (decode time, w, h, index)."""
    path.write_text(json.dumps({"sends": sorted(sends, key=lambda x: x[1]),
                                "decoded": records}))


def window_figures(records, sends, start, end, fps):
    """What the subscriber received in [start, end): frames, megapixels, sizes, latency."""
    lo = bisect.bisect_left(records, (start,))
    hi = bisect.bisect_left(records, (end,))
    window = records[lo:hi]
    sizes = {}
    for _, w, h, _ in window:
        sizes[f"{w}x{h}"] = sizes.get(f"{w}x{h}", 0) + 1
    megapixels = sum(w * h for _, w, h, _ in window) / 1e6
    lat = latencies(window, sends, fps)
    read = sum(1 for r in window if r[3] is not None)
    handed = sum(1 for _, at in sends if start <= at < end)
    return {
        "frames_decoded": len(window),
        "fps": round(len(window) / (end - start), 2),
        "megapixels_decoded": round(megapixels, 1),
        "sizes": dict(sorted(sizes.items(), key=lambda kv: -kv[1])),
        "stamps_read": read,
        # Frames the publisher's camera delivered (as far as its stamps were read).
        "camera_fps": round(handed / (end - start), 2),
        **latency_figures(lat),
    }


def browser_layers(identity, start, end):
    with Stamps.lock:
        return [{"at": round(at - start, 1), "layers": layers}
                for at, layers in Stamps.layers.get(identity, []) if start <= at <= end]


def log_adaptation(path):
    """Our publisher's CPU adaptation steps (its log has no times: in order)."""
    out = []
    for line in path.read_text(errors="replace").splitlines():
        if line.startswith('{"event":"adaptation"'):
            try:
                out.append(json.loads(line))
            except json.JSONDecodeError:
                pass
    return out


def receiver_figures(start, end):
    """Per frame of the window, in ms: the receiver's jitter buffer (and its target), decoding,
    assembling a frame from its packets, and first packet to decoded."""
    if not start or not end:
        return {}
    def per_frame(total, count):
        frames = end[count] - start[count]
        return round((end[total] - start[total]) * 1000 / frames, 1) if frames > 0 else None
    return {
        "receiver_jitter_buffer_ms": per_frame("jitter_buffer_delay", "jitter_buffer_emitted_count"),
        "receiver_jitter_target_ms": per_frame("jitter_buffer_target_delay",
                                               "jitter_buffer_emitted_count"),
        "receiver_decode_ms": per_frame("total_decode_time", "frames_decoded"),
        "receiver_assembly_ms": per_frame("total_assembly_time", "frames_decoded"),
        "receiver_processing_ms": per_frame("total_processing_delay", "frames_decoded"),
        **{f"receiver_{k}": end[k] - start[k] for k in ("key_frames_decoded", "pli_count",
                                                       "nack_count")},
    }


async def measure(name, proc_pid, server_pid, sub, identity, seconds, warmup, sends, fps,
                  encoder=lambda start, end: {}):
    # Wait for the first frames, then let the encoder's bitrate settle before measuring.
    for _ in range(300):
        if sub.count(identity) > 0:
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
    start_receiver = await sub.receiver_totals(identity)
    started = time.time()
    peak = 0
    while time.time() - started < seconds:
        await asyncio.sleep(2)
        peak = max(peak, pss_kib(tree(proc_pid)))
    ended = time.time()
    end_receiver = await sub.receiver_totals(identity)
    elapsed = ended - started
    end_ticks = cpu_ticks(tree(proc_pid))
    end_helpers = cpu_ticks(helpers())
    busy = (machine_busy_ticks() - start_busy) / TICK
    cpu = sum(t - start_ticks.get(p, 0) for p, t in end_ticks.items()) / TICK
    helper_cpu = sum(t - start_helpers.get(p, 0) for p, t in end_helpers.items()) / TICK
    await asyncio.sleep(1.5)  # the last frames of the window, and the browser's last table
    records = list(sub.frames.get(identity, []))
    table = sends()
    dump_frames(OUT / f"{name}-frames.json", table, records)
    got = window_figures(records, table, started, ended, fps)
    return {
        "publisher": name,
        "seconds": round(elapsed, 1),
        "cpu_seconds": round(cpu, 2),
        "cores": round(cpu / elapsed, 3),
        **got,
        "cpu_seconds_per_megapixel": round(cpu / max(got["megapixels_decoded"], 1e-9), 5),
        "pss_mib_peak": round(peak / 1024, 1),
        "server_and_subscriber_cores": round(helper_cpu / elapsed, 3),
        "other_load_cores": round(max(busy - cpu - helper_cpu, 0) / elapsed, 3),
        "load_average_1min": round(os.getloadavg()[0], 2),
        **receiver_figures(start_receiver, end_receiver),
        "per_second": per_second(records, started, ended),
        **encoder(started, ended),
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


def chromium_command(chromium, page, clip, profile):
    origin = "{0.scheme}://{0.netloc}".format(urlparse(page))
    # The camera needs a secure context: localhost is one, the narrow link's address is not.
    return [chromium, "--headless=new", "--no-sandbox", "--disable-gpu",
            f"--unsafely-treat-insecure-origin-as-secure={origin}",
            "--use-fake-ui-for-media-stream", "--use-fake-device-for-media-stream",
            f"--use-file-for-fake-video-capture={clip}",
            "--autoplay-policy=no-user-gesture-required", f"--user-data-dir={profile}",
            "--remote-debugging-port=0", "--enable-logging=stderr", "--v=0", page]


def stop(proc, sig=signal.SIGTERM):
    if proc.poll() is None:
        proc.send_signal(sig)
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait(5)


def ratio(a, b):
    if a is None or b is None or not b:
        return None
    return round(a / b, 3)


def print_table(rows, results, targets):
    """rows: (label, key, format); results: list of dicts with "publisher"."""
    names = [r["publisher"] for r in results]
    both = len(results) == 2
    head = f"{'':34}" + "".join(f"{n:>14}" for n in names) + (f"{'ours/chromium':>15}" if both else "")
    print(head)
    for label, key in rows:
        values = [r.get(key) for r in results]
        line = f"{label:34}" + "".join(f"{'-' if v is None else v:>14}" for v in values)
        if both:
            q = ratio(values[0], values[1]) if all(isinstance(v, (int, float)) for v in values) else None
            line += f"{'-' if q is None else q:>15}"
            if key in targets:
                line += f"   {targets[key]}"
        print(line)


def print_seconds(results):
    print("\nper second: frames decoded and their main size")
    print("  s" + "".join(f"{r['publisher']:>22}" for r in results))
    longest = max(len(r["per_second"]) for r in results)
    for s in range(longest):
        cells = []
        for r in results:
            ps = r["per_second"]
            cells.append(f"{ps[s]['frames']:>4} {ps[s]['size'] or '-':>12}    " if s < len(ps) else " " * 22)
        print(f"{s:>3}" + "".join(f"{c:>22}" for c in cells))


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=int, default=60)
    parser.add_argument("--warmup", type=int, default=8)
    parser.add_argument("--port", type=int, default=17990)
    parser.add_argument("--width", type=int, default=1920)
    parser.add_argument("--height", type=int, default=1080)
    parser.add_argument("--fps", type=int, default=30)
    parser.add_argument("--only", choices=["ours", "chromium"])
    parser.add_argument("--no-stamps", action="store_true",
                        help="no send tables (no latency): what reading the stamps costs")
    args = parser.parse_args()

    OUT.mkdir(exist_ok=True)
    RESULTS.mkdir(parents=True, exist_ok=True)
    clip = clip_path(args.width, args.height)
    make_clip(clip, args.width, args.height, CLIP_FRAMES, args.fps)
    publisher = ROOT / "build/bin/zolvo_bench_publish"
    if not publisher.exists():
        sys.exit("build first: cmake --preset release && cmake --build --preset release")

    # Another run on the same ports would join the same room under the same identities.
    for port in (args.port, args.port + 1, args.port + 10):
        with socket.socket() as probe:
            if probe.connect_ex(("127.0.0.1", port)) == 0:
                sys.exit(f"port {port} is in use (another benchmark running?); pick --port")
    url = f"ws://127.0.0.1:{args.port}"
    load_before = os.getloadavg()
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

        sub = Subscriber()
        room = rtc.Room()
        sub.attach(room)
        await room.connect(url, token("counter", False), rtc.RoomOptions(auto_subscribe=True))

        if args.only in (None, "ours"):
            env = dict(os.environ, ZOLVO_VIRTUAL_CAMERA_CLIP=str(clip))
            log = OUT / "ours.log"
            proc = subprocess.Popen(
                [str(publisher), url, token("ours", True), "--seconds",
                 str(args.seconds + args.warmup + 30), "--width", str(args.width), "--height",
                 str(args.height), "--fps", str(args.fps)] + ([] if args.no_stamps else ["--stamps"]),
                env=env, stdout=open(log, "w"), stderr=subprocess.STDOUT)
            try:
                results.append(await measure("ours", proc.pid, server.pid, sub, "ours",
                                             args.seconds, args.warmup, lambda: log_sends(log),
                                             args.fps, lambda s, e: {
                                                 "adaptation_steps": log_adaptation(log)}))
            finally:
                stop(proc)

        if args.only in (None, "chromium"):
            chromium = ensure_chromium()
            ensure_livekit_client()
            web = start_web("127.0.0.1", args.port + 10)
            page = (f"http://127.0.0.1:{args.port + 10}/publish.html?url={url}"
                    f"&token={token('chromium', True)}&identity=chromium&width={args.width}"
                    f"&height={args.height}&fps={args.fps}&stamps={0 if args.no_stamps else 1}")
            proc = subprocess.Popen(chromium_command(chromium, page, clip, OUT / "chromium-profile"),
                                    stdout=open(OUT / "chromium.log", "w"), stderr=subprocess.STDOUT)
            try:
                results.append(await measure("chromium", proc.pid, server.pid, sub, "chromium",
                                             args.seconds, args.warmup,
                                             lambda: browser_sends("chromium"), args.fps,
                                             lambda s, e: {"encoder_layers":
                                                           browser_layers("chromium", s, e)}))
            finally:
                stop(proc)
        sub.stop()
        await room.disconnect()
    finally:
        if web:
            web.shutdown()
        server.terminate()
        try:
            server.wait(15)
        except subprocess.TimeoutExpired:
            server.kill()

    summary = {"machine": {"cores": os.cpu_count(), "load_average_before": load_before,
                           "load_average_after": os.getloadavg()},
               "clip": {"size": f"{args.width}x{args.height}", "fps": args.fps},
               "results": results}
    if len(results) == 2:
        ours, chrome = results
        summary["ratios_ours_over_chromium"] = {
            "cpu_seconds_per_megapixel": ratio(ours["cpu_seconds_per_megapixel"],
                                               chrome["cpu_seconds_per_megapixel"]),
            "latency_median": ratio(ours["latency_median_ms"], chrome["latency_median_ms"]),
            "latency_p95": ratio(ours["latency_p95_ms"], chrome["latency_p95_ms"]),
            "pss": ratio(ours["pss_mib_peak"], chrome["pss_mib_peak"]),
        }
    (RESULTS / "results.json").write_text(json.dumps(summary, indent=1))

    print_table([("publisher CPU-seconds", "cpu_seconds"), ("publisher cores", "cores"),
                 ("megapixels decoded", "megapixels_decoded"),
                 ("CPU-s per megapixel decoded", "cpu_seconds_per_megapixel"),
                 ("frames decoded per second", "fps"),
                 ("camera frames per second", "camera_fps"),
                 ("latency median (ms)", "latency_median_ms"),
                 ("latency 95th percentile (ms)", "latency_p95_ms"),
                 ("latency samples", "latency_samples"),
                 ("receiver: jitter buffer (ms/frame)", "receiver_jitter_buffer_ms"),
                 ("receiver: decoding (ms/frame)", "receiver_decode_ms"),
                 ("receiver: 1st packet to decoded", "receiver_processing_ms"),
                 ("receiver: key frames decoded", "receiver_key_frames_decoded"),
                 ("peak PSS (MiB)", "pss_mib_peak"),
                 ("server + subscriber cores", "server_and_subscriber_cores"),
                 ("other load on the machine (cores)", "other_load_cores")],
                results, {"cpu_seconds_per_megapixel": "target <= 0.5",
                          "fps": "target: ours >= 29",
                          "latency_median_ms": "target <= 0.8"})
    for r in results:
        print(f"{r['publisher']}: sizes decoded {r['sizes']}")
    print_seconds(results)
    print(f"\nload average before {load_before[0]:.2f}; figures in {RESULTS / 'results.json'}")


if __name__ == "__main__":
    asyncio.run(main())
