#!/usr/bin/python3
# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
"""Designs the decoder's filter coefficient sets and writes src/dsp/coefficients.cpp.

    /usr/bin/python3 tools/design_filters.py            # write src/dsp/coefficients.cpp
    /usr/bin/python3 tools/design_filters.py -o FILE    # write FILE instead
    /usr/bin/python3 tools/design_filters.py --report   # also print each set's figures
    /usr/bin/python3 tools/design_filters.py --fit      # refit the design parameters

Needs Debian's python3-numpy and python3-scipy.

The low-pass and band-pass sets are Parks-McClellan designs (scipy.signal.remez)
whose weights and band edges below were fitted so that the designs land on the
reference taps (REFERENCE_TAPS). The Hilbert transformer keeps its reference
taps and its odd taps in between come from a minimax linear program; the
program's result is held in HILBERT_FITTED_TAPS so that a plain run is quick and
gives the same file on every machine. --fit reruns both fits and prints the
values to paste back here; it does not write the C++ file.

Every set is made exactly symmetric (antisymmetric for the Hilbert set): one
half is computed, rounded to single precision and mirrored. Taps are printed
with nine significant digits, which gives back the same float.
"""

import argparse
import os
import sys

import numpy as np
import scipy.optimize
import scipy.signal

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUTPUT = os.path.join(HERE, "..", "src", "dsp", "coefficients.cpp")

DTMF_FREQUENCIES = (697, 770, 852, 941, 1209, 1336, 1477, 1633)

# Parks-McClellan designs: taps, sample rate, band edges in Hz, desired gain
# and weight per band.
REMEZ_DESIGNS = {
    # Low-pass ahead of the decimation by 4: flat to 2200 Hz, stopband from
    # one eighth of the rate (the Nyquist frequency after decimation).
    "DecimatorCoefficients": dict(
        taps=64, rate=44100.0, edges=(0.0, 2200.0, 5512.5, 22050.0),
        desired=(1.0, 0.0), weight=(1.0, 200.0)),
    "BandpassCoefficients": dict(
        taps=64, rate=11025.0, edges=(0.0, 300.0, 600.0, 1600.0, 1900.0, 5512.5),
        desired=(0.0, 1.0, 0.0), weight=(10.0, 1.0, 10.0)),
    # Low-pass of the complementary splitter; the high band is the delayed
    # input minus it, so a tight passband keeps the high band quiet there.
    "ComplementaryCoefficients": dict(
        taps=181, rate=11025.0, edges=(0.0, 1000.0, 1150.0, 5512.5),
        desired=(1.0, 0.0), weight=(10.0, 1.0)),
    # The same edges in Hz at 12000 Hz, where the 11025 Hz set would let
    # 1209 Hz into its transition band.
    "ComplementaryCoefficients12000": dict(
        taps=181, rate=12000.0, edges=(0.0, 1000.0, 1150.0, 6000.0),
        desired=(1.0, 0.0), weight=(10.0, 1.0)),
}

# Taps the designs have to land on (index: value), and the tap sums.
REFERENCE_TAPS = {
    "DecimatorCoefficients": {
        0: 2.20671463e-05, 1: 6.26426408e-05, 2: 0.000124624421,
        29: 0.118571565, 30: 0.144222498, 31: 0.158277079},
    "BandpassCoefficients": {
        0: -0.000287083123, 1: -0.00368790422,
        29: 0.000821818365, 30: 0.126404151, 31: 0.213059828},
    "ComplementaryCoefficients": {
        0: 0.00395092973, 1: -0.00324389734,
        88: 0.150317833, 89: 0.18466197, 90: 0.197039217},
    "HilbertCoefficients": {
        33: 0.634611189, 35: 0.206246793, 37: 0.117605701, 39: 0.0777769014,
        41: 0.0545202009, 61: 0.000688500004,
        62: 0.000327099988, 63: -3.00000011e-07, 64: 0.0},
}
REFERENCE_SUMS = {
    "DecimatorCoefficients": 0.998300736,
    "BandpassCoefficients": -0.00628594876,
    "ComplementaryCoefficients": 0.998807082,
    "HilbertCoefficients": 0.0,
}

# Hilbert transformer, 65 taps, centre 32: c[32 + m] = -c[32 - m]. The taps
# at odd distance m carry the response; REFERENCE_TAPS fixes m = 1..9, 29 and
# the outermost pairs m = 30, 31, 32. The rest, from the linear program of
# fit_hilbert(): odd m = 11..27 and the even m = 2..28 (held within
# +-HILBERT_EVEN_LIMIT).
HILBERT_TAPS = 65
HILBERT_CENTRE = 32
HILBERT_EVEN_LIMIT = 2.0999e-06  # stays within 2.1e-06 after rounding to float
HILBERT_FITTED_TAPS = {
    2: -2.09990003e-06,
    4: -2.09990003e-06,
    6: -2.09990003e-06,
    8: -2.09990003e-06,
    10: 2.09990003e-06,
    11: 0.0391117595,
    12: 2.09990003e-06,
    13: 0.0281380638,
    14: 2.09990003e-06,
    15: 0.0200998876,
    16: 2.09990003e-06,
    17: 0.0141002573,
    18: 2.09990003e-06,
    19: 0.00969764218,
    20: 2.09990003e-06,
    21: 0.00629195664,
    22: 2.09990003e-06,
    23: 0.00410375791,
    24: 2.09990003e-06,
    25: 0.00236430787,
    26: 2.09990003e-06,
    27: 0.00137668871,
    28: -2.09990003e-06,
}

# What the Hilbert program asks for (fractions of the rate, amplitudes).
HILBERT_WIDE_BAND = (0.0352, 0.4636)           # minimise the deviation here
HILBERT_NARROW_BAND_HZ = (600.0, 1700.0)       # at 11025 and 12000 Hz
HILBERT_NARROW_LIMIT = 0.000698                # 0.0007, a little margin
HILBERT_LOW_POINTS = ((100.0, 0.5060), (200.0, 0.8410), (300.0, 0.9750))  # at 11025 Hz
HILBERT_LOW_TOLERANCE = 0.00045                # they round to three decimals


def to_float32(values):
    return np.asarray(values, dtype=np.float64).astype(np.float32)


def symmetric_from(h):
    """Average the two halves, round to float and mirror, so c[k] == c[N-1-k]."""
    h = np.asarray(h, dtype=np.float64)
    n = len(h)
    half = to_float32((h[: (n + 1) // 2] + h[::-1][: (n + 1) // 2]) / 2.0)
    out = np.empty(n, dtype=np.float32)
    out[: len(half)] = half
    out[n - len(half):] = half[::-1]
    return out


def remez_design(taps, rate, edges, desired, weight):
    return scipy.signal.remez(taps, list(edges), list(desired), weight=list(weight),
                              fs=rate, maxiter=500)


def design_remez(name):
    return symmetric_from(remez_design(**REMEZ_DESIGNS[name]))


def hilbert_upper_half(fitted):
    """c[32 + m] for m = 1..32 from the reference and the fitted taps."""
    upper = np.zeros(HILBERT_CENTRE + 1)
    for index, value in REFERENCE_TAPS["HilbertCoefficients"].items():
        upper[index - HILBERT_CENTRE] = value
    for m, value in fitted.items():
        upper[m] = value
    return upper


def design_hilbert(fitted=None):
    upper = to_float32(hilbert_upper_half(HILBERT_FITTED_TAPS if fitted is None else fitted))
    out = np.zeros(HILBERT_TAPS, dtype=np.float32)
    for m in range(1, HILBERT_CENTRE + 1):
        out[HILBERT_CENTRE + m] = upper[m]
        out[HILBERT_CENTRE - m] = -upper[m]
    return out


def hilbert_free_distances():
    odd = [m for m in range(11, 28, 2)]
    even = [m for m in range(2, 29, 2)]
    return odd, even


def fit_hilbert():
    """Minimax fit of the free Hilbert taps as a linear program.

    Amplitude A(f) = 2 sum_m c[32+m] sin(2 pi f m). Minimise the largest
    |A - 1| over the wide band, with |A - 1| held within the narrow limit over
    600-1700 Hz at both rates, the low-frequency amplitudes held to their
    values, the even taps within +-HILBERT_EVEN_LIMIT and the odd taps falling
    with distance.
    """
    odd, even = hilbert_free_distances()
    free = odd + even
    base_upper = hilbert_upper_half({})
    ms = np.arange(1, HILBERT_CENTRE + 1)

    def basis(f, distances):
        return 2.0 * np.sin(2.0 * np.pi * np.outer(f, distances))

    def fixed_response(f):
        return basis(f, ms) @ base_upper[1:]

    n_vars = len(free) + 1  # the free taps, then the deviation bound t
    rows, rhs = [], []

    def bound_band(f, limit):
        # -limit <= fixed + M x - 1 <= limit, with limit = t when None.
        m = basis(f, free)
        b = fixed_response(f) - 1.0
        t_col = np.full((len(f), 1), -1.0 if limit is None else 0.0)
        lim = 0.0 if limit is None else limit
        rows.append(np.hstack([m, t_col]))
        rhs.append(lim - b)
        rows.append(np.hstack([-m, t_col]))
        rhs.append(lim + b)

    bound_band(np.linspace(*HILBERT_WIDE_BAND, 6000), None)
    narrow = [np.linspace(HILBERT_NARROW_BAND_HZ[0] / r, HILBERT_NARROW_BAND_HZ[1] / r, 2000)
              for r in (11025.0, 12000.0)]
    narrow.append(np.array(DTMF_FREQUENCIES) / 11025.0)
    narrow.append(np.array(DTMF_FREQUENCIES) / 12000.0)
    bound_band(np.concatenate(narrow), HILBERT_NARROW_LIMIT)

    f_low = np.array([p[0] for p in HILBERT_LOW_POINTS]) / 11025.0
    target = np.array([p[1] for p in HILBERT_LOW_POINTS])
    m_low = basis(f_low, free)
    b_low = fixed_response(f_low)
    zero = np.zeros((len(f_low), 1))
    rows.append(np.hstack([m_low, zero]))
    rhs.append(target + HILBERT_LOW_TOLERANCE - b_low)
    rows.append(np.hstack([-m_low, zero]))
    rhs.append(b_low - target + HILBERT_LOW_TOLERANCE)

    # Odd taps fall steadily: c[32+m+2] <= c[32+m] from m = 9 to m = 29.
    chain = [9] + odd + [29]
    for a, b in zip(chain[:-1], chain[1:]):
        row = np.zeros(n_vars)
        value = 0.0
        for m, sign in ((b, 1.0), (a, -1.0)):
            if m in free:
                row[free.index(m)] += sign
            else:
                value -= sign * base_upper[m]
        rows.append(row[None, :])
        rhs.append(np.array([value]))

    bounds = ([(None, None)] * len(odd) + [(-HILBERT_EVEN_LIMIT, HILBERT_EVEN_LIMIT)] * len(even)
              + [(0.0, None)])
    cost = np.zeros(n_vars)
    cost[-1] = 1.0
    result = scipy.optimize.linprog(cost, A_ub=np.vstack(rows), b_ub=np.concatenate(rhs),
                                    bounds=bounds, method="highs")
    if result.status != 0:
        sys.exit("Hilbert fit failed: " + result.message)
    fitted = {m: float(np.float32(v)) for m, v in zip(free, result.x[:-1])}
    return fitted, result.x[-1]


def fit_remez(name, free):
    """Least-squares fit of the named design parameters to the reference taps."""
    design = dict(REMEZ_DESIGNS[name])
    reference = REFERENCE_TAPS[name]
    reference_sum = REFERENCE_SUMS[name]

    def unpack(p):
        s = dict(design)
        edges, weight = list(s["edges"]), list(s["weight"])
        for (kind, index), value in zip(free, p):
            if kind == "edge":
                edges[index] = value
            else:
                weight[index] = value
        s["edges"], s["weight"] = tuple(edges), tuple(weight)
        return s

    def residual(p):
        h = remez_design(**unpack(p))
        r = [(h[k] - v) / v for k, v in reference.items()]
        r.append((h.sum() - reference_sum) / reference_sum)
        return np.array(r)

    p0 = [design["edges"][i] if kind == "edge" else design["weight"][i] for kind, i in free]
    scale = [abs(v) * 1e-3 or 1.0 for v in p0]
    result = scipy.optimize.least_squares(residual, p0, x_scale=scale, diff_step=1e-7,
                                          xtol=1e-15, ftol=1e-15)
    return unpack(result.x), abs(residual(p0)).max(), abs(residual(result.x)).max()


def all_sets(hilbert_fitted=None):
    sets = {name: design_remez(name) for name in REMEZ_DESIGNS}
    sets["HilbertCoefficients"] = design_hilbert(hilbert_fitted)
    return sets


ORDER = ("DecimatorCoefficients", "BandpassCoefficients", "ComplementaryCoefficients",
         "ComplementaryCoefficients12000", "HilbertCoefficients")
LENGTH_CONSTANT = {
    "DecimatorCoefficients": "kDecimatorTaps",
    "BandpassCoefficients": "kBandpassTaps",
    "ComplementaryCoefficients": "kComplementaryTaps",
    "ComplementaryCoefficients12000": "kComplementaryTaps",
    "HilbertCoefficients": "kHilbertTaps",
}
COMMENTS = {
    "DecimatorCoefficients":
        "Low-pass ahead of the decimation by 4, at 44100 or 48000 Hz.",
    "BandpassCoefficients":
        "Band-pass 600-1600 Hz at 11025 Hz (653-1741 Hz at 12000 Hz).",
    "ComplementaryCoefficients":
        "Splitter low-pass, crossover 1087 Hz at 11025 Hz.",
    "ComplementaryCoefficients12000":
        "Splitter low-pass with the same edges in Hz at 12000 Hz.",
    "HilbertCoefficients":
        "Hilbert transformer, antisymmetric about tap 32.",
}


def float_literal(value):
    value = float(np.float32(value))
    if value == 0.0:
        return "0.0f"
    text = "%.9g" % value
    if "." not in text and "e" not in text:
        text += ".0"
    assert float(np.float32(float(text))) == value
    return text + "f"


def render(sets):
    lines = [
        "// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.",
        "// Generated by tools/design_filters.py: do not edit by hand.",
        "// Regenerate with: /usr/bin/python3 tools/design_filters.py",
        "// (tools/check_coefficients.sh checks that this file is up to date.)",
        '#include "dsp/coefficients.h"',
        "",
        "namespace dtmf {",
    ]
    for name in ORDER:
        taps = sets[name]
        lines.append("")
        lines.append("// " + COMMENTS[name])
        lines.append("const float %s[%s] = {" % (name, LENGTH_CONSTANT[name]))
        per_line = 4
        for start in range(0, len(taps), per_line):
            chunk = ", ".join(float_literal(v) for v in taps[start:start + per_line])
            lines.append("    " + chunk + ",")
        lines.append("};")
    lines.append("")
    lines.append("}  // namespace dtmf")
    return "\n".join(lines) + "\n"


# --- Figures, for --report and --fit ---------------------------------------

def zero_phase(taps, f):
    """Amplitude of the zero-phase response at f (fraction of the rate)."""
    taps = np.asarray(taps, dtype=np.float64)
    n = len(taps)
    if len(taps) == HILBERT_TAPS and np.array_equal(taps, -taps[::-1]):
        m = np.arange(1, HILBERT_CENTRE + 1)
        return 2.0 * np.sin(2.0 * np.pi * np.outer(f, m)) @ taps[HILBERT_CENTRE + 1:]
    k = np.arange(n) - (n - 1) / 2.0
    return np.cos(2.0 * np.pi * np.outer(f, k)) @ taps


def db(x):
    return 20.0 * np.log10(np.abs(x))


def crossing(taps, level, lo, hi, rate, high_band=False):
    def g(x):
        a = zero_phase(taps, [x / rate])[0]
        return (1.0 - a if high_band else a) - level
    return scipy.optimize.brentq(g, lo, hi, xtol=1e-9)


def telling_deviation(name, taps):
    reference = REFERENCE_TAPS.get(name, {})
    worst = 0.0
    for k, v in reference.items():
        if v == 0.0:
            worst = max(worst, abs(float(taps[k])))
        else:
            worst = max(worst, abs((float(taps[k]) - v) / v))
    return worst


def report(sets):
    grid = np.linspace(0.0, 0.5, 200001)
    dtmf = np.array(DTMF_FREQUENCIES, dtype=np.float64)
    for name in ORDER:
        taps = sets[name].astype(np.float64)
        print("%s: %d taps, sum %.9g, worst telling tap %.2g relative"
              % (name, len(taps), taps.sum(), telling_deviation(name, taps)))
        a = zero_phase(taps, grid)
        if name == "DecimatorCoefficients":
            pb = grid <= 2200.0 / 44100.0
            peak = db(a[pb]).max()
            print("  passband 0-2200 Hz at 44100: %+.4f / %+.4f dB; stopband from 1/8 rate: %.2f dB"
                  % (db(a[pb]).max(), db(a[pb]).min(), db(a[grid >= 0.125]).max()))
            for rate in (44100.0, 48000.0):
                p3 = crossing(taps, 10 ** ((peak - 3) / 20), 2000, 5000, rate)
                p6 = crossing(taps, 10 ** ((peak - 6) / 20), 2000, 5500, rate)
                print("  at %g Hz: -3 dB %.1f Hz, -6 dB %.1f Hz (from the passband peak); DTMF %s dB"
                      % (rate, p3, p6, np.round(db(zero_phase(taps, dtmf / rate)), 4)))
        elif name == "BandpassCoefficients":
            pb = (grid >= 600 / 11025) & (grid <= 1600 / 11025)
            peak = db(a[pb]).max()
            print("  passband %+.3f / %+.3f dB; stopbands %.2f / %.2f dB"
                  % (peak, db(a[pb]).min(), db(a[grid <= 300 / 11025]).max(),
                     db(a[grid >= 1900 / 11025]).max()))
            for rate in (11025.0, 12000.0):
                s = rate / 11025.0
                pts = [crossing(taps, 10 ** ((peak + t) / 20), lo * s, hi * s, rate)
                       for t in (-3, -6) for lo, hi in ((300, 600), (1600, 1900))]
                print("  at %g Hz: -3 dB %.1f / %.1f Hz, -6 dB %.1f / %.1f Hz; DTMF %s dB"
                      % (rate, pts[0], pts[1], pts[2], pts[3],
                         np.round(db(zero_phase(taps, dtmf / rate)), 2)))
        elif name.startswith("ComplementaryCoefficients"):
            design_rate = REMEZ_DESIGNS[name]["rate"]
            pb = grid <= 1000 / design_rate
            sb = grid >= 1150 / design_rate
            print("  low band: passband dev %.3g (0-1000 Hz), stopband %.3g (from 1150 Hz) at %g Hz"
                  % (np.abs(a[pb] - 1).max(), np.abs(a[sb]).max(), design_rate))
            for rate in (11025.0, 12000.0):
                # Brackets from inside the passband to inside the stopband.
                lo, hi = 900.0 * rate / design_rate, 1250.0 * rate / design_rate
                x = crossing(taps, 0.5, lo, hi, rate)
                lo3 = crossing(taps, 10 ** (-3 / 20), lo, hi, rate)
                hi3 = crossing(taps, 10 ** (-3 / 20), lo, hi, rate, high_band=True)
                g = zero_phase(taps, dtmf / rate)
                print("  at %g Hz: crossover %.1f Hz, -3 dB low %.1f / high %.1f Hz"
                      % (rate, x, lo3, hi3))
                print("    low  %s dB" % np.round(db(g), 2))
                print("    high %s dB" % np.round(db(1 - g), 2))
        else:
            wide = (grid >= HILBERT_WIDE_BAND[0]) & (grid <= HILBERT_WIDE_BAND[1])
            within = np.where(np.abs(a - 1) <= 0.001)[0]
            narrow_dev = max(
                np.abs(zero_phase(taps, np.linspace(600 / r, 1700 / r, 4001)) - 1).max()
                for r in (11025.0, 12000.0))
            dtmf_dev = max(np.abs(zero_phase(taps, dtmf / r) - 1).max() for r in (11025.0, 12000.0))
            low = zero_phase(taps, np.array([100.0, 200.0, 300.0]) / 11025)
            print("  deviation over %.4f-%.4f of the rate: %.4g; within 0.001 from %.5f to %.5f"
                  % (HILBERT_WIDE_BAND[0], HILBERT_WIDE_BAND[1], np.abs(a[wide] - 1).max(),
                     grid[within[0]], grid[within[-1]]))
            print("  deviation over 600-1700 Hz: %.4g; at the DTMF frequencies: %.4g; "
                  "at 100/200/300 Hz: %.4f / %.4f / %.4f" % ((narrow_dev, dtmf_dev) + tuple(low)))


def run_fit():
    print("Decimator:")
    design, before, after = fit_remez("DecimatorCoefficients",
                                    [("weight", 1), ("edge", 1), ("edge", 2)])
    print("  held: worst deviation %.3g; fitted %s %s: %.3g" %
          (before, design["edges"], design["weight"], after))
    print("Splitter:")
    design, before, after = fit_remez("ComplementaryCoefficients",
                                    [("weight", 0), ("edge", 1), ("edge", 2)])
    print("  held: worst deviation %.3g; fitted %s %s: %.3g" %
          (before, design["edges"], design["weight"], after))
    print("Hilbert (linear program):")
    fitted, bound = fit_hilbert()
    print("  minimax deviation over the wide band: %.4g" % bound)
    print("HILBERT_FITTED_TAPS = {")
    for m in sorted(fitted):
        print("    %d: %s," % (m, float_literal(fitted[m])[:-1]))
    print("}")
    report(all_sets(fitted))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-o", "--output", default=DEFAULT_OUTPUT)
    parser.add_argument("--report", action="store_true", help="print the figures of each set")
    parser.add_argument("--fit", action="store_true",
                        help="refit the design parameters and print them (writes nothing)")
    args = parser.parse_args()
    if args.fit:
        run_fit()
        return
    sets = all_sets()
    with open(args.output, "w", newline="\n") as out:
        out.write(render(sets))
    if args.report:
        report(sets)


if __name__ == "__main__":
    main()
