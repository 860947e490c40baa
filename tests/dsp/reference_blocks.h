// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The straightforward FIR blocks: circular delay lines of floats and FirSum
// for every output, the straightforward way. The library's
// blocks compute the same sums with fast kernels and must match these bit
// for bit; tests feed both the same streams.
#ifndef DTMF_TESTS_DSP_REFERENCE_BLOCKS_H
#define DTMF_TESTS_DSP_REFERENCE_BLOCKS_H

#include <cmath>
#include <cstdint>
#include <vector>

namespace dtmf_test {

// The filter sum every FIR block computes: y = sum of c[j] * x(n - j) over
// the N taps, where x(n) sits in delay-line slot newest and older samples
// step down from it (wrapping from 0 to N - 1). Products and the running sum
// are double precision and the taps are added in order 0..N-1; callers
// round once when they store the result. The library's blocks compute the
// same sums with the kernels of fir_kernels.h.
inline double FirSum(const float* coefficients, const float* delayLine, int16_t taps,
                     int16_t newest)
{
    double sum = 0.0;
    int16_t slot = newest;
    for (int16_t j = 0; j < taps; ++j) {
        sum += static_cast<double>(coefficients[j]) * static_cast<double>(delayLine[slot]);
        slot = (slot == 0) ? static_cast<int16_t>(taps - 1) : static_cast<int16_t>(slot - 1);
    }
    return sum;
}

// The position after pos in a circular line of length n.
inline int16_t NextSlot(int16_t pos, int16_t n)
{
    return (pos + 1 >= n) ? static_cast<int16_t>(0) : static_cast<int16_t>(pos + 1);
}

class RefFirFilter {
public:
    RefFirFilter(int16_t taps, const float* c) : m_taps(taps), m_c(c), m_line(static_cast<std::size_t>(taps), 0.0f) {}
    void Processing(float* out, const float* in, int count)
    {
        for (int i = 0; i < count; ++i) {
            const int16_t newest = m_pos;
            m_line[static_cast<std::size_t>(newest)] = in[i];
            m_pos = NextSlot(m_pos, m_taps);
            out[i] = static_cast<float>(FirSum(m_c, m_line.data(), m_taps, newest));
        }
    }
    int16_t WritePos() const { return m_pos; }

private:
    int16_t m_taps;
    const float* m_c;
    std::vector<float> m_line;
    int16_t m_pos = 0;
};

class RefFirDecimator {
public:
    RefFirDecimator(int16_t taps, const float* c, int16_t factor)
        : m_taps(taps), m_c(c), m_factor(factor), m_line(static_cast<std::size_t>(taps), 0.0f)
    {
    }
    // Appends the outputs of count inputs to out; returns how many.
    int Processing(const float* in, int count, std::vector<float>& out)
    {
        int produced = 0;
        for (int i = 0; i < count; ++i) {
            const int16_t newest = m_pos;
            m_line[static_cast<std::size_t>(newest)] = in[i];
            m_pos = NextSlot(m_pos, m_taps);
            if (m_phase == 0) {
                out.push_back(static_cast<float>(FirSum(m_c, m_line.data(), m_taps, newest)));
                ++produced;
            }
            m_phase = NextSlot(m_phase, m_factor);
        }
        return produced;
    }
    int16_t WritePos() const { return m_pos; }
    int16_t Phase() const { return m_phase; }

private:
    int16_t m_taps;
    const float* m_c;
    int16_t m_factor;
    std::vector<float> m_line;
    int16_t m_pos = 0;
    int16_t m_phase = 0;
};

class RefFirComplementary {
public:
    RefFirComplementary(int16_t taps, const float* c)
        : m_taps(taps), m_c(c), m_line(static_cast<std::size_t>(taps), 0.0f),
          m_delayed(static_cast<int16_t>((taps - (taps - 1) / 2) % taps))
    {
    }
    void Processing(float* low, float* high, const float* in, int count)
    {
        for (int i = 0; i < count; ++i) {
            const double y = Push(in[i]);
            const float d = PopDelayed();
            low[i] = static_cast<float>(y);
            high[i] = static_cast<float>(static_cast<double>(d) - y);
        }
    }
    int16_t WritePos() const { return m_pos; }
    int16_t DelayedPos() const { return m_delayed; }

protected:
    double Push(float x)
    {
        const int16_t newest = m_pos;
        m_line[static_cast<std::size_t>(newest)] = x;
        m_pos = NextSlot(m_pos, m_taps);
        return FirSum(m_c, m_line.data(), m_taps, newest);
    }
    float PopDelayed()
    {
        const float d = m_line[static_cast<std::size_t>(m_delayed)];
        m_delayed = NextSlot(m_delayed, m_taps);
        return d;
    }

private:
    int16_t m_taps;
    const float* m_c;
    std::vector<float> m_line;
    int16_t m_pos = 0;
    int16_t m_delayed;
};

// The estimator's results after one call.
struct ToneResult {
    float amplitude, peak, frequency, crossIm, crossRe;
};

class RefToneEstimation : public RefFirComplementary {
public:
    RefToneEstimation(int16_t taps, const float* c, int16_t blockLength)
        : RefFirComplementary(taps, c), m_block(blockLength > 0 ? blockLength : 1),
          m_inv(m_block > 1 ? static_cast<float>(1.0 / static_cast<double>(m_block)) : 1.0f)
    {
    }
    ToneResult Processing(const float* in, int count)
    {
        double sumIm = 0.0, sumRe = 0.0, sumQQ = 0.0, sumII = 0.0, peak = 0.0;
        for (int i = 0; i < count; ++i) {
            const double q = Push(in[i]);
            const double x = static_cast<double>(PopDelayed());
            peak = std::fmax(peak, std::fmax(std::fabs(q), std::fabs(x)));
            const double prevI = static_cast<double>(m_prevI);
            const double prevQ = static_cast<double>(m_prevQ);
            sumIm += prevI * q - prevQ * x;
            sumRe += prevQ * q + prevI * x;
            sumQQ += q * q;
            sumII += x * x;
            m_prevI = static_cast<float>(x);
            m_prevQ = static_cast<float>(q);
        }
        double energy = sumQQ + sumII, im = sumIm, re = sumRe;
        if (count == m_block) {
            const double inv = static_cast<double>(m_inv);
            energy *= inv;
            im *= inv;
            re *= inv;
        } else {
            energy /= count;
            im /= count;
            re /= count;
        }
        ToneResult r;
        r.peak = static_cast<float>(peak);
        r.crossIm = static_cast<float>(im);
        r.crossRe = static_cast<float>(re);
        r.amplitude = static_cast<float>(std::sqrt(static_cast<double>(static_cast<float>(energy))));
        const double denominator = (sumRe == 0.0) ? static_cast<double>(1e-05f) : sumRe;
        double f = std::atan(sumIm / denominator) * static_cast<double>(0.15915494f);
        if (f < 0.0) f += 0.5;
        r.frequency = static_cast<float>(f);
        return r;
    }

private:
    int16_t m_block;
    float m_inv;
    float m_prevI = 0.0f;
    float m_prevQ = 0.0f;
};

}  // namespace dtmf_test

#endif
