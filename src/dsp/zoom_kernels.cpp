// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "dsp/zoom_kernels.h"

#include "dsp/cpu_features.h"

namespace dtmf {

namespace zoom_kernels {

void ZoomPortable(const float* rampRe, const float* rampIm, int blocks, int bin, const float* const* re,
                  const float* const* im, float (*outRe)[kZoomStepLanes], float (*outIm)[kZoomStepLanes])
{
    const int half = blocks / 2;
    for (int h = 0; h < 2; ++h) {
        float sr[kZoomStepLanes] = {}, si[kZoomStepLanes] = {};
        for (int m = h * half; m < (h + 1) * half; ++m) {
            const float zr = re[m][bin], zi = im[m][bin];
            const float* rr = rampRe + ZoomRampIndex(bin, m, blocks);
            const float* ri = rampIm + ZoomRampIndex(bin, m, blocks);
            for (int s = 0; s < kZoomStepLanes; ++s) {
                sr[s] += zr * rr[s] - zi * ri[s];
                si[s] += zr * ri[s] + zi * rr[s];
            }
        }
        for (int s = 0; s < kZoomStepLanes; ++s) {
            outRe[h][s] = sr[s];
            outIm[h][s] = si[s];
        }
    }
}

void KeyPowersPortable(const float* taper, int blocks, const float* const* re, const float* const* im, float* power)
{
    float sr[kZoomKeyBins] = {}, si[kZoomKeyBins] = {};
    for (int m = 0; m < blocks; ++m)
        for (int b = 0; b < kZoomKeyBins; ++b) {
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
