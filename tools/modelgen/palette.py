"""The colours of the bodies: one strong colour per animal, one for the enemy humans.

Lightness is spread from dark (Gorilla) to light (Lizard) and hues alternate between the blue
and the yellow side, the axis red-green colour blindness keeps, so the nine read apart with the
common colour-vision deficiencies too. `report()` prints the closest pairs as CIELAB distances,
for normal vision and simulated protanopia, deuteranopia and tritanopia (Machado et al. 2009,
full severity): `python3 tools/make_models.py --palette`.
"""
import itertools
import math

HEX = {
    "Worm": "#FBB0CF",       # light pink
    "Gorilla": "#514C60",    # charcoal violet
    "Dino": "#45BCE0",       # sky blue
    "Crocodile": "#3A6A1E",  # dark green
    "Godzilla": "#2A48A0",   # deep blue
    "Lizard": "#F2DC3C",     # yellow
    "Tiger": "#F08A1E",      # orange
    "Snake": "#A070E6",      # violet
    "Rhino": "#8C96A8",      # slate grey
    "EnemyHuman": "#FF6060",  # coral red: the enemies, warm like every hazard on the track
}


def rgba(name):
    h = HEX[name]
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (1, 3, 5)) + (1.0,)


_SIMULATIONS = {
    "normal": ((1, 0, 0), (0, 1, 0), (0, 0, 1)),
    "protanopia": ((0.152286, 1.052583, -0.204868), (0.114503, 0.786281, 0.099216), (-0.003882, -0.048116, 1.051998)),
    "deuteranopia": ((0.367322, 0.860646, -0.227968), (0.280085, 0.672501, 0.047413), (-0.011820, 0.042940, 0.968881)),
    "tritanopia": ((1.255528, -0.076749, -0.178779), (-0.078411, 0.930809, 0.147602), (0.004733, 0.691367, 0.303900)),
}


def _linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def _lab(linear_rgb):
    r, g, b = [min(max(c, 0.0), 1.0) for c in linear_rgb]
    x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047
    y = 0.2126 * r + 0.7152 * g + 0.0722 * b
    z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883

    def f(t):
        return t ** (1.0 / 3.0) if t > 0.008856 else 7.787 * t + 16.0 / 116.0
    return (116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z)))


def lightness(name):
    return _lab([_linear(c) for c in rgba(name)[:3]])[0]


def report():
    lines = []
    for name in HEX:
        lines.append("%-11s %s  L* %3.0f" % (name, HEX[name], lightness(name)))
    for vision, m in _SIMULATIONS.items():
        labs = {}
        for name in HEX:
            lin = [_linear(c) for c in rgba(name)[:3]]
            labs[name] = _lab([sum(m[i][j] * lin[j] for j in range(3)) for i in range(3)])
        pairs = sorted((math.dist(labs[a], labs[b]), a, b) for a, b in itertools.combinations(HEX, 2))
        lines.append("%-12s closest: %s" % (vision, ", ".join("%s/%s %.0f" % (a, b, d) for d, a, b in pairs[:3])))
    return "\n".join(lines)
