// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// Every tuned number of the telephone receiver, each with its unit in its
// name and the reason for its value. The limits a host sets (levels, twist,
// frequency window, timing) come from the record instead (cTelephoneSettings).
// Units: Blocks are the bank's blocks of about 2.5 ms, Windows the 30 ms
// windows judged every kHopBlocks blocks; Ratio is an amplitude or power
// ratio as named, Fraction a share of something as named, Percent of the
// nominal frequency.
#ifndef DTMF_DECODER_TELEPHONE_TUNING_H
#define DTMF_DECODER_TELEPHONE_TUNING_H

#include <cstdint>

namespace dtmf {
namespace tuning {

// ---- Framing --------------------------------------------------------------
// Blocks of about 2.5 ms: fine enough to measure a break of a few ms, long
// enough to leave the per-block work small beside the per-sample work.
constexpr int32_t kBlocksPerSecond = 400;
// Blocks per window (30 ms at 400 blocks a second): resolves the rows, the
// closest key tones (70 Hz apart), and holds 3 to 8 periods of a voice.
constexpr int32_t kWindowBlocks = 12;
// Blocks from one judged window to the next (5 ms): the start and end of a
// tone are found block by block, so windows need not be judged more often.
constexpr int64_t kHopBlocks = 2;

// ---- Window: the classifier (cToneWindow) ----------------------------------
// Zoom step around each nominal frequency: fine enough for the peak to be
// interpolated to a fraction of a percent.
constexpr double kZoomStepFraction = 0.0125;
// A tone at the edge of the frequency window loses up to about 12 dB in
// the nominal bin; weaker than this share of the weakest tone, nothing in a
// window can be a key.
constexpr float kWindowGateAmplitudeRatio = 0.25f;
// Every other tone of the group must be 10 dB below the key's: its
// spectral neighbours 70 to 160 Hz away, where a voice has its next
// harmonics and a key nothing.
constexpr float kNeighbourMaxAmplitudeRatio = 0.316f;
// The key's two tones must carry this share of the power in the band:
// noise at 10 dB below the tones leaves them about 0.9, dial tone 10 dB
// above them about 0.8, voiced speech whose harmonics pass for a key much
// less.
constexpr float kWindowPairMinShare = 0.65f;
// The band bins sit at multiples of the block rate from this one on.
constexpr int kFirstBandHarmonic = 1;
// Agreement of the window's two halves: 1 for a steady tone, lower for
// noise and for speech whose pitch moves within the window.
constexpr float kHalvesMinCoherence = 0.9f;

// ---- Tracker ---------------------------------------------------------------
// A block whose key tones fall below about a third of the tone's level
// belongs to a break; the two tones of a key leak into each other's bins
// in single blocks (by up to 45 % between 941 and 1209 Hz), so half would
// cut steady tones.
constexpr float kBreakAmplitudeRatio = 0.35f;
// A lost packet filled with zeros drops a key to digital silence for one
// packet (20 ms), and the key goes on in phase, as its generator kept
// running; a pause between two presses is the line's noise, and a new press
// starts at a phase of its own. A break longer than the record's shortest
// pause is bridged when the stream has a noise floor (outside tones,
// kLostPacketNoiseBlocks blocks in a row neither digital silence nor
// holding a row and a column, since the last kDigitalSilenceBlocks in a
// row of digital silence), every block of the break but
// kLostPacketSoundingBlocks (its edges) is digital silence, it lasted at
// most kMaxLostPacketMs (one packet, not two), and both tones came back
// within kLostPacketMaxPhaseRadians of where their frequency puts them.
// Without a noise floor (synthetic silence) a lost packet cannot be told
// from a pause, and a break is a pause.
constexpr int32_t kLostPacketNoiseBlocks = 4;
constexpr int32_t kDigitalSilenceBlocks = 40;
constexpr int32_t kLostPacketSoundingBlocks = 2;
constexpr double kMaxLostPacketMs = 30.0;
// Single blocks' phases wobble by about 0.2 rad with each tone's image.
constexpr double kLostPacketMaxPhaseRadians = 1.0;
// A block at this share of the tone's level or more holds the tones for its
// whole length: its phase tells where they are.
constexpr float kFullBlockRatio = 0.8f;
// A window counts for a tone when it lies within the tone give or take this
// much: the start and end cut the first and last windows in half.
constexpr int64_t kWindowEdgeBlocks = 2;
// A change of key needs this many windows in a row naming the new key: one
// window straddling two keys may name either.
constexpr int32_t kSwitchWindows = 2;
// A key sounds at most this long before its first window names it (a
// window needs about half of it filled); sound from further back is
// something else's (a voice, noise under the key), and the tone starts
// after the nearest weak block instead.
constexpr int64_t kStartLeadBlocks = 13;

// A room's reverberation or an echo keeps a key's two tones sounding after
// the press, decaying; the tracker cuts the decay into tones of their own
// where it falls below the break level. A tone of the same key starting at
// most this long after the one before ended (a human presses again after
// 40 ms at the soonest) ...
constexpr double kEchoMaxGapMs = 30.0;
// ... with both its tones this much weaker than that one's is its tail, not
// a press: a key pressed again comes at about the same level.
constexpr float kEchoMinDropDb = 10.0f;

// ---- Judge (tone_judge.cpp) ------------------------------------------------
// Windows inside a tone that must name its key, at the least: one window
// is a coincidence of a moment.
constexpr int32_t kMinNamedWindows = 2;
// Two harmonics of one voice glide together, by the same fraction, as its
// pitch moves over a syllable; a key's two oscillators hold still, and a
// channel's frequency errors are constant or differ between the tones: both
// trends the same way by more than this over the tone is a voice.
constexpr double kMaxCommonGlidePercent = 0.4;
// A glide counts less this many standard errors of its trend (from the
// windows' scatter about it): noise moves each window's measured frequency,
// and the few windows of a short key in noise draw a trend from it, while a
// voice's glide is smooth.
constexpr double kGlideScatterStandardErrors = 1.0;
// A key is two tones and nothing else; a voice spreads its power over many
// harmonics, most of them weaker than the two that pass for a key: the
// weaker tone's power against the rest of the band (averaged over the named
// windows) must be at least this, plus kImpurityDbPerRatioPercent for each
// percent the pair's ratio is off a key's. Keys in heavy noise with no
// silence between them, clipped ones and keys under loud talk leave -1.5
// to 1 dB; a voiced sound whose formants sit on a row and a column leaves
// its weaker (higher) one about as low, but off a key's ratio.
constexpr float kMinWeakerOverRestDb = -1.6f;
// Most generators' tones, and a channel's clock or codec errors, keep the
// pair's ratio within a fraction of a percent (a rate error moves both by
// the same fraction); a voice's two harmonics fall anywhere in the window,
// each on its own: the further the ratio of the two mean frequencies is
// from a key's, the further the weaker tone must stand above the rest. A
// generator off by 1 % each way (2 % off the ratio) still passes 3.4 dB
// above the rest; 3 dB a percent lost such keys under reverberation.
constexpr float kImpurityDbPerRatioPercent = 2.5f;
// A tone's mean frequency must lie within the record's start deviation
// (m_fGoodFreqDeviation) and this much more: the windows' measurement
// scatters by up to this much with the tones' phases (a tone 2 % off,
// starting at a random phase, measures up to 2.12 %).
constexpr double kOffsetTolerancePercent = 0.15;
// Margins above this count as this in a tone's confidence: far from every
// limit is as good as it gets.
constexpr double kConfidenceCapDb = 40.0;

// ---- Dial tone (dial_tone.cpp) ---------------------------------------------
// Looked for every few blocks while absent, then followed block by block.
constexpr int64_t kDialCheckBlocks = 4;
// A dial tone weaker than this share of the weakest key tone leaks too
// little to be worth taking out.
constexpr double kDialMinAmplitudeRatio = 0.5;
// At most this share of the dial bins' power may be left unexplained by the
// two steady tones: speech and key leakage into those bins do not fit.
constexpr double kDialMaxResidualFraction = 0.3;
// A dial tone 10 dB or more below the loudest key tone leaks too little
// into the key bins to matter.
constexpr double kDialMinToKeysAmplitudeRatio = 0.316;
// The rough look over one dial bin is off by its image: half the level.
constexpr double kDialRoughAmplitudeRatio = 0.5;
// The two dial tones within 10 dB of each other, as every dial tone is.
constexpr double kDialMaxBalanceAmplitudeRatio = 3.16;

// ---- Skipped work (dial_tone.cpp, telephone_receiver.cpp) -------------------
// The dial-tone fit runs only where its cheaper look without the images
// comes within these margins of the fit's own limits. Without the images,
// and with keys, noise or a tone 1.5 % off sharing the dial bins, the look's
// residual stays within 0.05 of the fit's, its levels and balance within
// about a factor 1.4 (SkippedWorkTest compares the two block by block: it
// fails with the level or the balance margin halved); each margin is about
// twice that.
constexpr double kDialLookResidualMarginFraction = 0.1;
constexpr double kDialLookAmplitudeMarginRatio = 0.5;
constexpr double kDialLookBalanceMarginRatio = 2.0;

}  // namespace tuning
}  // namespace dtmf

#endif
