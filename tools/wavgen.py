#!/usr/bin/env python3
"""Makes the game's short sound effects as 16-bit mono WAV files.

usage: python3 tools/wavgen.py [OUT_DIR]   (default: assets/Sounds next to this script)
The sounds are drawn from a fixed random seed, so the files come out the same each run.
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050


def envelope(t, length, attack=0.005, decay_power=2.0):
    if t < attack:
        return t / attack
    return max(0.0, 1.0 - (t - attack) / (length - attack)) ** decay_power


def render(length, voice):
    return [voice(i / RATE, length) for i in range(int(length * RATE))]


def gunshot(rng):
    def v(t, n):
        noise = rng.uniform(-1, 1)
        thump = math.sin(2 * math.pi * 90 * t) * math.exp(-t * 25)
        return 0.8 * envelope(t, n, 0.002, 4) * (0.7 * noise + 0.5 * thump)
    return render(0.35, v)


def shotgun(rng):
    """A wider, lower blast than the gunshot, with a longer tail of pellets."""
    def v(t, n):
        noise = rng.uniform(-1, 1)
        thump = math.sin(2 * math.pi * 60 * t) * math.exp(-t * 14)
        return 0.9 * envelope(t, n, 0.003, 3) * (0.8 * noise + 0.6 * thump)
    return render(0.5, v)


def click(rng):
    return render(0.06, lambda t, n: 0.6 * envelope(t, n, 0.001, 3) * math.sin(2 * math.pi * 1800 * t))


def coin(rng):
    def v(t, n):
        f = 988 if t < 0.08 else 1319
        return 0.5 * envelope(t, n, 0.003, 1.5) * (1 if math.sin(2 * math.pi * f * t) > 0 else -1) * 0.6
    return render(0.4, v)


def shatter(rng):
    def v(t, n):
        crack = rng.uniform(-1, 1) * math.exp(-t * 12)
        ring = sum(math.sin(2 * math.pi * f * t) for f in (2100, 3300, 4700)) / 3 * math.exp(-t * 8)
        return 0.7 * envelope(t, n, 0.001, 1.5) * (0.7 * crack + 0.4 * ring)
    return render(0.5, v)


def arpeggio(notes, step, tone=1.0):
    def v(t, n):
        k = min(int(t / step), len(notes) - 1)
        local = t - k * step
        return 0.45 * envelope(local, step if k < len(notes) - 1 else n - k * step, 0.005, 1.2) * \
            math.sin(2 * math.pi * notes[k] * tone * t)
    return v


def win(rng):
    return render(0.8, arpeggio([523, 659, 784, 1047], 0.15))


def lose(rng):
    return render(0.9, arpeggio([392, 330, 262, 196], 0.2))


def hit(rng):
    def v(t, n):
        f = 600 * math.exp(-t * 10) + 120
        return 0.7 * envelope(t, n, 0.001, 2) * (0.6 * math.sin(2 * math.pi * f * t) + 0.3 * rng.uniform(-1, 1))
    return render(0.2, v)


def music(rng):
    # A soft two-chord pad that loops without a click: whole cycles of every partial.
    length = 4.0
    chords = [(220, 277.18, 329.63), (196, 246.94, 293.66)]
    def v(t, n):
        chord = chords[int(t / 2) % 2]
        fade = min(1.0, (t % 2) / 0.05, (2 - t % 2) / 0.05)
        return 0.18 * fade * sum(math.sin(2 * math.pi * f * t) for f in chord) / 3
    return render(length, v)


def move(rng):
    # A short soft whoosh: filtered noise that swells and fades.
    state = [0.0]
    def v(t, n):
        state[0] = 0.85 * state[0] + 0.15 * rng.uniform(-1, 1)
        return 0.9 * math.sin(math.pi * t / n) * state[0]
    return render(0.18, v)


def merge(rng):
    # A rising sweep with a shimmer: two guns becoming one.
    def v(t, n):
        f = 300 + 900 * t / n
        return 0.4 * envelope(t, n, 0.01, 1.0) * (math.sin(2 * math.pi * f * t) + 0.3 * math.sin(2 * math.pi * 3 * f * t))
    return render(0.5, v)


def trash(rng):
    # A crumple: bursts of noise falling off.
    def v(t, n):
        burst = 1.0 if (int(t * 60) % 3) else 0.4
        return 0.6 * envelope(t, n, 0.002, 2.5) * burst * rng.uniform(-1, 1)
    return render(0.35, v)


def count_down(rng):
    # One tick of the last seconds: a short high beep.
    return render(0.15, lambda t, n: 0.55 * envelope(t, n, 0.002, 1.5) * math.sin(2 * math.pi * 1320 * t))


def ouch(rng):
    # Time is up: a falling "oh-oh" of two sliding tones.
    def v(t, n):
        half = n / 2
        local = t if t < half else t - half
        f = (440 if t < half else 330) * (1 - 0.25 * local / half)
        return 0.5 * envelope(local, half, 0.01, 1.3) * (math.sin(2 * math.pi * f * t) + 0.3 * math.sin(4 * math.pi * f * t))
    return render(0.7, v)


def carnival(rng):
    # The carnival begins: a snare roll under a rising fanfare.
    fanfare = arpeggio([392, 523, 659, 784, 1047, 1319], 0.12, 1.0)
    def v(t, n):
        roll = rng.uniform(-1, 1) * (0.5 + 0.5 * math.sin(2 * math.pi * 24 * t)) * 0.25
        return fanfare(t, n) + roll * envelope(t, n, 0.01, 1.0)
    return render(1.2, v)


def cheer(rng):
    # A crowd's cheer: swelling filtered noise with a few voices in it.
    state = [0.0]
    def v(t, n):
        state[0] = 0.7 * state[0] + 0.3 * rng.uniform(-1, 1)
        voices = sum(math.sin(2 * math.pi * f * t + math.sin(7 * t + f)) for f in (310, 415, 520)) / 3
        swell = math.sin(math.pi * t / n)
        return 0.55 * swell * (0.7 * state[0] + 0.3 * voices)
    return render(1.4, v)


def yay(rng):
    # A bright rising chime for the win.
    return render(0.9, arpeggio([784, 988, 1175, 1568], 0.1, 1.0))


SOUNDS = {
    "Gunshot": gunshot,
    "Shotgun": shotgun,
    "Click": click,
    "Coin": coin,
    "Shatter": shatter,
    "Hit": hit,
    "Win": win,
    "Lose": lose,
    "Music": music,
    "Move": move,
    "Merge": merge,
    "Trash": trash,
    "CountDown": count_down,
    "Ouch": ouch,
    "Carnival": carnival,
    "Cheer": cheer,
    "Yay": yay,
}


def write(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "Sounds")
    os.makedirs(out, exist_ok=True)
    for name, make in SOUNDS.items():
        write(os.path.join(out, name + ".wav"), make(random.Random(name)))
        print(os.path.join(out, name + ".wav"))


if __name__ == "__main__":
    main()
