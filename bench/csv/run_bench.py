#!/usr/bin/env python3
"""The import's CSV reading against papaparse 5 under Node, on the same files in the same run.

Makes two files in build/bench-csv/ (5 000 product rows, and about 50 MB of them), runs
zolvo_bench_csv and papaparse.js on each and prints the figures side by side. Installs
papaparse from npm on first use (npm ci).

    python3 bench/csv/run_bench.py [--runs N]
"""
import argparse
import json
import os
import random
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
BUILD = os.path.join(ROOT, "build")
OUT = os.path.join(BUILD, "bench-csv")

NOUNS = ["Remera", "Campera", "Zapatillas", "Mochila", "Aguayo", "Crema", "Parlante"]
COLOURS = ["azul", "roja", "negra", "verde", "blanca", "gris"]
CATEGORIES = ["remeras", "Moda › Remeras y poleras", "audio", "Juguetes"]


def row(rng, i):
    title = f"{rng.choice(NOUNS)} {rng.choice(COLOURS)} n.º {i}"
    description = f"\"Algodón peinado, talle {rng.choice('SML')}; lavar a mano\""
    if i % 7 == 0:
        description = "\"Dice \"\"hola\"\"\nen dos líneas\""
    price = f"{rng.randint(10, 9000)},{rng.randint(0, 99):02d}"
    return f"{title};{description};{rng.choice(CATEGORIES)};$ {price};{rng.randint(0, 1500)}"


def make(path, rows=None, size=None):
    rng = random.Random(7)
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write("\ufefftitulo;descripcion;categoria;precio;stock\r\n")
        written, i = 0, 0
        while (rows is not None and i < rows) or (size is not None and written < size):
            line = row(rng, i) + "\r\n"
            f.write(line)
            written += len(line.encode("utf-8"))
            i += 1
            if i % 50 == 0:
                f.write(";;;;\r\n")
    return path


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    os.makedirs(OUT, exist_ok=True)
    files = [make(os.path.join(OUT, "rows-5000.csv"), rows=5000),
             make(os.path.join(OUT, "big-50mb.csv"), size=50 * 1024 * 1024)]
    if not os.path.isdir(os.path.join(HERE, "node_modules", "papaparse")):
        subprocess.run(["npm", "ci", "--no-audit", "--no-fund"], cwd=HERE, check=True)
    bench = os.path.join(BUILD, "bin", "zolvo_bench_csv")
    if not os.path.exists(bench):
        sys.exit("build zolvo_bench_csv first: cmake --build build --target zolvo_bench_csv")
    ours_args = [bench]
    for f in files:
        ours_args += [f, str(args.runs)]
    ours = [json.loads(l) for l in subprocess.run(ours_args, check=True, capture_output=True,
                                                  text=True).stdout.splitlines()]
    theirs = [json.loads(subprocess.run(["node", os.path.join(HERE, "papaparse.js"), f,
                                         str(args.runs)], check=True, capture_output=True,
                                        text=True).stdout) for f in files]
    print(f"{'file':<16}{'MB':>7}{'rows':>9}{'parseCsv ms':>13}{'papaparse ms':>14}"
          f"{'ratio':>7}{'import ms':>11}{'UI stall ms':>13}")
    for o, t in zip(ours, theirs):
        print(f"{os.path.basename(o['file']):<16}{o['bytes'] / 1048576:>7.1f}{o['rows']:>9.0f}"
              f"{o['median_ms']:>13.1f}{t['median_ms']:>14.1f}"
              f"{o['median_ms'] / t['median_ms']:>7.2f}{o['import_read_median_ms']:>11.1f}"
              f"{o['ui_longest_stall_ms']:>13.2f}")
        print(f"  parseCsv with its rows freed {o['parse_and_free_median_ms']:.1f} ms; "
              f"decoding {o['decode_median_ms']:.1f} ms")
        print(f"  rows papaparse {t['rows']}; import answer after {o['answer_ms']:.0f} ms: "
              f"{o['problem'] or str(o['import_rows']) + ' rows'}")
    print(json.dumps({"ours": ours, "papaparse": theirs}))


if __name__ == "__main__":
    main()
