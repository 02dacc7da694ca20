#!/usr/bin/env python3
"""The studio's memory (PSS, /proc/PID/smaps_rollup) at the sign-in screen and after opening
every section, signed in to the local backend with demo data, in a virtual X display.

    python3 bench/memory/run_bench.py [--studio PATH] [--settle S] [--shots DIR]

Starts zolvo_devserver (--seed demo, a throw-away data folder) on the addresses of
config/public.json, Xvfb and the studio; signs in by typing into the sign-in screen and opens
the sections by clicking the navigation rail (xdotool). Installs nothing.
"""
import argparse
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
# Where the rail's items are in the 1280 × 760 window: below the top bar, 62 high, 6 apart.
RAIL_X = 48
RAIL_FIRST_Y = 107
RAIL_STEP = 68


def pss_kib(pid):
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            if line.startswith("Pss:"):
                return int(line.split()[1])
    return 0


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
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            sys.exit(f"memory bench: {tool} is not installed")

    work = tempfile.mkdtemp(prefix="zolvo-memory-")
    procs = []
    try:
        log = open(os.path.join(work, "devserver.log"), "w+")
        procs.append(subprocess.Popen(
            [args.devserver, "--seed", "demo", "--data-dir", os.path.join(work, "data")],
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
                   ZOLVO_VIRTUAL_DEVICES="1")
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

        def step(name):
            time.sleep(args.settle)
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
        print(f"{'where':<32} {'PSS':>10}")
        for name, kib in rows:
            print(f"{name:<32} {kib / 1024:>7.1f} MiB")
        print(f"{'most':<32} {max(k for _, k in rows) / 1024:>7.1f} MiB")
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
