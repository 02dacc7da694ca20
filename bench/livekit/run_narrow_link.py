"""The narrow-link scenario: the publisher in a network namespace of its own whose link to a
local livekit-server is limited by an htb class (2 Mbit/s by default), a subscriber on the
other side (in this process) receiving the best layer it can get. Our client and then headless
Chromium with livekit-client (the reference) publish the same clip and the microphone through
the same namespace and link, one after the other. Reported per publisher, per second: the
frames decoded and their size, the median glass-to-glass latency and the audio frames with
sound; then the seconds until the picture reaches 25 fps for good, the latency after the
first 10 s (median, 95th percentile), the publisher's cores and, for ours, its link estimates.

Needs root (ip netns, tc). Everything stays on this machine: a veth pair between the
namespace and the host, addresses in 10.77.0.0/24. Figures in build/bench-narrow/results.json.

usage: run_narrow_link.py [--kbps 2000] [--seconds 60] [--queue 60] [--only ours|chromium]
"""

import argparse
import asyncio
import json
import os
import pathlib
import subprocess
import sys
import time

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parents[1]
sys.path.insert(0, str(HERE))

import run_bench  # noqa: E402  (the clip, the subscriber, the browser's page server)
from livekit import api, rtc  # noqa: E402

NS = f"zolvo-narrow-{os.getpid()}"
HOST_IF = f"znh{os.getpid() % 100000}"
NS_IF = f"znn{os.getpid() % 100000}"
HOST_IP = "10.77.0.1"
NS_IP = "10.77.0.2"
PORT = 17990
KEY, SECRET = "devkey", "secretsecretsecretsecretsecretsecret"
# The first seconds are the connection and the first adaptation; the steady figures start here.
SETTLE = 10


def sh(*args, check=True):
    return subprocess.run(list(args), check=check, capture_output=True, text=True)


def setup_link(kbps, queue):
    sh("ip", "netns", "add", NS)
    sh("ip", "link", "add", HOST_IF, "type", "veth", "peer", "name", NS_IF)
    sh("ip", "link", "set", NS_IF, "netns", NS)
    sh("ip", "addr", "add", f"{HOST_IP}/24", "dev", HOST_IF)
    sh("ip", "link", "set", HOST_IF, "up")
    ns = ["ip", "netns", "exec", NS]
    sh(*ns, "ip", "addr", "add", f"{NS_IP}/24", "dev", NS_IF)
    sh(*ns, "ip", "link", "set", NS_IF, "up")
    sh(*ns, "ip", "link", "set", "lo", "up")
    # The publisher's upstream: htb at the rate, a short queue (a home router's, not 1000
    # packets that would only add seconds of delay).
    sh(*ns, "tc", "qdisc", "add", "dev", NS_IF, "root", "handle", "1:", "htb", "default", "10")
    sh(*ns, "tc", "class", "add", "dev", NS_IF, "parent", "1:", "classid", "1:10", "htb",
       "rate", f"{kbps}kbit", "ceil", f"{kbps}kbit")
    sh(*ns, "tc", "qdisc", "add", "dev", NS_IF, "parent", "1:10", "handle", "10:", "pfifo",
       "limit", str(queue))


def teardown_link():
    sh("ip", "link", "del", HOST_IF, check=False)
    sh("ip", "netns", "del", NS, check=False)


def server_config():
    return f"""port: {PORT}
bind_addresses: ["{HOST_IP}"]
rtc:
  tcp_port: {PORT + 1}
  udp_port: {PORT + 2}
  node_ip: {HOST_IP}
  use_external_ip: false
  stun_servers: ["{HOST_IP}:{PORT + 3}"]
  ips:
    includes: ["{HOST_IP}/32"]
keys:
  {KEY}: {SECRET}
logging:
  level: warn
"""


def token(identity, publish):
    return (api.AccessToken(KEY, SECRET)
            .with_identity(identity)
            .with_grants(api.VideoGrants(room_join=True, room="narrow", can_publish=publish,
                                         can_subscribe=not publish))
            .to_jwt())


async def publish(name, command, env, sub, seconds, sends, fps):
    """Runs one publisher for `seconds` and returns its figures."""
    proc = subprocess.Popen(command, env=env, stdout=open(OUT / f"{name}.log", "w"),
                            stderr=subprocess.STDOUT)
    started = time.time()
    try:
        # ip netns exec execs the publisher: its pid is the publisher's.
        await asyncio.sleep(SETTLE)
        from_ticks = run_bench.cpu_ticks(run_bench.tree(proc.pid))
        measured_from = time.time()
        await asyncio.sleep(max(1, seconds - SETTLE))
        to_ticks = run_bench.cpu_ticks(run_bench.tree(proc.pid))
        ended = time.time()
    finally:
        run_bench.stop(proc)
    cpu = sum(t - from_ticks.get(p, 0) for p, t in to_ticks.items()) / run_bench.TICK
    await asyncio.sleep(1.5)  # the last frames, and the browser's last table
    records = list(sub.frames.get(name, []))
    table = sends()
    run_bench.dump_frames(OUT / f"{name}-frames.json", table, records)
    lat = run_bench.latencies(records, table, fps)
    steady = [(at, v) for at, v in lat if at >= started + SETTLE]
    seconds_list = run_bench.per_second(records, started, started + seconds)
    for s in seconds_list:
        here = sorted(v for at, v in lat if started + s["second"] <= at < started + s["second"] + 1)
        s["latency_ms"] = round(here[len(here) // 2] * 1000) if here else None
    loud = sub.loud.get(name, [])
    for s in seconds_list:
        s["audio_loud"] = sum(1 for at in loud if started + s["second"] <= at < started + s["second"] + 1)
    fps_list = [s["frames"] for s in seconds_list]
    settled = None
    for i in range(len(fps_list)):
        if all(n >= 25 for n in fps_list[i:]):
            settled = i
            break
    first = round(records[0][0] - started, 1) if records else None
    steady_frames = [r for r in records if started + SETTLE <= r[0] < ended]
    return {
        "publisher": name,
        "seconds": seconds,
        "seconds_to_first_frame": first,
        "seconds_to_continuous_25fps": settled,
        "min_fps_after_10s": min(fps_list[SETTLE:]) if len(fps_list) > SETTLE else None,
        "fps_after_10s": round(len(steady_frames) / max(ended - started - SETTLE, 1e-9), 2),
        "megapixels_after_10s": round(sum(w * h for _, w, h, _ in steady_frames) / 1e6, 1),
        "cores_after_10s": round(cpu / (ended - measured_from), 3),
        **run_bench.latency_figures(steady),
        "latency_all_median_ms": run_bench.latency_figures(lat)["latency_median_ms"],
        "latency_all_max_ms": run_bench.latency_figures(lat)["latency_max_ms"],
        "load_average_1min": round(os.getloadavg()[0], 2),
        "per_second": seconds_list,
    }


async def run(args):
    clip = run_bench.clip_path(1920, 1080)
    run_bench.OUT.mkdir(exist_ok=True)
    run_bench.make_clip(clip, 1920, 1080, run_bench.CLIP_FRAMES, 30)
    publisher = ROOT / "build" / "bin" / "zolvo_bench_publish"
    if args.only in (None, "ours") and not publisher.exists():
        sys.exit("build zolvo_bench_publish first")
    if args.only in (None, "chromium"):
        chromium = run_bench.ensure_chromium()
        run_bench.ensure_livekit_client()
    url = f"ws://{HOST_IP}:{PORT}"
    results = []
    load_before = os.getloadavg()
    setup_link(args.kbps, args.queue)
    server = web = None
    try:
        server = subprocess.Popen([str(ROOT / ".tools/bin/livekit-server"), "--config-body",
                                   server_config()], stdout=open(OUT / "server.log", "w"),
                                  stderr=subprocess.STDOUT)
        await asyncio.sleep(2)
        web = run_bench.start_web(HOST_IP, PORT + 10)
        sub = run_bench.Subscriber(audio=True)
        room = rtc.Room()
        sub.attach(room)
        await room.connect(url, token("viewer", False), rtc.RoomOptions(auto_subscribe=True))
        ns = ["ip", "netns", "exec", NS]
        if args.only in (None, "ours"):
            env = dict(os.environ, ZOLVO_VIRTUAL_CAMERA_CLIP=str(clip),
                       ZOLVO_LIVEKIT_ICE_ADDRESSES=NS_IP)
            command = ns + [str(publisher), url, token("ours", True), "--seconds",
                            str(args.seconds + 10), "--mic", "--stamps"]
            ours = await publish("ours", command, env, sub, args.seconds,
                                 lambda: run_bench.log_sends(OUT / "ours.log"), 30)
            ours["estimates_kbps"] = [round(e["bps"] / 1000)
                                      for e in run_bench.log_events(OUT / "ours.log", "estimate")]
            ours["adaptation_steps"] = run_bench.log_events(OUT / "ours.log", "adaptation")
            results.append(ours)
            await asyncio.sleep(3)  # the link's queue drains
        if args.only in (None, "chromium"):
            page = (f"http://{HOST_IP}:{PORT + 10}/publish.html?url={url}"
                    f"&token={token('chromium', True)}&identity=chromium"
                    f"&width=1920&height=1080&fps=30&mic=1")
            command = ns + run_bench.chromium_command(chromium, page, clip,
                                                      OUT / "chromium-profile-narrow")
            chrome = await publish("chromium", command, dict(os.environ), sub, args.seconds,
                                   lambda: run_bench.browser_sends("chromium"), 30)
            chrome["encoder_layers"] = run_bench.browser_layers("chromium", 0, float("inf"))[-5:]
            results.append(chrome)
        sub.stop()
        await room.disconnect()
    finally:
        if web:
            web.shutdown()
        if server:
            run_bench.stop(server)
        teardown_link()

    summary = {"link_kbps": args.kbps, "queue_packets": args.queue,
               "machine": {"cores": os.cpu_count(), "load_average_before": load_before,
                           "load_average_after": os.getloadavg()},
               "results": results}
    (OUT / "results.json").write_text(json.dumps(summary, indent=1))
    run_bench.print_table([("seconds to the first frame", "seconds_to_first_frame"),
                           ("seconds to 25 fps for good", "seconds_to_continuous_25fps"),
                           ("frames per second after 10 s", "fps_after_10s"),
                           ("lowest fps in a second after 10 s", "min_fps_after_10s"),
                           ("megapixels decoded after 10 s", "megapixels_after_10s"),
                           ("latency median after 10 s (ms)", "latency_median_ms"),
                           ("latency 95th pct after 10 s (ms)", "latency_p95_ms"),
                           ("latency max after 10 s (ms)", "latency_max_ms"),
                           ("latency median, all (ms)", "latency_all_median_ms"),
                           ("publisher cores after 10 s", "cores_after_10s")],
                          results, {"latency_median_ms": "target < 1000 ms",
                                    "seconds_to_continuous_25fps": "target <= 10 s"})
    print("\nper second: frames decoded, main size, median latency (ms), audio frames with sound")
    print("  s" + "".join(f"{r['publisher']:>36}" for r in results))
    for s in range(max(len(r["per_second"]) for r in results)):
        line = f"{s:>3}"
        for r in results:
            ps = r["per_second"]
            if s < len(ps):
                p = ps[s]
                line += (f"{p['frames']:>8} {p['size'] or '-':>10} "
                         f"{'-' if p['latency_ms'] is None else p['latency_ms']:>8} "
                         f"{p['audio_loud']:>7}")
            else:
                line += " " * 36
        print(line)
    if results and "estimates_kbps" in results[0]:
        print(f"\nours: link estimates (kbit/s) {results[0]['estimates_kbps']}")
    print(f"load average before {load_before[0]:.2f}; figures in {OUT / 'results.json'}")


OUT = ROOT / "build" / "bench-narrow"


def main():
    global PORT
    parser = argparse.ArgumentParser()
    parser.add_argument("--kbps", type=int, default=2000)
    parser.add_argument("--port", type=int, default=PORT,
                        help="the server's first port (it takes four, and the page one ten up)")
    parser.add_argument("--seconds", type=int, default=60)
    parser.add_argument("--queue", type=int, default=60, help="packets in the link's queue")
    parser.add_argument("--only", choices=["ours", "chromium"])
    args = parser.parse_args()
    PORT = args.port
    if args.seconds <= SETTLE:
        sys.exit(f"--seconds must be more than {SETTLE}")
    OUT.mkdir(parents=True, exist_ok=True)
    asyncio.run(run(args))


if __name__ == "__main__":
    main()
