#!/usr/bin/env python3
"""Writes the program's event sounds: short tone sequences, 22050 Hz, 16-bit mono."""
import math, struct, wave

RATE = 22050

def tone(freq, ms, volume=0.35):
    n = int(RATE * ms / 1000)
    out = []
    for i in range(n):
        env = min(1.0, i / 300.0, (n - i) / 600.0)
        s = math.sin(2 * math.pi * freq * i / RATE) + 0.3 * math.sin(4 * math.pi * freq * i / RATE)
        out.append(int(32767 * volume * env * s / 1.3))
    return out

def write(name, notes):
    samples = []
    for freq, ms in notes:
        samples += tone(freq, ms) if freq else [0] * int(RATE * ms / 1000)
    with wave.open(name, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", s) for s in samples))

write("StartAuf.wav", [(523, 110), (659, 110), (784, 110), (1047, 220)])
write("InfoSFT.wav", [(880, 90), (0, 30), (1175, 140)])
write("InfoFanfare.wav", [(523, 120), (523, 80), (659, 120), (784, 160), (0, 40), (659, 100), (784, 320)])
write("EndeBYE.wav", [(784, 120), (659, 120), (523, 120), (392, 260)])
