#!/usr/bin/env python3
"""The one benchmark table: runs every benchmark program, prints one row per figure with its unit and goal,
and appends a dated row per run to bench/RESULTS.md.

A figure comes from a program under <build>/bench/ in one of two ways:
  - a Google Benchmark counter or time: key "<benchmark name>:<counter>" ("BM_ParseBeatMap/10000:beats_per_second",
    "BM_SaveRecord/real_time:real_time");
  - a plain figure line on the program's output, "<key> <number> [unit]" or "<key>: <number> [unit]" or
    "<key> = <number> [unit]"; its key is the first word.
A row whose program or figure is missing shows "not measured": adding a row is all a new program needs.

Usage: table.py BUILD_DIR [--no-results]
"""
import datetime
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

# label, program (without "bench_"), key, unit, goal text, goal check, scale applied to the raw value
ROWS = [
    ("beat-map parsing, 10 k beats", "beat_map_parse", "BM_ParseBeatMap/10000:beats_per_second", "M beats/s",
     ">= 5", lambda v: v >= 5, 1e-6),
    ("beat-map parsing, 1 M beats", "beat_map_parse", "BM_ParseBeatMap/1000000:beats_per_second", "M beats/s",
     ">= 5", lambda v: v >= 5, 1e-6),
    # The generated song's beats are 1 ms apart, not a song a player would open.
    ("open a 1 M-beat song (beats 0.4-0.6 s apart, 5.8 days) to its first hop", "million_beats",
     "BM_OpenAMillionBeatSong/iterations:3/real_time:real_time", "ms", "< 1000", lambda v: v < 1000, 1),
    ("peak memory with a 1 M-beat song open", "million_beats",
     "BM_OpenAMillionBeatSong/iterations:3/real_time:peak_rss_mb", "MB", "<= 256", lambda v: v <= 256, 1),
    ("main-thread cost per play frame, 10 k beats (simulated library)", "play_frame", "frame_cost_10k_us", "µs",
     "<= 1.5", lambda v: v <= 1.5, 1),
    # The game's own binary with an outside counter preloaded over malloc: song 0 at 50 and at 100 frames a
    # second, the difference in main-thread allocations over the difference in frames.
    ("heap allocations per play frame, binary, Java library", "@process", "allocations_per_frame_jni",
     "allocations", "0", lambda v: v < 0.01, 1),
    ("heap allocations per play frame, binary, simulated library", "@process", "allocations_per_frame_simulated",
     "allocations", "0", lambda v: v < 0.01, 1),
    ("heap allocations in play frames, 10 k beats (in-process)", "play_frame", "allocations_in_play_frames_10k_beats",
     "allocations", "0", lambda v: v == 0, 1),
    ("heap allocations per idle engine frame", "engine_frame",
     "BM_AllocationsPerSteadyFrame/iterations:200:allocations_per_frame", "allocations", "0", lambda v: v == 0, 1),
    ("engine frame of 1,000 idle objects", "engine_frame", "BM_FrameOf1000IdleObjects:real_time", "µs", "<= 200",
     lambda v: v <= 200, 1),
    ("tap hit test, song list of 10 rows", "ui_hit_test", "BM_TapHitTestInAList/10:real_time", "µs", "<= 150",
     lambda v: v <= 150, 1),
    ("tap hit test, song list of 1,000 rows", "ui_hit_test", "BM_TapHitTestInAList/1000:real_time", "µs", "<= 150",
     lambda v: v <= 150, 1),
    ("headless song 0, whole process (binary, min of 3)", "@process", "whole_process_ms", "ms", "<= 150",
     lambda v: v <= 150, 1),
    ("headless song 0 in one process, VM started once (wall)", "autoplay_run",
     "BM_WholeSongHeadless/0/iterations:3:real_time", "ms", "-", None, 1),
    ("record save (write, sync, rename)", "record_io", "BM_SaveRecord/real_time:real_time", "ms", "<= 50",
     lambda v: v <= 50, 1),
    ("record load (read, parse, check)", "record_io", "BM_LoadRecord/real_time:real_time", "ms", "<= 10",
     lambda v: v <= 10, 1),
    ("peak memory of an import, 19.5 min at 44.1 kHz", "import_memory", "import_peak_19min_44k_stereo_mb", "MB",
     "<= 300", lambda v: v <= 300, 1),
    ("peak memory of an import, 19.5 min in a 66 MB file", "import_memory", "import_peak_19min_64mb_file_mb", "MB",
     "<= 300", lambda v: v <= 300, 1),
    ("peak memory of an import, 19.5 min as a WAV", "import_memory", "import_peak_19min_wav_mb", "MB", "<= 300",
     lambda v: v <= 300, 1),
    ("peak memory of an import, 2 h at 40 kbit/s", "import_memory", "import_peak_2h_40kbit_mb", "MB", "<= 300",
     lambda v: v <= 300, 1),
    ("peak memory of an import, 2 h at 128 kbit/s", "import_memory", "import_peak_2h_128kbit_mb", "MB", "<= 300",
     lambda v: v <= 300, 1),
    ("peak memory of a headless run (song 0, binary)", "@process", "peak_rss_mb", "MB", "<= 40", lambda v: v <= 40, 1),
    ("exec to first frame, headless (binary, min of 3)", "@process", "first_frame_headless_ms", "ms", "<= 50",
     lambda v: v <= 50, 1),
    ("exec to first frame on screen, window (binary, min of 3)", "@process", "first_frame_window_ms", "ms",
     "<= 250", lambda v: v <= 250, 1),
    ("exec to first frame, window: the summary's first_frame_ms apart from the outside figure", "@process",
     "first_frame_window_disagreement_ms", "ms", "<= 20", lambda v: v <= 20, 1),
    ("window fps, 540 × 960 (a synthetic scene, offscreen)", "desktop_render",
     "BM_DesktopPlayFrame/min_time:3.000/real_time:fps", "fps", ">= 100", lambda v: v >= 100, 1),
    ("window fps, 540 × 960 (the game scene)", "desktop_window", "fps_540x960", "fps", ">= 50", lambda v: v >= 50, 1),
    ("window fps, 1080 × 1920 (the game scene)", "desktop_window", "fps_1080x1920", "fps", ">= 50",
     lambda v: v >= 50, 1),
    ("frame interval p50, paced at 50 fps", "desktop_window", "frame_interval_p50_ms_50fps", "ms", "20.0",
     lambda v: abs(v - 20.0) < 0.5, 1),
    ("frame interval p99, paced at 50 fps", "desktop_window", "frame_interval_p99_ms_50fps", "ms", "<= 22",
     lambda v: v <= 22.0, 1),
    ("frame interval p50, paced at 60 fps", "desktop_window", "frame_interval_p50_ms_60fps", "ms", "16.7",
     lambda v: abs(v - 16.667) < 0.5, 1),
    ("frame interval p99, paced at 60 fps", "desktop_window", "frame_interval_p99_ms_60fps", "ms", "<= 18.3",
     lambda v: v <= 18.33, 1),
    ("landing seen vs beat heard, signed mean, 60 fps", "desktop_window", "seen_vs_heard_signed_mean_ms_60fps",
     "ms", "within ±3", lambda v: abs(v) <= 3, 1),
    ("landing seen vs beat heard, p95, 60 fps", "desktop_window", "seen_vs_heard_60fps_p95_ms", "ms", "<= 8.3",
     lambda v: v <= 8.34, 1),
    ("landing seen vs beat heard, max, 60 fps", "desktop_window", "seen_vs_heard_60fps_max_ms", "ms", "(shown)",
     lambda v: True, 1),
    ("landing seen vs beat heard, the game's own figure apart by, 60 fps", "desktop_window",
     "seen_vs_heard_game_disagrees_by_ms_60fps", "ms", "<= 3", lambda v: v <= 3, 1),
    ("landing seen vs beat heard, signed mean, 50 fps", "desktop_window", "seen_vs_heard_signed_mean_ms_50fps",
     "ms", "within ±3", lambda v: abs(v) <= 3, 1),
    ("landing seen vs beat heard, p95, 50 fps", "desktop_window", "seen_vs_heard_50fps_p95_ms", "ms", "<= 10",
     lambda v: v <= 10.01, 1),
    ("landing seen vs beat heard, max, 50 fps", "desktop_window", "seen_vs_heard_50fps_max_ms", "ms", "(shown)",
     lambda v: True, 1),
    ("landing seen vs beat heard, the game's own figure apart by, 50 fps", "desktop_window",
     "seen_vs_heard_game_disagrees_by_ms_50fps", "ms", "<= 3", lambda v: v <= 3, 1),
    ("sync calibration error, worst over 0-150 ms of latency", "sync_calibration", "calibration_error_max_ms", "ms",
     "<= 2", lambda v: v <= 2, 1),
    ("audio clock jitter", "desktop_audio", "BM_SongClockOnTheDummyDevice/iterations:1/real_time:jitter_ms", "ms",
     "< 1", lambda v: v < 1, 1),
    # Headless, the song clock is exact and a landing shows in the frame after it: one frame by construction.
    ("sync error, worst (song 0, headless: one frame by construction)", "autoplay_run",
     "BM_WholeSongHeadless/0/iterations:3:max_sync_error_ms", "ms", "-", None, 1),
    ("sync error, mean (song 0, headless)", "autoplay_run", "BM_WholeSongHeadless/0/iterations:3:mean_sync_error_ms",
     "ms", "-", None, 1),
    ("page size before songs, gzip", "@web_page", "page_compressed_mb", "MB", "< 3", lambda v: v < 3, 1),
    ("page: navigation to first frame", "@web_page", "first_frame_ms", "ms", "-", None, 1),
    ("page fps, 390 × 844 × DPR 1 (SwiftShader)", "@web_page", "fps_390x844_dpr1", "fps", "-", None, 1),
    ("page fps, 390 × 844 × DPR 3 (SwiftShader)", "@web_page", "fps_390x844_dpr3", "fps", "-", None, 1),
    ("page: landing frame vs beat, mean (audio context clock)", "@web_page", "landing_vs_beat_mean_ms", "ms", "-",
     None, 1),
    ("page: landing frame vs beat, worst (audio context clock)", "@web_page", "landing_vs_beat_max_ms", "ms", "-",
     None, 1),
]

PLAIN_LINE = re.compile(r"^\s*([A-Za-z_][\w./-]*)\s*[:=]?\s+(-?\d+(?:\.\d+)?(?:[eE][-+]?\d+)?)\b")


def run_program(path):
    """Every figure a program prints, by key; empty when it cannot run."""
    figures = {}
    try:
        done = subprocess.run([path, "--benchmark_format=json"], capture_output=True, text=True, timeout=900)
    except (OSError, subprocess.TimeoutExpired) as error:
        print(f"  {os.path.basename(path)}: {error}", file=sys.stderr)
        return figures
    try:
        report = json.loads(done.stdout)
        for bench in report.get("benchmarks", []):
            if bench.get("error_occurred"):
                continue
            name = bench["name"]
            for key, value in bench.items():
                if isinstance(value, (int, float)) and not isinstance(value, bool):
                    figures[f"{name}:{key}"] = float(value)
        return figures
    except (json.JSONDecodeError, KeyError, TypeError):
        pass
    return plain_figures(done.stdout)


def plain_figures(text):
    """The "<key> <number> [unit]" lines of a program's output, by key."""
    figures = {}
    for line in text.splitlines():
        match = PLAIN_LINE.match(line)
        if match:
            figures[match.group(1)] = float(match.group(2))
    return figures


# Runs one command as a child of its own and prints its exit code, peak memory (kB) and wall time (ms): the peak
# of this script's children would include every earlier benchmark program.
PROBE = ("import resource, subprocess, sys, time\n"
         "start = time.monotonic()\n"
         "done = subprocess.run(sys.argv[1:], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)\n"
         "wall = (time.monotonic() - start) * 1000\n"
         "print(done.returncode, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, wall)\n"
         "print(done.stdout.strip().splitlines()[-1] if done.stdout.strip() else '{}')")


def run_binary(command, env=None):
    """(exit code, peak kB, wall ms, summary dict) of one run of the game's binary, or None."""
    with tempfile.TemporaryDirectory(prefix="tumbleroo-bench-") as data:
        done = subprocess.run([sys.executable, "-c", PROBE] + command + ["--data-dir", data], capture_output=True,
                              text=True, env=env, timeout=600)
    try:
        first, last = done.stdout.splitlines()[:2]
        code, peak_kb, wall = first.split()
        summary = json.loads(last) if last.startswith("{") else {}
        return int(code), int(peak_kb), float(wall), summary
    except (ValueError, json.JSONDecodeError):
        return None


def allocations_per_frame(build, binary, library):
    """Main-thread heap allocations per frame of the binary, by the outside counter: song 0 at 50 and 100 fps."""
    counter = os.path.join(build, "bench", "alloc_counter.so")
    if not os.path.exists(counter):
        return None
    counts = []
    for fps in (50, 100):
        with tempfile.NamedTemporaryFile(prefix="tumbleroo-allocs-") as out:
            env = dict(os.environ, LD_PRELOAD=counter, TUMBLEROO_ALLOC_COUNT_FILE=out.name)
            run = run_binary([binary, "--headless", "--autoplay", "--java", library, "--fps", str(fps)], env)
            lines = dict(line.split() for line in open(out.name).read().splitlines() if line.strip())
        if not run or run[0] != 0 or "main_thread_allocations" not in lines:
            return None
        counts.append((int(lines["main_thread_allocations"]), run[3].get("frames", 0)))
    (a_short, f_short), (a_long, f_long) = counts
    return (a_long - a_short) / (f_long - f_short) if f_long > f_short else None


def first_frame_window(build, binary):
    """Exec to the first buffer swap's return in the window (an outside wrapper of the swap), min of 3."""
    wrapper = os.path.join(build, "bench", "first_swap.so")
    xvfb = shutil.which("xvfb-run")
    if not os.path.exists(wrapper) or not xvfb:
        return None
    best = None
    for _ in range(3):
        with tempfile.NamedTemporaryFile(prefix="tumbleroo-swap-") as out, \
                tempfile.TemporaryDirectory(prefix="tumbleroo-bench-") as data:
            command = ["env", f"LD_PRELOAD={wrapper}", f"TUMBLEROO_FIRST_SWAP_FILE={out.name}",
                       "TUMBLEROO_FIRST_SWAP_EXIT=1", binary, "--data-dir", data]
            subprocess.run([xvfb, "-a", "-s", "-screen 0 1280x1024x24"] + command, capture_output=True, timeout=120)
            text = open(out.name).read().split()
        if len(text) == 2:
            best = float(text[1]) if best is None else min(best, float(text[1]))
    return best


def first_frame_window_disagreement(build, binary):
    """How far the summary's first_frame_ms lies from the outside wrapper's first swap, in one window run that the
    autoplayer ends at its first frame (a screenshot at song time 0)."""
    wrapper = os.path.join(build, "bench", "first_swap.so")
    xvfb = shutil.which("xvfb-run")
    if not os.path.exists(wrapper) or not xvfb:
        return None
    with tempfile.TemporaryDirectory(prefix="tumbleroo-bench-") as data:
        swap, summary = os.path.join(data, "swap.txt"), os.path.join(data, "summary.json")
        command = ["env", f"LD_PRELOAD={wrapper}", f"TUMBLEROO_FIRST_SWAP_FILE={swap}", binary, "--autoplay",
                   "--screenshot", os.path.join(data, "shot.png"), "--at", "0", "--summary", summary,
                   "--data-dir", os.path.join(data, "record")]
        subprocess.run([xvfb, "-a", "-s", "-screen 0 1280x1024x24"] + command, capture_output=True, timeout=120)
        try:
            outside = float(open(swap).read().split()[1])
            own = json.load(open(summary))["first_frame_ms"]
        except (OSError, IndexError, ValueError, KeyError, TypeError, json.JSONDecodeError):
            return None
    return abs(own - outside) if own is not None else None


def process_figures(build):
    """Figures of the game's own binary as a user starts it (headless, song 0, the default services library)."""
    binary = os.path.join(build, "src", "tumbleroo")
    if not os.access(binary, os.X_OK):
        return {}
    figures = {}
    runs = [run_binary([binary, "--headless", "--autoplay"]) for _ in range(3)]
    runs = [r for r in runs if r and r[0] == 0]
    if runs:
        figures["whole_process_ms"] = min(r[2] for r in runs)
        figures["peak_rss_mb"] = min(r[1] for r in runs) / 1024.0
        first = [r[3]["first_frame_ms"] for r in runs if r[3].get("first_frame_ms") is not None]
        if first:
            figures["first_frame_headless_ms"] = min(first)
    for library in ("jni", "simulated"):
        per_frame = allocations_per_frame(build, binary, library)
        if per_frame is not None:
            figures[f"allocations_per_frame_{library}"] = per_frame
    window = first_frame_window(build, binary)
    if window is not None:
        figures["first_frame_window_ms"] = window
    disagreement = first_frame_window_disagreement(build, binary)
    if disagreement is not None:
        figures["first_frame_window_disagreement_ms"] = disagreement
    return figures


def web_page():
    """The page's figures (bench/web_page.mjs in headless Chromium); empty when the page is not built."""
    here = os.path.dirname(os.path.abspath(__file__))
    if not os.path.exists(os.path.join(here, "..", "build-web", "page", "tumbleroo.wasm")):
        return {}
    try:
        done = subprocess.run(["node", os.path.join(here, "web_page.mjs")], capture_output=True, text=True,
                              timeout=600)
    except (OSError, subprocess.TimeoutExpired) as error:
        print(f"  web_page: {error}", file=sys.stderr)
        return {}
    return plain_figures(done.stdout)


def main():
    build = sys.argv[1]
    write_results = "--no-results" not in sys.argv
    programs = {}
    for row in ROWS:
        program = row[1]
        if program in programs:
            continue
        if program == "@process":
            programs[program] = process_figures(build)
            continue
        if program == "@web_page":
            programs[program] = web_page()
            continue
        path = os.path.join(build, "bench", "bench_" + program)
        programs[program] = run_program(path) if os.access(path, os.X_OK) else None

    lines = []
    cells = []
    width = max(len(row[0]) for row in ROWS)
    header = f"{'figure':<{width}}  {'value':>12}  {'unit':<12} {'goal':<10} met"
    lines.append(header)
    lines.append("-" * len(header))
    for label, program, key, unit, goal, check, scale in ROWS:
        figures = programs.get(program)
        if not figures or key not in figures:
            lines.append(f"{label:<{width}}  {'not measured':>12}  {unit:<12} {goal:<10} -")
            cells.append("not measured")
            continue
        value = figures[key] * scale
        shown = f"{value:.3g}" if abs(value) < 100 else f"{value:.0f}"
        met = "-" if check is None else "yes" if check(value) else "NO"
        lines.append(f"{label:<{width}}  {shown:>12}  {unit:<12} {goal:<10} {met}")
        cells.append(shown)
    print("\n".join(lines))

    if not write_results:
        return
    results = os.path.join(os.path.dirname(os.path.abspath(__file__)), "RESULTS.md")
    columns = ["date", "commit"] + [f"{label} ({unit})" for label, _, _, unit, _, _, _ in ROWS]
    table_header = "| " + " | ".join(columns) + " |"
    existing = open(results).read() if os.path.exists(results) else (
        "# Benchmark results\n\nOne row per run of `scripts/bench` (the table it prints names the goals). A new "
        "header starts wherever the set of figures changed.\n")
    headers = [line for line in existing.splitlines() if line.startswith("| date |")]
    commit = subprocess.run(["git", "rev-parse", "--short", "HEAD"], capture_output=True, text=True).stdout.strip()
    row = "| " + " | ".join([datetime.datetime.now().strftime("%Y-%m-%d %H:%M"), commit or "?"] + cells) + " |"
    with open(results, "w") as out:
        out.write(existing.rstrip("\n") + "\n")
        if not headers or headers[-1] != table_header:
            out.write("\n" + table_header + "\n|" + "---|" * len(columns) + "\n")
        out.write(row + "\n")


if __name__ == "__main__":
    main()
