#!/usr/bin/env python3
"""The seams of pauses in a recording of SDL's disk audio driver (the game's float stereo): for every
silence of 0.3 to 5 s between two stretches of sound, how the sound left and came back (the loudness in 5 ms
steps, and the largest sample-to-sample jump next to the silence), and whether what came back had been heard
already (the best match of its first 10 ms within the 200 ms before the silence: a repeat scores about 1).

Usage: pause_seam.py FILE.raw [RATE]"""
import array
import math
import sys


MIN_GAP = 0.3


def main():
    path = sys.argv[1]
    rate = int(sys.argv[2]) if len(sys.argv) > 2 else 44100
    samples = array.array("f")
    with open(path, "rb") as f:
        samples.frombytes(f.read())
    left = samples[0::2]
    n = len(left)
    quiet = 1e-4  # a sample this small counts as silence
    i = 0
    while i < n:
        if abs(left[i]) > quiet:
            i += 1
            continue
        j = i
        while j < n and abs(left[j]) <= quiet:
            j += 1
        gap = (j - i) / rate
        if MIN_GAP <= gap <= 5.0 and i > rate // 5 and j < n - rate // 5:
            report(left, i, j, rate)
        i = j + 1


def rms(xs):
    return math.sqrt(sum(x * x for x in xs) / max(1, len(xs)))


def report(x, start, end, rate):
    step = rate // 200
    print(f"silence at {start / rate:.3f} s for {(end - start) / rate * 1000:.1f} ms")
    before = [round(1000 * rms(x[start - (k + 1) * step:start - k * step])) for k in reversed(range(8))]
    after = [round(1000 * rms(x[end + k * step:end + (k + 1) * step])) for k in range(8)]
    print("  loudness (thousandths) over the 40 ms before, 5 ms steps:", before)
    print("  loudness (thousandths) over the 40 ms after, 5 ms steps: ", after)
    edge = max(abs(x[k] - x[k - 1]) for k in list(range(start - step, start + 1)) + list(range(end, end + step)))
    print(f"  largest jump between samples at the edges: {edge:.4f}")
    # Take the first 10 ms of the returning sound, and look for it before the silence.
    probe_at = end
    probe = x[probe_at:probe_at + rate // 100]
    norm_p = math.sqrt(sum(v * v for v in probe)) or 1.0
    best, best_at = 0.0, 0
    for off in range(start - rate // 5, start - len(probe)):
        window = x[off:off + len(probe)]
        norm_w = math.sqrt(sum(v * v for v in window)) or 1.0
        c = sum(a * b for a, b in zip(probe, window)) / (norm_p * norm_w)
        if c > best:
            best, best_at = c, off
    print(f"  best match of the returning sound before the silence: {best:.3f} "
          f"({(start - best_at) / rate * 1000:.1f} ms before it)")


if __name__ == "__main__":
    main()
