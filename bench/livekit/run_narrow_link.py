"""The narrow-link scenario: our publisher in a network namespace of its own whose link to a
local livekit-server is limited by an htb class (2 Mbit/s by default), the Python subscriber
on the other side asking for the best layer it can get. Reports, per second, the frames the
subscriber decoded and their sizes, and the publisher's estimate and layers; then how long the
picture took to reach 25 fps continuously.

Needs root (ip netns, tc). Everything stays on this machine: a veth pair between the
namespace and the host, addresses in 10.77.0.0/24.

usage: run_narrow_link.py [--kbps 2000] [--seconds 60] [--queue 60]
"""

import argparse
import json
import os
import pathlib
import subprocess
import sys
import time

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parents[1]
sys.path.insert(0, str(HERE))

import run_bench  # noqa: E402  (the clip)

NS = f"zolvo-narrow-{os.getpid()}"
HOST_IF = f"znh{os.getpid() % 100000}"
NS_IF = f"znn{os.getpid() % 100000}"
HOST_IP = "10.77.0.1"
NS_IP = "10.77.0.2"
PORT = 17990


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
  devkey: secretsecretsecretsecretsecretsecret
logging:
  level: warn
"""


def token(identity, publish):
    from livekit import api
    return (api.AccessToken("devkey", "secretsecretsecretsecretsecretsecret")
            .with_identity(identity)
            .with_grants(api.VideoGrants(room_join=True, room="narrow", can_publish=publish,
                                         can_subscribe=True))
            .to_jwt())


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def read_lines(path):
    out = []
    if path.exists():
        for line in path.read_text().splitlines():
            try:
                out.append(json.loads(line))
            except json.JSONDecodeError:
                pass
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kbps", type=int, default=2000)
    parser.add_argument("--seconds", type=int, default=60)
    parser.add_argument("--queue", type=int, default=60, help="packets in the link's queue")
    args = parser.parse_args()

    out = ROOT / "build" / "bench-narrow"
    out.mkdir(parents=True, exist_ok=True)
    clip = HERE / "out" / "clip-1920x1080.y4m"
    clip.parent.mkdir(exist_ok=True)
    run_bench.make_clip(clip, 1920, 1080, 60, 30)
    publisher = ROOT / "build" / "bin" / "zolvo_bench_publish"
    if not publisher.exists():
        sys.exit("build zolvo_bench_publish first")

    procs = []
    setup_link(args.kbps, args.queue)
    try:
        server = subprocess.Popen([str(ROOT / ".tools/bin/livekit-server"), "--config-body",
                                   server_config()], stdout=open(out / "server.log", "w"),
                                  stderr=subprocess.STDOUT)
        procs.append(server)
        time.sleep(2)
        url = f"ws://{HOST_IP}:{PORT}"
        sub = subprocess.Popen([str(ROOT / ".venv/bin/python"),
                                str(ROOT / "tests/platform/livekit_subscriber.py"), url,
                                token("viewer", False), "seller", "--seconds",
                                str(args.seconds + 20)],
                               stdin=subprocess.DEVNULL, stdout=open(out / "sub.jsonl", "w"),
                               stderr=open(out / "sub.err", "w"))
        procs.append(sub)
        time.sleep(3)
        env = dict(os.environ, ZOLVO_VIRTUAL_CAMERA_CLIP=str(clip),
                   ZOLVO_LIVEKIT_ICE_ADDRESSES=NS_IP)
        pub = subprocess.Popen(["ip", "netns", "exec", NS, str(publisher), url,
                                token("seller", True), "--seconds", str(args.seconds),
                                "--mic"],
                               env=env, stdout=open(out / "pub.jsonl", "w"),
                               stderr=open(out / "pub.err", "w"))
        procs.append(pub)
        started = time.time()
        # ip netns exec execs the publisher: its pid is the publisher's. CPU after the
        # first 10 s (the connection and the first adaptation) until the end.
        time.sleep(10)
        ticks_from = cpu_ticks(pub.pid)
        measured_from = time.time()
        time.sleep(max(1, args.seconds - 15))
        cores = (cpu_ticks(pub.pid) - ticks_from) / os.sysconf("SC_CLK_TCK") / (
            time.time() - measured_from)
        load = os.getloadavg()[0]
        pub.wait(timeout=args.seconds + 30)
        sub.wait(timeout=30)
    finally:
        for p in procs:
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    p.kill()
        teardown_link()

    video = [e for e in read_lines(out / "sub.jsonl") if e.get("event") == "video"]
    per_second = []
    sizes = []
    previous = 0
    for e in video:
        per_second.append(e["frames"] - previous)
        previous = e["frames"]
        sizes.append(max(e["sizes"].items(), key=lambda kv: kv[1])[0])
    # Continuous picture: from the first report after which every second has >= 25 frames,
    # counted from the publisher's start (its connection included).
    settled = None
    for i in range(len(per_second)):
        if all(n >= 25 for n in per_second[i:]):
            settled = round(video[i]["at"] - started, 1)
            break
    first_frame = round(video[0]["at"] - started, 1) if video else None
    audio = [e for e in read_lines(out / "sub.jsonl") if e.get("event") == "audio"]
    audio_frames = []
    previous = 0
    for e in audio:
        audio_frames.append(e["loud"] - previous)
        previous = e["loud"]
    estimates = [e["bps"] for e in read_lines(out / "pub.jsonl") if e.get("event") == "estimate"]
    summary = {
        "link_kbps": args.kbps,
        "seconds_with_video": len(per_second),
        "fps_per_second": per_second,
        "size_per_second": sizes,
        "publisher_cores": round(cores, 2),
        "load_average_1min": round(load, 1),
        "seconds_to_first_report": first_frame,
        "seconds_to_continuous_25fps": settled,
        "min_fps_after_10s": min(per_second[10:]) if len(per_second) > 10 else None,
        # 20 ms frames with sound per second (the virtual microphone speaks in bursts; silence
        # is not sent).
        "audio_loud_frames_per_second": audio_frames,
        "estimates_kbps": [round(b / 1000) for b in estimates],
    }
    print(json.dumps(summary))


if __name__ == "__main__":
    main()
