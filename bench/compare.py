#!/usr/bin/env python3
"""Whole-process times of kshift, iconv and cat on the same Korean text.

Builds the corpora (real prose and HTML from the Korean Debian FAQ, converted
to EUC-KR with iconv, and seeded dense Hangul), checks that kshift's output
round-trips and that iconv reads it back to the same text, then times every
tool file to file and through pipes: median of alternating runs, printed as
ratios, with peak memory from /usr/bin/time -v.

    python3 bench/compare.py --kshift build/kshift            # 128 MiB corpora
    python3 bench/compare.py --size 16 --runs 3 --stream 0    # a quick look

--sweep times prose file to file instead, at each of --sizes, in each of
--dirs (input and output in the same directory: a tmpfs and a disk file
system), against cat and the write floor: bench/writefloor.cpp, built here
with the system's C++ compiler, writes kshift's output bytes in kshift's
block sizes and does nothing else. --nothread names a build that never starts
its writer thread, to show where the thread pays; --against names any other
build (an earlier version, or one without a feature), timed in turn with
kshift, with both peak memories.

    python3 bench/compare.py --sweep --nothread build-nothread/kshift
    python3 bench/compare.py --sweep --against ../base/build/kshift

--four times four runs at once (xargs -P 4, as the README's example), file
to file on --size MiB each in each of --dirs, against --against.
"""
import argparse
import glob
import gzip
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
FAQ = "/usr/share/doc/debian/FAQ"
ICONV_ENC = ["iconv", "-f", "EUC-KR", "-t", "ISO-2022-KR"]
ICONV_DEC = ["iconv", "-f", "ISO-2022-KR", "-t", "EUC-KR"]


def log(*a):
    print(*a, file=sys.stderr, flush=True)


def to_euckr(utf8):
    # -c drops the few characters KS C 5601 lacks.
    return subprocess.run(["iconv", "-c", "-f", "UTF-8", "-t", "EUC-KR"], input=utf8,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout


def real_sources():
    """(prose, html) in EUC-KR: the installed FAQ, else the small samples
    kept in the repository. Nothing is installed from here."""
    txt = FAQ + "/debian-faq.ko.txt.gz"
    pages = sorted(glob.glob(FAQ + "/ko/*.html"))
    if os.path.exists(txt) and pages:
        prose = to_euckr(gzip.open(txt).read())
        html = to_euckr(b"".join(open(p, "rb").read() for p in pages))
        return prose, html, "debian-faq-ko"
    log("debian-faq-ko is not installed (for the real corpora: apt-get install debian-faq-ko);"
        " using the samples in bench/samples")
    rd = lambda n: open(os.path.join(HERE, "samples", n), "rb").read()
    return rd("prose.euc.txt"), rd("page.euc.html"), "bench/samples"


def dense_hangul(n, seed=1):
    """Words of 2 to 5 common Hangul syllables in short lines."""
    rng = random.Random(seed)
    syll = [bytes((0xB0 + r, 0xA1 + c)) for r in range(25) for c in range(94)]
    lines = []
    for _ in range(4000):
        words = [b"".join(rng.choices(syll, k=rng.randint(2, 5))) for _ in range(12)]
        lines.append(b" ".join(words) + b"\n")
    return b"".join(lines)


def grow(piece, size):
    """piece repeated to about size bytes, cut after a line end."""
    data = piece * (size // len(piece) + 1)
    return data[: data.rindex(b"\n", 0, size) + 1]


def korean_share(data):
    sample = data[: 1 << 20]
    return sum(1 for b in sample if 0xA1 <= b <= 0xFE) / len(sample)


def run_file(argv, src, dst, stdin_file=False):
    """Times one file-to-file run; the output file is new each time."""
    if os.path.exists(dst):
        os.unlink(dst)
    fin = open(src, "rb") if stdin_file else subprocess.DEVNULL
    fout = open(dst, "wb") if stdin_file else subprocess.DEVNULL
    t = time.perf_counter()
    p = subprocess.Popen(argv, stdin=fin, stdout=fout, stderr=subprocess.PIPE)
    _, status, ru = os.wait4(p.pid, 0)
    t = time.perf_counter() - t
    p.returncode = os.waitstatus_to_exitcode(status)
    if stdin_file:
        fin.close()
        fout.close()
    return t, ru.ru_maxrss, p.returncode


def run_pipe(argv, src):
    """Times cat src | argv | cat >/dev/null, from the first start to the last exit."""
    with open(os.devnull, "wb") as null:
        t = time.perf_counter()
        a = subprocess.Popen(["cat", src], stdout=subprocess.PIPE)
        b = subprocess.Popen(argv, stdin=a.stdout, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        c = subprocess.Popen(["cat"], stdin=b.stdout, stdout=null)
        a.stdout.close()
        b.stdout.close()
        _, status, ru = os.wait4(b.pid, 0)
        a.wait()
        c.wait()
        t = time.perf_counter() - t
    return t, ru.ru_maxrss, os.waitstatus_to_exitcode(status)


def has_time():
    return os.access("/usr/bin/time", os.X_OK)


def peak_rss_kib(argv, src, dst):
    """Peak resident set size as /usr/bin/time -v reports it, file to file
    through the standard streams; None without /usr/bin/time (what this
    script's own children reach is no measure of one tool)."""
    if not has_time():
        return None
    with open(src, "rb") as fin, open(dst, "wb") as fout:
        r = subprocess.run(["/usr/bin/time", "-v"] + argv, stdin=fin, stdout=fout,
                           stderr=subprocess.PIPE, text=True)
    m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", r.stderr)
    return int(m.group(1)) if m else float("nan")


def mib(kib):
    return "n/a" if kib is None else "%.1f" % (kib / 1024)


def tools(kshift, decode, extra):
    flag = ["-u"] if decode else []
    t = {"kshift": kshift_cmd(kshift, flag)}
    if "scalar" in extra:
        t["scalar"] = ["env", "KSHIFT_KERNEL=scalar"] + kshift_cmd(kshift, flag)
    if "1cpu" in extra:
        # On one CPU kshift writes from its only thread: the first CPU this
        # script may run on, so that a pinned benchmark stays where it is put.
        t["1cpu"] = ["taskset", "-c", first_cpu()] + kshift_cmd(kshift, flag)
    t["iconv"] = ICONV_DEC if decode else ICONV_ENC
    t["cat"] = ["cat"]
    return t


def kshift_cmd(kshift, flag):
    return [kshift] + flag


def file_argv(name, argv, src, dst, floor_tools=()):
    if name in floor_tools:
        return [dst if a == "{dst}" else a for a in argv], False
    if name == "iconv":
        return argv + [src, "-o", dst], False
    if name == "cat":
        return argv, True
    return argv + [src, dst], False


def measure(toolset, src, dst, runs, pipe, floor_tools=()):
    times = {n: [] for n in toolset}
    bad = set()
    names = list(toolset)
    for r in range(runs + 1):  # the first round warms the caches and is dropped
        order = names[r % len(names):] + names[: r % len(names)]
        for n in order:
            if pipe:
                t, _, rc = run_pipe(toolset[n], src)
            else:
                argv, redirect = file_argv(n, toolset[n], src, dst, floor_tools)
                t, _, rc = run_file(argv, src, dst, redirect)
            if rc != 0:
                bad.add(n)
            if r > 0:
                times[n].append(t)
    if os.path.exists(dst):
        os.unlink(dst)
    return {n: statistics.median(v) for n, v in times.items()}, bad


def check(kshift, plain, encoded):
    """kshift -u restores the text, and iconv reads kshift's output as the
    same text, but for the LF of the designator line, which iconv keeps."""
    back = subprocess.run([kshift, "-u", encoded], stdout=subprocess.PIPE).stdout
    theirs = subprocess.run(ICONV_DEC + [encoded], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL).stdout
    mine = open(plain, "rb").read()
    first = next((i for i, b in enumerate(mine) if 0xA1 <= b <= 0xFE), None)
    if first is not None:
        start = mine.rfind(b"\n", 0, first) + 1
        mine_iconv = mine[:start] + b"\n" + mine[start:]
    else:
        mine_iconv = mine
    return back == mine, theirs == mine_iconv


def build_corpora(workdir, size, kshift):
    prose, html, origin = real_sources()
    corpora = {"prose": grow(prose, size), "html": grow(html, size),
               "dense": grow(dense_hangul(size), size)}
    paths = {}
    for name, data in corpora.items():
        plain = os.path.join(workdir, name + ".euc")
        with open(plain, "wb") as f:
            f.write(data)
        encoded = os.path.join(workdir, name + ".iso")
        subprocess.run([kshift, plain, encoded], check=True)
        paths[name] = (plain, encoded, korean_share(data))
    return paths, origin


def stream_rss(kshift, plain, gib):
    """Peak memory of kshift encoding gib GiB from a pipe."""
    reps = max(1, (gib << 30) // os.path.getsize(plain))
    feed = "for i in $(seq %d); do cat '%s'; done" % (reps, plain)
    cmd = "%s | /usr/bin/time -v %s >/dev/null" % (feed, kshift)
    r = subprocess.run(["bash", "-c", cmd], stderr=subprocess.PIPE, text=True)
    m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", r.stderr)
    return reps * os.path.getsize(plain), int(m.group(1)) if m else float("nan")


DISK_FS = ("ext2/ext3", "ext2", "ext3", "ext4", "xfs", "btrfs")


def fstype(path):
    r = subprocess.run(["df", "--output=fstype", path], stdout=subprocess.PIPE, text=True)
    lines = r.stdout.split()
    return lines[-1] if r.returncode == 0 and len(lines) > 1 else "?"


def build_floor(workdir):
    """bench/writefloor.cpp, compiled into workdir unless it is there and newer."""
    src = os.path.join(HERE, "writefloor.cpp")
    exe = os.path.join(workdir, "writefloor")
    if not os.path.exists(exe) or os.path.getmtime(exe) < os.path.getmtime(src):
        cxx = os.environ.get("CXX", "c++")
        subprocess.run([cxx, "-O2", "-Wl,--as-needed", "-o", exe, src], check=True)
    return exe


def write_size(argv, src, dst, outsize):
    """kshift's mean write size on this run: the output's size over the
    writes strace counts, or without strace one write per 128 KiB read."""
    if shutil.which("strace"):
        log_path = dst + ".strace"
        if os.path.exists(dst):
            os.unlink(dst)
        subprocess.run(["strace", "-f", "-qq", "-e", "trace=write", "-o", log_path] + argv +
                       [src, dst], check=True)
        with open(log_path) as f:
            writes = sum(1 for l in f if re.search(r"write\(.*= [1-9]", l))
        os.unlink(log_path)
    else:
        writes = -(-os.path.getsize(src) // (128 << 10))
    # Multiples of 64 KiB, as kshift writes into a file: the floor is the
    # cheapest way to write these bytes in writes of this size.
    return max(65536, outsize // max(1, writes) // 65536 * 65536)


def first_cpu():
    return str(min(os.sched_getaffinity(0)))


def sweep(args, kshift):
    """File-to-file times of prose at each size in each directory."""
    prose = real_sources()[0]
    sizes = [int(x) for x in args.sizes.split(",")]
    floor = build_floor(args.dir)
    one = ["taskset", "-c", first_cpu()]
    cols = ["fs", "MiB", "direction", "kshift s", "floor s", "kshift/floor",
            "prealloc floor s", "kshift/prealloc floor", "1cpu s",
            "1cpu floor s", "1cpu/floor", "cat s", "kshift/cat"]
    if args.nothread:
        cols += ["no thread s", "thread gain"]
    if args.against:
        cols += ["against s", "against/kshift", "kshift MiB", "against MiB"]
    print("# prose file to file, median of %d alternating runs; 1cpu is taskset -c %s; the floor"
          " writes kshift's output in kshift's mean write size, in multiples of 64 KiB; on a disk file"
          " system the prealloc floor preallocates too, as kshift does" % (args.runs, first_cpu()))
    print()
    print("| " + " | ".join(cols) + " |")
    print("|" + "---|" * len(cols))
    # Peak resident size of one file-to-file run (the name mib is a size here).
    peak = lambda argv: globals()["mib"](peak_rss_kib(argv, os.devnull, os.devnull))
    for d in args.dirs.split(","):
        os.makedirs(d, exist_ok=True)
        fs = fstype(d)
        for mib in sizes:
            plain = os.path.join(d, "sweep.euc")
            encoded = os.path.join(d, "sweep.iso")
            with open(plain, "wb") as f:
                f.write(grow(prose, mib << 20))
            subprocess.run([kshift, plain, encoded], check=True)
            dst = os.path.join(d, "sweep.out")
            for decode in (False, True):
                src, result = (encoded, plain) if decode else (plain, encoded)
                flag = ["-u"] if decode else []
                outsize = os.path.getsize(result)
                block = write_size([kshift] + flag, src, dst, outsize)
                block1 = write_size(one + [kshift] + flag, src, dst, outsize)
                toolset = {"kshift": [kshift] + flag, "1cpu": one + [kshift] + flag,
                           "floor": [floor, result, str(block), "{dst}"],
                           "floor1": one + [floor, result, str(block1), "{dst}"],
                           "cat": ["cat"]}
                # Where kshift preallocates, so does a second floor.
                disk = fs in DISK_FS
                if disk:
                    toolset["prefloor"] = toolset["floor"] + ["prealloc"]
                if args.nothread:
                    toolset["nothread"] = [os.path.abspath(args.nothread)] + flag
                if args.against:
                    toolset["against"] = [os.path.abspath(args.against)] + flag
                med, bad = measure(toolset, src, dst, args.runs, False,
                                   floor_tools=("floor", "floor1", "prefloor"))
                mark = lambda n: "%.4f%s" % (med[n], "!" if n in bad else "")
                row = [fs, str(mib), "decode" if decode else "encode", mark("kshift"),
                       mark("floor"), "%.2f" % (med["kshift"] / med["floor"]),
                       mark("prefloor") if disk else "-",
                       "%.2f" % (med["kshift"] / med["prefloor"]) if disk else "-", mark("1cpu"),
                       mark("floor1"), "%.2f" % (med["1cpu"] / med["floor1"]), mark("cat"),
                       "%.2f" % (med["kshift"] / med["cat"])]
                if args.nothread:
                    row += [mark("nothread"), "%.2f" % (med["nothread"] / med["kshift"])]
                if args.against:
                    row += [mark("against"), "%.2f" % (med["against"] / med["kshift"]),
                            peak(toolset["kshift"] + [src, dst]), peak(toolset["against"] + [src, dst])]
                print("| " + " | ".join(row) + " |", flush=True)
            for f in (plain, encoded):
                os.unlink(f)
    print()
    print("('!' marks a tool that exited with an error; thread gain is the time without the"
          " writer thread over the time with it)")


def four(args, kshift):
    """Four runs at once through xargs -P 4, kshift and --against in turn."""
    prose = real_sources()[0]
    print("# four runs at once (xargs -P 4), %d MiB of prose each, median of %d alternating runs"
          % (args.size, args.runs))
    print()
    print("| fs | direction | kshift s | against s | against/kshift |")
    print("|---|---|---|---|---|")
    for d in args.dirs.split(","):
        os.makedirs(d, exist_ok=True)
        names = [os.path.join(d, "four%d" % i) for i in range(4)]
        for n in names:
            with open(n + ".euc", "wb") as f:
                f.write(grow(prose, args.size << 20))
            subprocess.run([kshift, n + ".euc", n + ".iso"], check=True)
        for decode in (False, True):
            ext, out = (".iso", ".dec") if decode else (".euc", ".enc")
            flag = "-u " if decode else ""
            times = {"kshift": [], "against": []}
            for r in range(args.runs + 1):
                order = ["kshift", "against"] if r % 2 == 0 else ["against", "kshift"]
                for tool in order:
                    exe = kshift if tool == "kshift" else os.path.abspath(args.against)
                    for n in names:
                        if os.path.exists(n + out):
                            os.unlink(n + out)
                    cmd = ("printf '%%s\\n' %s | xargs -P 4 -n 1 sh -c '\"$0\" %s\"$1%s\" \"$1%s\"' %s"
                           % (" ".join(names), flag, ext, out, exe))
                    t = time.perf_counter()
                    subprocess.run(["sh", "-c", cmd], check=True)
                    if r > 0:
                        times[tool].append(time.perf_counter() - t)
            med = {k: statistics.median(v) for k, v in times.items()}
            print("| %s | %s | %.4f | %.4f | %.2f |" % (fstype(d), "decode" if decode else "encode",
                  med["kshift"], med["against"], med["against"] / med["kshift"]), flush=True)
        for n in names:
            for e in (".euc", ".iso", ".dec", ".enc"):
                if os.path.exists(n + e):
                    os.unlink(n + e)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("--kshift", default=os.path.join(HERE, "..", "build", "kshift"))
    ap.add_argument("--size", type=int, default=128, help="corpus size in MiB (default 128)")
    ap.add_argument("--runs", type=int, default=7, help="timed runs per tool (default 7)")
    ap.add_argument("--corpus", default="prose,html,dense", help="which corpora (default all)")
    ap.add_argument("--dir", default=os.path.join(HERE, "..", "build", "bench-corpus"))
    ap.add_argument("--scalar", action="store_true", help="also time KSHIFT_KERNEL=scalar")
    ap.add_argument("--one-cpu", action="store_true",
                    help="also time kshift held to one CPU (taskset -c, the first CPU allowed), so"
                    " without its writer thread")
    ap.add_argument("--stream", type=int, default=4,
                    help="GiB piped through kshift for its peak memory (0 skips)")
    ap.add_argument("--sweep", action="store_true",
                    help="time prose file to file at --sizes in --dirs, against cat and the write floor")
    ap.add_argument("--sizes", default="1,4,8,16,64,256,1024", help="sweep sizes in MiB")
    ap.add_argument("--dirs", default="/dev/shm/kshift-bench," + os.path.join(HERE, "..", "build", "bench-sweep"),
                    help="sweep directories, comma-separated (default a tmpfs and the build directory)")
    ap.add_argument("--nothread", help="a kshift built without its writer thread, for the sweep")
    ap.add_argument("--against", help="another kshift build, timed in turn with this one")
    ap.add_argument("--four", action="store_true",
                    help="time four runs at once (xargs -P 4) of --size MiB in --dirs against --against")
    args = ap.parse_args()
    kshift = os.path.abspath(args.kshift)
    os.makedirs(args.dir, exist_ok=True)
    if args.sweep:
        sweep(args, kshift)
        return
    if args.four:
        four(args, kshift)
        return
    paths, origin = build_corpora(args.dir, args.size << 20, kshift)
    paths = {n: p for n, p in paths.items() if n in args.corpus.split(",")}

    if not has_time():
        log("/usr/bin/time is missing: memory is shown as n/a (the package time measures it)")
    kernel = os.environ.get("KSHIFT_KERNEL", "the fastest this CPU runs")
    print("# %d MiB corpora from %s, median of %d alternating runs, kernel %s"
          % (args.size, origin, args.runs, kernel))
    print()
    for name, (plain, encoded, share) in paths.items():
        rt, agree = check(kshift, plain, encoded)
        print("- %s: %.0f%% Korean bytes; round trip %s; iconv reads kshift's output %s"
              % (name, 100 * share, "ok" if rt else "FAILED", "as the same text" if agree else "DIFFERENTLY"))
    print()
    cols = ["corpus", "direction", "via", "kshift s", "iconv s", "cat s", "iconv/kshift",
            "kshift/cat", "kshift MiB", "iconv MiB"]
    extra = [n for n, on in (("scalar", args.scalar), ("1cpu", args.one_cpu)) if on]
    cols[4:4] = [n + " s" for n in extra]
    print("| " + " | ".join(cols) + " |")
    print("|" + "---|" * len(cols))
    dst = os.path.join(args.dir, "out")
    for name, (plain, encoded, _) in paths.items():
        for decode in (False, True):
            src = encoded if decode else plain
            toolset = tools(kshift, decode, extra)
            rss = {n: mib(peak_rss_kib(toolset[n], src, dst)) for n in ("kshift", "iconv")}
            for pipe in (False, True):
                med, bad = measure(toolset, src, dst, args.runs, pipe)
                mark = lambda n: "%.3f%s" % (med[n], "!" if n in bad else "")
                row = [name, "decode" if decode else "encode", "pipe" if pipe else "file",
                       mark("kshift")] + [mark(n) for n in extra] + [
                    mark("iconv"), mark("cat"), "%.1fx" % (med["iconv"] / med["kshift"]),
                    "%.2f" % (med["kshift"] / med["cat"]), rss["kshift"], rss["iconv"]]
                print("| " + " | ".join(row) + " |", flush=True)
    print()
    first = next(iter(paths.values()))[0]
    small = os.path.join(args.dir, "small.euc")
    with open(first, "rb") as f, open(small, "wb") as g:
        g.write(grow(f.read(2 << 20), 1 << 20))
    def peak(path):
        kib = peak_rss_kib([kshift], path, dst)
        return "n/a" if kib is None else mib(kib) + " MiB"
    print("kshift peak memory, file to file: %s for 1 MiB, %s for %d MiB"
          % (peak(small), peak(first), args.size), end="")
    if args.stream and has_time():
        n, kib = stream_rss(kshift, first, args.stream)
        print("; %.1f MiB for %.1f GiB through a pipe" % (kib / 1024, n / (1 << 30)))
    else:
        print()
    if os.path.exists(dst):
        os.unlink(dst)
    print("('!' marks a tool that exited with an error%s)"
          % ("" if has_time() else
             "; memory n/a: /usr/bin/time, package time, measures it"))


if __name__ == "__main__":
    main()
