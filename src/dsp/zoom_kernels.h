// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The inner loops of the telephone receiver's window analysis: the tapered
// sum of a window of Goertzel blocks at the eight key bins, and the zoom of
// one bin, which turns every block's value by a ramp per frequency step
// and sums each half of the window. The portable loops and the AVX2 ones
// give the same bits: every lane does the same multiplies and adds in the
// same order, without contraction.
#ifndef DTMF_DSP_ZOOM_KERNELS_H
#define DTMF_DSP_ZOOM_KERNELS_H

#include <cstddef>

namespace dtmf {

// Frequency steps of a zoom's output, padded to two AVX2 vectors: the
// nominal frequency at kZoomCentreStep, kZoomCentreStep steps each side.
constexpr int kZoomStepLanes = 16;
constexpr int kZoomCentreStep = 4;
// Steps of a ramp stored per block: the centre and the steps above it. A
// step below the centre turns by the conjugate of the step as far above
// (the same bits: cos is even and sin odd), so only these are stored,
// packed block after block; the kernels read kZoomRampLanes at a time (one
// AVX2 vector), the lanes past a block's own belonging to the next.
constexpr int kZoomRampSteps = kZoomCentreStep + 1;
constexpr int kZoomRampLanes = 8;
static_assert(kZoomRampLanes >= kZoomRampSteps && 2 * kZoomCentreStep + 1 <= kZoomStepLanes, "zoom layout");
// Key bins at the front of each block, one AVX2 vector.
constexpr int kZoomKeyBins = 8;

// Where a ramp value lives: bin by bin, block by block, the steps from the
// centre up side by side, so that one block's value is turned for all
// steps at once. blocks is the window's length.
inline std::size_t ZoomRampIndex(int bin, int block, int blocks)
{
    return (static_cast<std::size_t>(bin) * static_cast<std::size_t>(blocks) + static_cast<std::size_t>(block)) *
           kZoomRampSteps;
}
// Floats of a ramp table of bins by blocks, with room for the last read.
inline std::size_t ZoomRampSize(int bins, int blocks)
{
    return ZoomRampIndex(bins, 0, blocks) + (kZoomRampLanes - kZoomRampSteps);
}

namespace zoom_kernels {
// The zoom of one bin over a window of blocks (an even number) whose values
// are re[m][bin], im[m][bin]: for each half h of the window and step s,
// out[h][s] = sum over the half's blocks of the block's value times the
// ramp of step s - kZoomCentreStep (ZoomRampIndex layout; a step below the
// centre takes the conjugate of the one as far above), complex; lanes past
// 2 kZoomCentreStep are 0.
// The output lanes of a half from its sums above the centre (upper) and
// below it (lower), each by distance from the centre.
void ZoomLanes(const float* upperRe, const float* upperIm, const float* lowerRe, const float* lowerIm, float* outRe,
               float* outIm);
void ZoomPortable(const float* rampRe, const float* rampIm, int blocks, int bin, const float* const* re,
                  const float* const* im, float (*outRe)[kZoomStepLanes], float (*outIm)[kZoomStepLanes]);
void ZoomAvx2(const float* rampRe, const float* rampIm, int blocks, int bin, const float* const* re,
              const float* const* im, float (*outRe)[kZoomStepLanes], float (*outIm)[kZoomStepLanes]);

// Power of the tapered sum over the window of each of the first
// kZoomKeyBins bins: |sum_m taper[m] (re[m][b] + j im[m][b])|^2.
void KeyPowersPortable(const float* taper, int blocks, const float* const* re, const float* const* im, float* power);
void KeyPowersAvx2(const float* taper, int blocks, const float* const* re, const float* const* im, float* power);
}  // namespace zoom_kernels

// The loops this processor runs best.
void ZoomHalves(const float* rampRe, const float* rampIm, int blocks, int bin, const float* const* re,
                const float* const* im, float (*outRe)[kZoomStepLanes], float (*outIm)[kZoomStepLanes]);
void KeyPowers(const float* taper, int blocks, const float* const* re, const float* const* im, float* power);

}  // namespace dtmf

#endif
