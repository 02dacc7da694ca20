#!/usr/bin/env python3
"""The studio's memory (PSS, /proc/PID/smaps_rollup) at the sign-in screen, after opening
every section and, with --on-air M, after M minutes on air with the demo's simulated buyers;
signed in to the local backend with demo data, in a virtual X display.

    python3 bench/memory/run_bench.py [--studio PATH] [--settle S] [--shots DIR]
        [--on-air MINUTES] [--mappings N]

Starts zolvo_devserver (--seed demo, a throw-away data folder) on the addresses of
config/public.json, Xvfb and the studio; signs in by typing into the sign-in screen and opens
the sections by clicking the navigation rail (xdotool). On air also starts a LiveKit server
on loopback (scripts/livekit-dev), the studio with its virtual camera and microphone, and goes
live the way a seller does: the title, a product pinned, "Salir en vivo", the rules accepted.
It prints the memory each minute and at the end the largest mappings (smaps), grouped by file.
Run as root, it runs in a network namespace of its own, so that its fixed ports meet no other
local backend. Installs nothing.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# The sections in the order of the navigation rail.
SECTIONS = ["En vivo", "Productos", "Chat", "Ofertas", "Pedidos", "Analíticas", "Ajustes"]
# Where the rail's items are in the window (760 high): below the top bar, 62 high, 6 apart.
RAIL_X = 48
RAIL_FIRST_Y = 107
RAIL_STEP = 68


def pss_kib(pid):
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            if line.startswith("Pss:"):
                return int(line.split()[1])
    return 0


def pss_by_mapping(pid):
    """PSS in KiB per mapping name (a file, [heap], [stack], or "anonymous")."""
    sizes = {}
    name = None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            fields = line.split()
            if re.match(r"^[0-9a-f]+-[0-9a-f]+ ", line):
                name = fields[5] if len(fields) > 5 else "anonymous"
            elif fields and fields[0] == "Pss:":
                sizes[name] = sizes.get(name, 0) + int(fields[1])
    return sizes


def admin_calls(port, token):
    """The local backend's log of calls (its admin interface)."""
    import urllib.request
    request = urllib.request.Request(f"http://127.0.0.1:{port}/admin/calls",
                                     headers={"Authorization": "Bearer " + token})
    with urllib.request.urlopen(request, timeout=5) as reply:
        return json.load(reply)["calls"]


def xdotool(*args, env):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True)


def wait_for(predicate, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--studio", default=os.path.join(ROOT, "build/bin/zolvo_studio"))
    parser.add_argument("--devserver", default=os.path.join(ROOT, "build/bin/zolvo_devserver"))
    parser.add_argument("--settle", type=float, default=4.0,
                        help="seconds to wait on each screen before reading its memory")
    parser.add_argument("--shots", help="folder for a screenshot of each step (needs ImageMagick)")
    parser.add_argument("--on-air", type=float, default=0, metavar="MINUTES",
                        help="then go live and stay on air this long (0: not on air)")
    parser.add_argument("--mappings", type=int, default=12,
                        help="how many of the largest mappings to list at the end")
    parser.add_argument("--shared-network", action="store_true",
                        help="as root, run on this machine's loopback all the same")
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            sys.exit(f"memory bench: {tool} is not installed")
    livekit = os.path.join(ROOT, ".tools/bin/livekit-server")
    if args.on_air and not os.access(livekit, os.X_OK):
        sys.exit("memory bench: .tools/bin/livekit-server is missing (run scripts/setup)")
    if (os.geteuid() == 0 and not args.shared_network and shutil.which("unshare")
            and not os.environ.get("ZOLVO_MEMORY_BENCH_NETNS")):
        # A loopback of its own: the backend's and LiveKit's ports are fixed.
        os.environ["ZOLVO_MEMORY_BENCH_NETNS"] = "1"
        script = "ip link set lo up && exec \"$0\" \"$@\""
        os.execvp("unshare", ["unshare", "-n", "sh", "-c", script, sys.executable,
                              os.path.abspath(__file__), *sys.argv[1:]])

    work = tempfile.mkdtemp(prefix="zolvo-memory-")
    procs = []
    try:
        admin_token = os.urandom(16).hex()
        admin_port = "54329"
        if args.on_air:
            procs.append(subprocess.Popen(
                [os.path.join(ROOT, "scripts/livekit-dev")],
                stdout=open(os.path.join(work, "livekit.log"), "w"), stderr=subprocess.STDOUT))
        log = open(os.path.join(work, "devserver.log"), "w+")
        procs.append(subprocess.Popen(
            [args.devserver, "--seed", "demo", "--data-dir", os.path.join(work, "data"),
             "--admin-port", admin_port, "--admin-token", admin_token],
            stdout=log, stderr=subprocess.STDOUT))

        def demo_account():
            log.flush()
            with open(log.name) as f:
                text = f.read()
            if "zolvo_devserver ready" not in text:
                return None
            m = re.search(r"zolvo_devserver demo email=(\S+) password=(\S+)", text)
            return (m.group(1), m.group(2)) if m else None

        account = wait_for(demo_account, 20)
        if not account:
            sys.exit("memory bench: the local backend did not start:\n" + open(log.name).read())

        display_file = os.path.join(work, "display")
        with open(display_file, "w") as out:
            procs.append(subprocess.Popen(
                ["Xvfb", "-displayfd", str(out.fileno()), "-screen", "0", "1920x1080x24",
                 "-nolisten", "tcp"], pass_fds=[out.fileno()], stderr=subprocess.DEVNULL))
        display = wait_for(lambda: open(display_file).read().strip(), 10)
        home = os.path.join(work, "home")
        os.makedirs(os.path.join(home, "runtime"), mode=0o700)
        env = dict(os.environ, DISPLAY=":" + display, HOME=home,
                   XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   XDG_DATA_HOME=os.path.join(home, ".local/share"),
                   XDG_RUNTIME_DIR=os.path.join(home, "runtime"),
                   ZOLVO_VIRTUAL_DEVICES="1", ZOLVO_LIVEKIT_ICE_ADDRESSES="127.0.0.1")
        env.pop("QT_QPA_PLATFORM", None)
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        studio = subprocess.Popen([args.studio], env=env, stdout=subprocess.DEVNULL,
                                  stderr=open(os.path.join(work, "studio.log"), "w"))
        procs.append(studio)
        window = wait_for(lambda: xdotool("search", "--onlyvisible", "--name", "Zolvo Studio",
                                          env=env).stdout.split(), 30)
        if not window:
            sys.exit("memory bench: the studio showed no window")
        window = window[0]
        rows = []

        def step(name, settle=None):
            time.sleep(args.settle if settle is None else settle)
            if studio.poll() is not None:
                sys.exit(f"memory bench: the studio ended at '{name}'")
            rows.append((name, pss_kib(studio.pid)))
            if args.shots:
                os.makedirs(args.shots, exist_ok=True)
                subprocess.run(["import", "-window", "root", os.path.join(
                    args.shots, f"{len(rows):02d}.png")], env=env, check=False)

        step("sign-in screen")
        email, password = account
        xdotool("windowfocus", "--sync", window, env=env)
        xdotool("type", "--delay", "5", email, env=env)
        xdotool("key", "Return", env=env)
        xdotool("type", "--delay", "5", password, env=env)
        xdotool("key", "Return", env=env)
        step("signed in: " + SECTIONS[0])
        for i, section in enumerate(SECTIONS[1:] + SECTIONS[:1], start=1):
            index = i % len(SECTIONS)
            y = RAIL_FIRST_Y + index * RAIL_STEP
            xdotool("mousemove", "--window", window, str(RAIL_X), str(y), "click", "1", env=env)
            step("after opening " + section)

        def click(x, y, pause=1.5):
            xdotool("mousemove", "--window", window, str(x), str(y), "click", "1", env=env)
            time.sleep(pause)

        def went_live():
            return any(c.get("rpc") == "start_live_session" and c.get("status") == 200
                       for c in admin_calls(admin_port, admin_token))

        if args.on_air:
            # On the live page (the loop above ends there), 760 high: the title from the
            # checklist's "Título", a product from "Fijar producto", then "Salir en vivo"; a
            # fresh account reads and accepts the rules first. The right column and the
            # bottom bar keep to the window's right edge, dialogs to its middle.
            click(RAIL_X, RAIL_FIRST_Y, 3)
            # The studio may have widened its window to fit the sections it has shown.
            geometry = xdotool("getwindowgeometry", window, env=env).stdout
            right = int(re.search(r"Geometry: (\d+)x", geometry).group(1))
            middle = right // 2
            click(right - 109, 146)
            click(middle, 370, 0.3)
            xdotool("type", "--delay", "10", "Vivo de prueba de memoria", env=env)
            click(middle + 171, 450)
            click(right - 407, 660)
            click(middle - 5, 211)
            click(right - 185, 672, 3)
            if not went_live():
                xdotool("mousemove", "--window", window, str(middle), "400", "click", "--repeat",
                        "15", "5", env=env)
                time.sleep(1)
                click(middle - 370, 606, 0.5)
                click(middle - 5, 666, 0)
            if not wait_for(went_live, 60):
                if args.shots:
                    subprocess.run(["import", "-window", "root", os.path.join(
                        args.shots, "not-on-air.png")], env=env, check=False, timeout=20)
                sys.exit("memory bench: the studio did not go on air (see --shots)")
            step("on air", 5)
            for minute in range(1, int(args.on_air) + 1):
                time.sleep(60)
                if studio.poll() is not None:
                    sys.exit(f"memory bench: the studio ended after {minute} min on air")
                print(f"on air {minute:>3} min: {pss_kib(studio.pid) / 1024:7.1f} MiB", flush=True)
            if any(c.get("rpc") == "end_live_session" for c in admin_calls(admin_port, admin_token)):
                sys.exit("memory bench: the live ended before the time was up")
            step(f"after {args.on_air:g} min on air", 0)
        print(f"{'where':<32} {'PSS':>10}")
        for name, kib in rows:
            print(f"{name:<32} {kib / 1024:>7.1f} MiB")
        print(f"{'most':<32} {max(k for _, k in rows) / 1024:>7.1f} MiB")
        if args.mappings:
            print(f"\nlargest mappings at the end (PSS):")
            sizes = sorted(pss_by_mapping(studio.pid).items(), key=lambda kv: -kv[1])
            for name, kib in sizes[:args.mappings]:
                print(f"{kib / 1024:>7.1f} MiB  {name}")
    finally:
        for p in reversed(procs):
            p.terminate()
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                p.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
