// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "dsp/zoom_kernels.h"

#include "dsp/cpu_features.h"

namespace dtmf {

namespace zoom_kernels {

// Turns one bin's block values by the stored ramps into two half-window sums, and sums the eight
// key bins under a taper before squaring. The two entry points ask UseAvx2FmaKernels() on every
// call and pass their arguments unchanged to the AVX2 or the portable loop. ZoomPortable gathers
// sums by distance from the centre and ZoomLanes unfolds them: lane 1 is lower[3], lane 8 is
// upper[4], lanes 9 to 15 are zero. lower[0] is never read, as the centre comes from the upper
// sums.
void ZoomLanes(const float* upperRe, const float* upperIm, const float* lowerRe, const float* lowerIm, float* outRe,
               float* outIm)
{
    for (int s = 0; s < kZoomStepLanes; ++s) {
        const int k = s - kZoomCentreStep;
        outRe[s] = k < 0 ? lowerRe[-k] : k <= kZoomCentreStep ? upperRe[k] : 0.0f;
        outIm[s] = k < 0 ? lowerIm[-k] : k <= kZoomCentreStep ? upperIm[k] : 0.0f;
    }
}

void ZoomPortable(const float* rampRe, const float* rampIm, int blocks, int bin, const float* const* re,
                  const float* const* im, float (*outRe)[kZoomStepLanes], float (*outIm)[kZoomStepLanes])
{
    // z r for the steps from the centre up, z conj(r) for those below: the
    // products z r of a stored step serve both.
    const int half = blocks / 2;
    // With 6 blocks the first pass sums blocks 0 to 2 and the second 3 to 5, each from zero. The
    // count must be even, or the last block would be left out.
    for (int h = 0; h < 2; ++h) {
        float ur[kZoomRampSteps] = {}, ui[kZoomRampSteps] = {}, lr[kZoomRampSteps] = {}, li[kZoomRampSteps] = {};
        for (int m = h * half; m < (h + 1) * half; ++m) {
            const float zr = re[m][bin], zi = im[m][bin];
            const float* rr = rampRe + ZoomRampIndex(bin, m, blocks);
            const float* ri = rampIm + ZoomRampIndex(bin, m, blocks);
            for (int s = 0; s < kZoomRampSteps; ++s) {
                // For z = 1 + 2j and r = 3 + 4j these are 3, 8, 4 and 6: the upper sum gains -5 +
                // 10j and the lower 11 + 2j.
                const float a = zr * rr[s], b = zi * ri[s], c = zr * ri[s], d = zi * rr[s];
                ur[s] += a - b;
                ui[s] += c + d;
                lr[s] += a + b;
                li[s] += d - c;
            }
        }
        ZoomLanes(ur, ui, lr, li, outRe[h], outIm[h]);
    }
}

void KeyPowersPortable(const float* taper, int blocks, const float* const* re, const float* const* im, float* power)
{
    float sr[kZoomKeyBins] = {}, si[kZoomKeyBins] = {};
    for (int m = 0; m < blocks; ++m)
        for (int b = 0; b < kZoomKeyBins; ++b) {
            // Summing before squaring keeps the phase: values 1 and -1 under equal tapers cancel.
            sr[b] += taper[m] * re[m][b];
            si[b] += taper[m] * im[m][b];
        }
    for (int b = 0; b < kZoomKeyBins; ++b) power[b] = sr[b] * sr[b] + si[b] * si[b];
}

}  // namespace zoom_kernels

void ZoomHalves(const float* rampRe, const float* rampIm, int blocks, int bin, const float* const* re,
                const float* const* im, float (*outRe)[kZoomStepLanes], float (*outIm)[kZoomStepLanes])
{
    if (UseAvx2FmaKernels()) return zoom_kernels::ZoomAvx2(rampRe, rampIm, blocks, bin, re, im, outRe, outIm);
    zoom_kernels::ZoomPortable(rampRe, rampIm, blocks, bin, re, im, outRe, outIm);
}

void KeyPowers(const float* taper, int blocks, const float* const* re, const float* const* im, float* power)
{
    if (UseAvx2FmaKernels()) return zoom_kernels::KeyPowersAvx2(taper, blocks, re, im, power);
    zoom_kernels::KeyPowersPortable(taper, blocks, re, im, power);
}

}  // namespace dtmf
