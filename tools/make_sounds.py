#!/usr/bin/env python3
"""The game's sounds, synthesised: short, soft, pitched effects and a light music loop, written
as 16-bit mono WAV files into content/Audio (checked in, so nothing runs this at build time).

    tools/make_sounds.py            # writes every sound
    tools/make_sounds.py PickUp     # only the named ones

Every effect starts with a few milliseconds of attack and ends in silence (no clicks on
repeat), peaks well below full scale (the game sums many at once), and keeps to sine and
triangle tones with gentle noise, so nothing is harsh when it plays many times a minute. The
game pitches them further (combos, grades). Only the standard library is used.
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "Audio")


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def mix_into(buffer, samples, at=0.0, gain=1.0):
    start = int(at * RATE)
    if len(buffer) < start + len(samples):
        buffer.extend([0.0] * (start + len(samples) - len(buffer)))
    for i, s in enumerate(samples):
        buffer[start + i] += s * gain


def envelope(n, attack=0.005, release=None, decay=8.0):
    """Soft attack, exponential decay, and a short fade to exactly zero at the end."""
    out = []
    a = max(1, int(attack * RATE))
    r = max(1, int((release or 0.02) * RATE))
    for i in range(n):
        t = i / RATE
        e = math.exp(-decay * t)
        if i < a:
            e *= i / a
        if i > n - r:
            e *= max(0.0, (n - i) / r)
        out.append(e)
    return out


def tone(freq_from, seconds, freq_to=None, shape="sine", decay=8.0, attack=0.005, vibrato=0.0):
    n = int(seconds * RATE)
    env = envelope(n, attack=attack, decay=decay)
    out, phase = [], 0.0
    freq_to = freq_to if freq_to is not None else freq_from
    for i in range(n):
        k = i / max(1, n - 1)
        f = freq_from * (freq_to / freq_from) ** k
        if vibrato:
            f *= 1.0 + vibrato * math.sin(2 * math.pi * 5.5 * i / RATE)
        phase += 2 * math.pi * f / RATE
        if shape == "sine":
            v = math.sin(phase)
        elif shape == "triangle":
            v = 2.0 / math.pi * math.asin(math.sin(phase))
        else:  # soft: a sine with a touch of its octave
            v = 0.8 * math.sin(phase) + 0.2 * math.sin(2 * phase)
        out.append(v * env[i])
    return out


def noise(seconds, decay=10.0, smooth=0.6, seed=1):
    """Noise through a one-pole low-pass (`smooth` near 1 is darker)."""
    rng = random.Random(seed)
    n = int(seconds * RATE)
    env = envelope(n, attack=0.002, decay=decay)
    out, y = [], 0.0
    for i in range(n):
        y = smooth * y + (1 - smooth) * rng.uniform(-1, 1)
        out.append(y * env[i] * 2.0)
    return out


def note(name):
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    base, octave = name[0], int(name[-1])
    semis = names[base] + (1 if "#" in name else 0) - (1 if "b" in name[1:-1] else 0) + 12 * (octave - 4)
    return 440.0 * 2 ** (semis / 12)


def normalise(samples, peak):
    top = max(1e-9, max(abs(s) for s in samples))
    return [s * peak / top for s in samples]


def effects():
    out = {}
    b = tone(note("E6"), 0.16, note("B6"), decay=18)
    mix_into(b, tone(note("B6"), 0.12, decay=22), 0.03, 0.5)
    out["PickUp"] = normalise(b, 0.5)

    b = []
    for i, n in enumerate(("C5", "E5", "G5", "C6")):
        mix_into(b, tone(note(n), 0.28, shape="triangle", decay=9), 0.06 * i, 0.8)
    out["GateGood"] = normalise(b, 0.5)

    b = []
    for i, n in enumerate(("G4", "Eb4", "C4")):
        mix_into(b, tone(note(n), 0.3, note(n) * 0.97, shape="soft", decay=7), 0.09 * i)
    out["GateBad"] = normalise(b, 0.45)

    b = tone(150, 0.2, 55, decay=16)
    mix_into(b, noise(0.08, decay=40, smooth=0.8, seed=2), 0, 0.35)
    out["Hit"] = normalise(b, 0.6)

    b = []
    for i, n in enumerate(("C5", "G5", "C6", "E6", "G6")):
        mix_into(b, tone(note(n), 0.5, shape="triangle", decay=5, vibrato=0.004), 0.07 * i, 0.7)
    mix_into(b, tone(note("C4"), 0.6, note("C5"), shape="sine", decay=4), 0, 0.5)
    out["GradeChange"] = normalise(b, 0.5)

    b = tone(220, 0.11, 95, decay=25)
    mix_into(b, noise(0.05, decay=60, smooth=0.5, seed=3), 0, 0.4)
    out["FightHit"] = normalise(b, 0.5)

    b = noise(0.8, decay=5, smooth=0.85, seed=4)
    mix_into(b, tone(70, 0.7, 40, decay=5), 0, 0.9)
    mix_into(b, noise(0.3, decay=14, smooth=0.3, seed=5), 0.02, 0.25)
    out["GateBreach"] = normalise(b, 0.6)

    b = noise(0.55, decay=7, smooth=0.9, seed=6)
    mix_into(b, tone(90, 0.45, 45, decay=8), 0, 0.8)
    out["HouseExplosion"] = normalise(b, 0.55)

    rng = random.Random(7)
    b = silence(0.9)
    for i in range(14):
        f = note(rng.choice(("C6", "E6", "G6", "A6", "C7", "D7")))
        mix_into(b, tone(f, 0.12, decay=28), rng.uniform(0.0, 0.72), rng.uniform(0.4, 0.9))
    out["Confetti"] = normalise(b, 0.4)

    b = tone(660, 0.05, 520, decay=60, attack=0.002)
    out["ButtonPress"] = normalise(b, 0.35)

    b = tone(note("B5"), 0.12, decay=20)
    mix_into(b, tone(note("E6"), 0.45, decay=7, shape="soft"), 0.08)
    out["Reward"] = normalise(b, 0.5)
    return out


def music():
    """Four bars at 120 beats a minute (8 s), C - Am - F - G: a soft bass, a pad and a plucked
    arpeggio. Every note ends inside the loop, so it joins itself without a seam."""
    beat = 0.5
    bars = [("C3", ("C4", "E4", "G4")), ("A2", ("A3", "C4", "E4")), ("F2", ("F3", "A3", "C4")), ("G2", ("G3", "B3", "D4"))]
    b = silence(len(bars) * 4 * beat)
    for bar, (bass, chord) in enumerate(bars):
        t0 = bar * 4 * beat
        for k in range(2):
            mix_into(b, tone(note(bass), 2 * beat * 0.95, shape="sine", decay=1.5, attack=0.02), t0 + 2 * k * beat, 0.55)
        for n in chord:
            mix_into(b, tone(note(n), 4 * beat * 0.98, shape="sine", decay=0.6, attack=0.15), t0, 0.12)
        arp = list(chord) + [chord[1]]
        for step in range(8):
            n = arp[step % 4]
            f = note(n) * 2
            mix_into(b, tone(f, beat * 0.9, shape="triangle", decay=9), t0 + step * beat / 2, 0.22)
    return normalise(b, 0.45)


def write(name, samples):
    path = os.path.join(ROOT, name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))


def main(names):
    os.makedirs(ROOT, exist_ok=True)
    sounds = effects()
    sounds["Music"] = music()
    for name, samples in sounds.items():
        if not names or name in names:
            write(name, samples)


if __name__ == "__main__":
    main(set(sys.argv[1:]))
