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
import subprocess
import sys
import tempfile

# label, program (without "bench_"), key, unit, goal text, goal check, scale applied to the raw value
ROWS = [
    ("beat-map parsing, 10 k beats", "beat_map_parse", "BM_ParseBeatMap/10000:beats_per_second", "M beats/s",
     ">= 5", lambda v: v >= 5, 1e-6),
    ("beat-map parsing, 1 M beats", "beat_map_parse", "BM_ParseBeatMap/1000000:beats_per_second", "M beats/s",
     ">= 5", lambda v: v >= 5, 1e-6),
    ("open a 1 M-beat song until its track is ready", "million_beats",
     "BM_OpenAMillionBeatSong/iterations:3/real_time:real_time", "ms", "< 1000", lambda v: v < 1000, 1),
    ("peak memory with a 1 M-beat song open", "million_beats",
     "BM_OpenAMillionBeatSong/iterations:3/real_time:peak_rss_mb", "MB", "<= 256", lambda v: v <= 256, 1),
    ("frame cost at 10 k beats", "play_frame", "frame_cost_10k_us", "µs", "< 5", lambda v: v < 5, 1),
    ("heap allocations in play frames, 10 k beats", "play_frame", "allocations_in_play_frames_10k_beats",
     "allocations", "0", lambda v: v == 0, 1),
    ("heap allocations per idle engine frame", "engine_frame",
     "BM_AllocationsPerSteadyFrame/iterations:200:allocations_per_frame", "allocations", "0", lambda v: v == 0, 1),
    ("engine frame of 1,000 idle objects", "engine_frame", "BM_FrameOf1000IdleObjects:real_time", "µs", "<= 200",
     lambda v: v <= 200, 1),
    ("headless whole song (song 0, wall time)", "autoplay_run", "BM_WholeSongHeadless/0/iterations:3:real_time",
     "ms", "< 500", lambda v: v < 500, 1),
    ("record save (write, sync, rename)", "record_io", "BM_SaveRecord/real_time:real_time", "ms", "<= 50",
     lambda v: v <= 50, 1),
    ("record load (read, parse, check)", "record_io", "BM_LoadRecord/real_time:real_time", "ms", "<= 10",
     lambda v: v <= 10, 1),
    ("peak memory of a headless run (song 0)", "@headless_peak", "peak_rss_mb", "MB", "<= 64", lambda v: v <= 64, 1),
    ("start-up to first frame, headless", "play_frame", "startup_to_first_frame_ms", "ms", "< 50",
     lambda v: v < 50, 1),
    ("start-up to first frame, window", "desktop_render", "BM_OpenToFirstFrame/iterations:5/manual_time:first_frame_ms",
     "ms", "< 250", lambda v: v < 250, 1),
    ("window fps, 540 × 960", "desktop_render", "BM_DesktopPlayFrame/min_time:3.000/real_time:fps", "fps", ">= 100",
     lambda v: v >= 100, 1),
    ("window fps, 540 × 960 (the game scene)", "desktop_window", "fps_540x960", "fps", ">= 50", lambda v: v >= 50, 1),
    ("window fps, 1080 × 1920 (the game scene)", "desktop_window", "fps_1080x1920", "fps", ">= 50",
     lambda v: v >= 50, 1),
    ("frame interval p50, paced at 60 fps", "desktop_window", "frame_interval_p50_ms_60fps", "ms", "16.7",
     lambda v: abs(v - 16.667) < 0.5, 1),
    ("frame interval p99, paced at 60 fps", "desktop_window", "frame_interval_p99_ms_60fps", "ms", "<= 18.3",
     lambda v: v <= 18.33, 1),
    ("landing seen vs beat heard, mean, 60 fps", "desktop_window", "shown_vs_heard_60fps_mean_ms", "ms", "<= 5",
     lambda v: v <= 5, 1),
    ("landing seen vs beat heard, worst, 60 fps", "desktop_window", "shown_vs_heard_60fps_max_ms", "ms", "<= 8.3",
     lambda v: v <= 8.34, 1),
    ("audio clock jitter", "desktop_audio", "BM_SongClockOnTheDummyDevice/iterations:1/real_time:jitter_ms", "ms",
     "< 1", lambda v: v < 1, 1),
    ("page size before songs, gzip", "@web_page", "page_compressed_mb", "MB", "< 3", lambda v: v < 3, 1),
    ("page: navigation to first frame", "@web_page", "first_frame_ms", "ms", "< 3000", lambda v: v < 3000, 1),
    ("page fps, 390 × 844 × DPR 1 (SwiftShader)", "@web_page", "fps_390x844_dpr1", "fps", ">= 50",
     lambda v: v >= 50, 1),
    ("page fps, 390 × 844 × DPR 3 (SwiftShader)", "@web_page", "fps_390x844_dpr3", "fps", ">= 30",
     lambda v: v >= 30, 1),
    ("page: landing frame vs beat, mean (audio context clock)", "@web_page", "landing_vs_beat_mean_ms", "ms",
     "<= 8.3", lambda v: v <= 8.34, 1),
    ("page: landing frame vs beat, worst (audio context clock)", "@web_page", "landing_vs_beat_max_ms", "ms",
     "<= 20", lambda v: v <= 20, 1),
    ("sync error, worst (song 0)", "autoplay_run", "BM_WholeSongHeadless/0/iterations:3:max_sync_error_ms", "ms",
     "0 to 20", lambda v: 0 <= v <= 20.001, 1),
    ("sync error, mean (song 0)", "autoplay_run", "BM_WholeSongHeadless/0/iterations:3:mean_sync_error_ms", "ms",
     "0 to 20", lambda v: 0 <= v <= 20.001, 1),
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


def headless_peak(build):
    """Peak resident memory of one headless autoplayed run of song 0, from the game's own binary."""
    binary = os.path.join(build, "src", "tumbleroo")
    if not os.access(binary, os.X_OK):
        return {}
    # A child of its own measures the run: the peak of this script's children would include every earlier
    # benchmark program.
    probe = ("import resource, subprocess, sys\n"
             "done = subprocess.run(sys.argv[1:], capture_output=True)\n"
             "print(done.returncode, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)")
    with tempfile.TemporaryDirectory(prefix="tumbleroo-bench-") as data:
        done = subprocess.run([sys.executable, "-c", probe, binary, "--headless", "--autoplay", "--data-dir", data],
                              capture_output=True, text=True)
    try:
        code, peak_kb = (int(x) for x in done.stdout.split())
    except ValueError:
        return {}
    return {"peak_rss_mb": peak_kb / 1024.0} if code == 0 else {}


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
        if program == "@headless_peak":
            programs[program] = headless_peak(build)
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
        lines.append(f"{label:<{width}}  {shown:>12}  {unit:<12} {goal:<10} {'yes' if check(value) else 'NO'}")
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
