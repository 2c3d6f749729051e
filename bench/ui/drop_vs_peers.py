#!/usr/bin/python3
"""Adding 50 photos by drop, side by side with the peer tools on the same photos.

    /usr/bin/python3 bench/ui/drop_vs_peers.py BUILD_BIN [PHOTO_DIR] [--count 50] [--reps 3]
        [--photo NAME] [--baseline OTHER_BUILD_BIN]

BUILD_BIN holds ui_drop_bench and the imaging libraries (a Release build with
QS_BUILD_BENCH=ON). PHOTO_DIR defaults to QS_PHOTOS, else to
shared/testdata/photos in the nearest folder above the repository that has
one. Its photos (with --photo, the one photo NAME of it: a drop of COUNT
copies of one photo) are copied under distinct names until there are COUNT of
them (the order ui_drop_bench uses), and each repetition runs, in a fresh
random order:

* the program: ui_drop_bench COUNT (drop to the last thumbnail painted, and the
  resize pipeline alone on the same photos, in one process);
* each peer of the shared peer benchmark (job 560, single-threaded, its exact
  command lines), one process per photo, summed over the photos;
* the peers' one-process-for-all-photos forms where the tool has one
  (vipsthumbnail with many inputs, Pillow's batch job);
* with --baseline, the ui_drop_bench of another build (an earlier version of
  the program) as one more runner, "baseline".

Printed: the median over repetitions of each, with the load average (1 min)
taken just before each run, and the ratios of the drop to the fastest peer, to
the pipeline alone and to the baseline; the drop's CPU utilisation (cores) and
the longest time the window went without handling a message. The machine is
shared: read the ratios, not the milliseconds.

PEER_BENCH names the shared harness's folder (default: shared/tools/peer-bench
in the nearest folder above the repository that has one).
"""
import argparse
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))


def shared(*parts):
    """shared/PARTS in the nearest folder above the repository that has it."""
    folder = REPO
    while True:
        parent = os.path.dirname(folder)
        if parent == folder:
            return os.path.join(os.path.dirname(REPO), "shared", *parts)
        if os.path.isdir(os.path.join(parent, "shared", *parts)):
            return os.path.join(parent, "shared", *parts)
        folder = parent


PEER_BENCH = os.environ.get("PEER_BENCH") or shared("tools", "peer-bench")
sys.path.insert(0, PEER_BENCH)
import bench as peer  # noqa: E402  (the shared harness: peers, photos, runner)

KINDS = (".jpg", ".jpeg", ".png", ".gif", ".bmp", ".tif", ".tiff", ".webp")
BOX = 560
SINGLE = dict(os.environ, MAGICK_THREAD_LIMIT="1", OMP_NUM_THREADS="1", VIPS_CONCURRENCY="1")


def copies(source, target, count, only=None):
    """The same copies, in the same order, as ui_drop_bench makes."""
    names = sorted(n for n in os.listdir(source)
                   if n.lower().endswith(KINDS) and os.path.isfile(os.path.join(source, n))
                   and (only is None or n == only))
    if not names:
        raise SystemExit(f"no photo {only or ''} in {source}")
    os.makedirs(target, exist_ok=True)
    out = []
    for i in range(count):
        name = names[i % len(names)]
        dst = os.path.join(target, f"{i}_{name}")
        shutil.copyfile(os.path.join(source, name), dst)
        out.append(dst)
    return out


def timed(argv, env=SINGLE):
    t0 = time.perf_counter()
    r = subprocess.run(argv, env=env, stdin=subprocess.DEVNULL, capture_output=True)
    ms = (time.perf_counter() - t0) * 1000.0
    return ms, r


def run_program(binary, folder, count):
    env = dict(os.environ, QS_PHOTOS=folder, QT_QPA_PLATFORM="offscreen")
    _, r = timed([binary, str(count)], env)
    text = r.stdout.decode()
    if r.returncode != 0:
        raise SystemExit(f"ui_drop_bench failed ({r.returncode}):\n{text}{r.stderr.decode()}")
    added = int(re.search(r"photos: (\d+) added", text).group(1))
    if added != count:
        raise SystemExit(f"ui_drop_bench added {added} of {count} photos:\n{text}")
    out = {}
    for key, pattern in (("drop", r"drop to last thumbnail painted: ([\d.]+) ms"),
                         ("pipeline", r"pipeline alone: ([\d.]+) ms"),
                         ("cancel", r"cancel: stopped ([\d.]+) ms"),
                         ("cores", r"CPU utilisation of the drop: ([\d.]+) cores"),
                         ("gap", r"longest gap between two handled messages: ([\d.]+) ms"),
                         ("rss", r"peak RSS: (?:pipeline alone [\d.]+ MB, drop )?([\d.]+) MB")):
        m = re.search(pattern, text)
        if m:
            out[key] = float(m.group(1))
    if "cores" not in out:  # an earlier build prints the CPU time only
        m = re.search(r"CPU time: pipeline [\d.]+ ms, drop ([\d.]+) ms", text)
        if m:
            out["cores"] = float(m.group(1)) / out["drop"]
    return out


def run_peer_per_photo(name, photos, out):
    _, build, _ = peer.PEERS[name]
    total = 0.0
    for i, p in enumerate(photos):
        dst = os.path.join(out, f"{name}-{i}.jpg")
        ms, r = timed(build(p, BOX, dst))
        if r.returncode != 0:
            raise SystemExit(f"{name} failed on {p.path}: {r.stderr.decode()[:300]}")
        total += ms
    return total


def run_batch(name, photos, out):
    folder = os.path.join(out, f"batch-{name}")
    os.makedirs(folder, exist_ok=True)
    paths = [p.path for p in photos]
    if name == "vips":
        argv = [peer.VIPSTHUMB, "-s", f"{BOX}x{BOX}>", "-o",
                os.path.join(folder, f"%s.jpg[Q={peer.QUALITY},strip]")] + paths
    else:  # pil-draft
        argv = [peer.PY, peer.PIL_JOB, "--batch", "draft", str(BOX), folder] + paths
    ms, r = timed(argv)
    if r.returncode != 0:
        raise SystemExit(f"{name} batch failed: {r.stderr.decode()[:300]}")
    return ms


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("bin")
    ap.add_argument("photos", nargs="?",
                    default=os.environ.get("QS_PHOTOS") or shared("testdata", "photos"))
    ap.add_argument("--count", type=int, default=50)
    ap.add_argument("--photo", help="COUNT copies of this one photo of PHOTO_DIR (file name)")
    ap.add_argument("--reps", type=int, default=3)
    ap.add_argument("--peers", default="vips,gm-hint,im-hint,pil-draft")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--baseline", help="BUILD_BIN of another build, run as runner 'baseline'")
    args = ap.parse_args()

    binary = os.path.join(args.bin, "ui_drop_bench")
    work = tempfile.mkdtemp(prefix="qs-drop-peers-")
    try:
        folder = os.path.join(work, "photos")
        files = copies(args.photos, folder, args.count, args.photo)
        photos = [peer.Photo(f) for f in files]
        peers = args.peers.split(",")
        rng = random.Random(args.seed)
        samples = {}
        jobs = [("quillsnap drop", None)] + [(f"{n} per photo", n) for n in peers] + \
               [(f"{n} one process", n) for n in ("vips", "pil-draft") if n in peers]
        if args.baseline:
            jobs.append(("baseline drop", "baseline"))
        loads = {}
        for rep in range(args.reps):
            order = jobs[:]
            rng.shuffle(order)
            for label, name in order:
                out = os.path.join(work, "out")
                os.makedirs(out, exist_ok=True)
                load = os.getloadavg()[0]
                if name is None or name == "baseline":
                    prefix = "quillsnap" if name is None else "baseline"
                    exe = binary if name is None else os.path.join(args.baseline, "ui_drop_bench")
                    r = run_program(exe, folder, args.count)
                    for k, v in r.items():
                        samples.setdefault(f"{prefix} {k}", []).append(v)
                        loads.setdefault(f"{prefix} {k}", []).append(load)
                else:
                    ms = (run_peer_per_photo(name, photos, out) if label.endswith("per photo")
                          else run_batch(name, photos, out))
                    samples.setdefault(label, []).append(ms)
                    loads.setdefault(label, []).append(load)
                shutil.rmtree(out, ignore_errors=True)
            print(f"repetition {rep + 1} of {args.reps} done", file=sys.stderr)

        med = {k: statistics.median(v) for k, v in samples.items()}
        drop = med["quillsnap drop"]
        print(f"{args.count} photos ({len(set(os.path.basename(f).split('_', 1)[1] for f in files))}"
              f" distinct) from {args.photos}, box {BOX}, {args.reps} repetitions, "
              f"load average {os.getloadavg()[0]:.1f}")
        extras = ("cancel", "cores", "gap", "rss")
        print(f"{'runner':<28}{'ms (median)':>14}{'x drop':>10}{'load avg':>10}")
        for k in sorted(med, key=med.get):
            if k.split(" ", 1)[1] in extras:
                continue
            print(f"{k:<28}{med[k]:>14.1f}{med[k] / drop:>10.2f}"
                  f"{statistics.median(loads[k]):>10.1f}")
        fastest = min((k for k in med if k.endswith("per photo") or k.endswith("one process")),
                      key=med.get)
        print(f"drop / fastest peer ({fastest}): {drop / med[fastest]:.2f}")
        print(f"drop / pipeline alone: {drop / med['quillsnap pipeline']:.3f} "
              f"(program overhead {100 * (drop / med['quillsnap pipeline'] - 1):+.1f}%)")
        print(f"cancel stopped the drop {med['quillsnap cancel']:.1f} ms after the press")
        for prefix in ("quillsnap", "baseline"):
            if f"{prefix} drop" not in med:
                continue
            parts = [f"{prefix}: CPU utilisation {med[prefix + ' cores']:.2f} cores"]
            if f"{prefix} gap" in med:
                parts.append(f"longest gap between handled messages {med[prefix + ' gap']:.1f} ms")
            if f"{prefix} rss" in med:
                parts.append(f"peak RSS {med[prefix + ' rss']:.0f} MB")
            print(", ".join(parts))
        if "baseline drop" in med:
            print(f"drop / baseline drop: {drop / med['baseline drop']:.2f}; pipeline alone / "
                  f"baseline pipeline alone: "
                  f"{med['quillsnap pipeline'] / med['baseline pipeline']:.3f}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
