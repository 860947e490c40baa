// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
/*
 * dtmf.h - DTMF tone coder and two-channel DTMF decoder.
 *
 * The library is driven through twelve C functions and integer handles,
 * and two extensions, DTMF_PopSymbolEvent and DTMF_PeekToneInProgress.
 * A handle is a positive integer naming an object created by
 * DTMF_CreateCoder or DTMF_CreateDecoder; 0 never names an object, and a
 * deleted object's handle is reused by a later creation (lowest free first).
 *
 * All functions use the C calling convention (cdecl on 32-bit Windows, where
 * the DLL exports the names undecorated), take and return 32-bit integers and
 * addresses, never throw and never print.
 *
 * Threads. Calls on different handles may run at the same time, from any
 * threads. Calls on one handle must not overlap: a host that uses one object
 * from several threads serialises the calls on it. Creating and deleting
 * objects, and the teardown when the library is unloaded from a process
 * (the last detach), may run at the same time as any other call: a call
 * that meets its object being deleted either finishes on it (the deletion
 * waits for the call) or answers its failure value, and a handle is free
 * for reuse only once its deletion has returned. The address returned by
 * DTMF_GenerateSignal stays valid until its coder is deleted. A host that
 * calls from one thread gets exactly the results it always got; the dither
 * (DTMF_OPTION_DITHER) of all decoders draws from one process-wide
 * sequence, of which each decoder takes a frame's stretch at a time, so
 * with several threads dithering the values a decoder gets depend on the
 * timing. The diagnostic trace, when compiled in, is meant for one thread.
 *
 * Samples are little-endian signed words: 16-bit (2 bytes), or a 24-bit
 * sample right-aligned and sign-extended in a 32-bit word (4 bytes).
 */
#ifndef DTMF_H
#define DTMF_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define DTMF_CALL __cdecl
#if defined(DTMF_BUILDING_LIBRARY)
#define DTMF_API __declspec(dllexport)
#else
#define DTMF_API
#endif
#else
#define DTMF_CALL
#if defined(DTMF_BUILDING_LIBRARY)
#define DTMF_API __attribute__((visibility("default")))
#else
#define DTMF_API
#endif
#endif

/* No function of the library throws. */
#if defined(__cplusplus)
#define DTMF_NOEXCEPT noexcept
#else
#define DTMF_NOEXCEPT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Version identifier answered while the library is loaded. */
#define DTMF_VERSION_ID 0x03090400

/* Symbol codes. In a coder's symbol list any other value is a pause. */
enum {
    DTMF_SYMBOL_0 = 0,
    DTMF_SYMBOL_1 = 1,
    DTMF_SYMBOL_2 = 2,
    DTMF_SYMBOL_3 = 3,
    DTMF_SYMBOL_4 = 4,
    DTMF_SYMBOL_5 = 5,
    DTMF_SYMBOL_6 = 6,
    DTMF_SYMBOL_7 = 7,
    DTMF_SYMBOL_8 = 8,
    DTMF_SYMBOL_9 = 9,
    DTMF_SYMBOL_A = 10,
    DTMF_SYMBOL_B = 11,
    DTMF_SYMBOL_C = 12,
    DTMF_SYMBOL_D = 13,
    DTMF_SYMBOL_STAR = 14,
    DTMF_SYMBOL_HASH = 15,
    DTMF_SYMBOL_PAUSE = 16 /* any code outside 0..15 renders as silence */
};

/* Decoder option bit: add dither noise of level m_fNoiseLevel to the input. */
#define DTMF_OPTION_DITHER 2

/* Extension. Decoder option bit: the telephone receiver, for recordings and
 * lines (key presses with human timing, speech, music, noise, dial tone), at
 * the input's own rate: 8000, 11025, 16000, 22050, 24000, 32000, 44100,
 * 48000, 88200 or 96000 Hz. Combines with DTMF_OPTION_DITHER and
 * DTMF_OPTION_MONO. Its record is DTMF_TelephoneParameters(); what each field
 * means with this option is listed there. NULL for the record means those
 * settings. */
#define DTMF_OPTION_TELEPHONE 4

/* Extension. Decoder option bit: mono input. Each frame is one word (channel
 * 0 alone) and the count given to DTMF_Decoder counts words. Without
 * DTMF_OPTION_TELEPHONE the symbols are those of the same words fed as pairs
 * with a silent channel 1. */
#define DTMF_OPTION_MONO 8

/* Extension. Decoder option bit, with DTMF_OPTION_TELEPHONE and two-channel
 * input only (creation fails otherwise): each channel is decoded by a
 * receiver of its own instead of their difference, and each event says in
 * m_nChannel where its key was heard (DTMF_CHANNEL_LEFT for channel 0,
 * DTMF_CHANNEL_RIGHT for channel 1, DTMF_CHANNEL_BOTH for the same key in
 * both at once, reported once). */
#define DTMF_OPTION_PER_CHANNEL 16

/* Extension. Where an event's key was heard (DTMF_SymbolEvent.m_nChannel). */
enum {
    DTMF_CHANNEL_INPUT = 0, /* the decoded input: mono, or channel 0 minus channel 1 */
    DTMF_CHANNEL_LEFT = 1,  /* channel 0 alone (DTMF_OPTION_PER_CHANNEL) */
    DTMF_CHANNEL_RIGHT = 2, /* channel 1 alone */
    DTMF_CHANNEL_BOTH = 3   /* the same key in both channels at once */
};

/*
 * Parameter record shared by coder and decoder; 332 bytes. The library reads
 * only bytes 0..67 of a host's record and never writes to it; the derived
 * fields from byte 68 on are filled inside each object. Pass NULL for the
 * defaults, or start from DTMF_DefaultParameters().
 */
typedef struct cDTMFparameters {
    int32_t m_nSampleRate;        /*   0: Hz; 44100 or 48000 (telephone: ten rates) */
    int16_t m_nBytePerINSample;   /*   4: decoder input word, 2 or 4 bytes        */
    int16_t m_nBytePerOUTSample;  /*   6: coder output word, 2 or 4 bytes         */
    int16_t m_nToneDuration;      /*   8: coder, ms of each tone                  */
    int16_t m_nPauseDuration;     /*  10: coder, ms of silence after each symbol  */
    int16_t m_nSilenceDuration;   /*  12: coder, ms of silence per pause code     */
    int16_t m_nMinToneDuration;   /*  14: decoder, shortest tone, ms (20..)       */
    int16_t m_nMaxToneDuration;   /*  16: decoder, longest tone, ms (..5000)      */
    int16_t m_nMinPauseDuration;  /*  18: decoder, shortest pause, ms (0..)       */
    int16_t m_nMaxPauseDuration;  /*  20: decoder, longest pause, ms (..5000)     */
    /* bytes 22..23: padding, never read */
    float m_fToneLevel;           /*  24: coder, dB; 0 dB peaks at full scale     */
    float m_fMinBurstLevel;       /*  28: decoder, dB                             */
    float m_fMinToneLevel;        /*  32: decoder, dB                             */
    float m_fMaxTwist;            /*  36: decoder, dB                             */
    float m_fSilenceLevel;        /*  40: decoder, dB                             */
    float m_fMaxFreqDeviation;    /*  44: decoder, Hz; beyond it a block is void
                                   *      (telephone: percent, see below)       */
    float m_fGoodFreqDeviation;   /*  48: decoder, Hz; within it a block is good
                                   *      (telephone: percent, see below)       */
    float m_fReserved;            /*  52: unused; the telephone receiver reads it
                                   *      as its reverse twist in dB            */
    float m_fValidBlockRatio;     /*  56: decoder, share of good blocks           */
    float m_fMajorityRatio;       /*  60: decoder, share of outvoted blocks       */
    float m_fNoiseLevel;          /*  64: decoder, dither level in dB             */
    /* derived by validation inside each object; ignored on input */
    int16_t m_bValid;             /*  68 */
    int16_t m_nDecimation;        /*  70 */
    int16_t m_nDecimatedSampleRate; /* 72 */
    /* bytes 74..75: padding */
    float m_NormFreq[32];         /*  76 */
    float m_NormFreqDecimated[32]; /* 204 */
} cDTMFparameters;

#if defined(__cplusplus)
static_assert(sizeof(cDTMFparameters) == 332, "cDTMFparameters must be 332 bytes");
#define DTMF_ASSERT_OFFSET(field, offset) \
    static_assert(offsetof(cDTMFparameters, field) == (offset), #field " offset")
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
_Static_assert(sizeof(cDTMFparameters) == 332, "cDTMFparameters must be 332 bytes");
#define DTMF_ASSERT_OFFSET(field, offset) \
    _Static_assert(offsetof(cDTMFparameters, field) == (offset), #field " offset")
#else
#define DTMF_ASSERT_OFFSET(field, offset) \
    typedef char dtmf_offset_check_##field[(offsetof(cDTMFparameters, field) == (offset)) ? 1 : -1]
#endif
DTMF_ASSERT_OFFSET(m_nSampleRate, 0);
DTMF_ASSERT_OFFSET(m_nBytePerINSample, 4);
DTMF_ASSERT_OFFSET(m_nBytePerOUTSample, 6);
DTMF_ASSERT_OFFSET(m_nToneDuration, 8);
DTMF_ASSERT_OFFSET(m_nPauseDuration, 10);
DTMF_ASSERT_OFFSET(m_nSilenceDuration, 12);
DTMF_ASSERT_OFFSET(m_nMinToneDuration, 14);
DTMF_ASSERT_OFFSET(m_nMaxToneDuration, 16);
DTMF_ASSERT_OFFSET(m_nMinPauseDuration, 18);
DTMF_ASSERT_OFFSET(m_nMaxPauseDuration, 20);
DTMF_ASSERT_OFFSET(m_fToneLevel, 24);
DTMF_ASSERT_OFFSET(m_fMinBurstLevel, 28);
DTMF_ASSERT_OFFSET(m_fMinToneLevel, 32);
DTMF_ASSERT_OFFSET(m_fMaxTwist, 36);
DTMF_ASSERT_OFFSET(m_fSilenceLevel, 40);
DTMF_ASSERT_OFFSET(m_fMaxFreqDeviation, 44);
DTMF_ASSERT_OFFSET(m_fGoodFreqDeviation, 48);
DTMF_ASSERT_OFFSET(m_fReserved, 52);
DTMF_ASSERT_OFFSET(m_fValidBlockRatio, 56);
DTMF_ASSERT_OFFSET(m_fMajorityRatio, 60);
DTMF_ASSERT_OFFSET(m_fNoiseLevel, 64);
DTMF_ASSERT_OFFSET(m_bValid, 68);
DTMF_ASSERT_OFFSET(m_nDecimation, 70);
DTMF_ASSERT_OFFSET(m_nDecimatedSampleRate, 72);
DTMF_ASSERT_OFFSET(m_NormFreq, 76);
DTMF_ASSERT_OFFSET(m_NormFreqDecimated, 204);
#undef DTMF_ASSERT_OFFSET

/* Fills the settable fields (bytes 0..67) with the defaults; derived fields
 * are zeroed. Header-only: not an export of the library. */
static inline void DTMF_DefaultParameters(cDTMFparameters* p)
{
    size_t i;
    unsigned char* bytes = (unsigned char*)p;
    for (i = 0; i < sizeof(*p); ++i) bytes[i] = 0;
    p->m_nSampleRate = 44100;
    p->m_nBytePerINSample = 2;
    p->m_nBytePerOUTSample = 2;
    p->m_nToneDuration = 40;
    p->m_nPauseDuration = 40;
    p->m_nSilenceDuration = 40;
    p->m_nMinToneDuration = 30;
    p->m_nMaxToneDuration = 50;
    p->m_nMinPauseDuration = 20;
    p->m_nMaxPauseDuration = 50;
    p->m_fToneLevel = -12.0f;
    p->m_fMinBurstLevel = -30.0f;
    p->m_fMinToneLevel = -40.0f;
    p->m_fMaxTwist = -10.0f;
    p->m_fSilenceLevel = -50.0f;
    p->m_fMaxFreqDeviation = 50.0f;
    p->m_fGoodFreqDeviation = 10.0f;
    p->m_fReserved = 30.0f;
    p->m_fValidBlockRatio = 0.625f;
    p->m_fMajorityRatio = 0.25f;
    p->m_fNoiseLevel = -100.0f;
}

/*
 * Extension. Fills the record the telephone receiver (DTMF_OPTION_TELEPHONE)
 * is tuned for. Header-only: not an export of the library. With that option
 * the decoder fields mean the following, and a creation whose record breaks
 * one of the bounds in brackets fails with 0:
 *   m_nSampleRate        input rate in Hz, decoded at that rate [one of the
 *                        ten rates of DTMF_OPTION_TELEPHONE]
 *   m_nBytePerINSample   2 (16-bit) or 4 (all 24 bits of a 24-bit sample
 *                        right-aligned in 32 bits are used) [2 or 4]
 *   m_nMinToneDuration   ms; shorter tones are not symbols [20..1000]
 *   m_nMaxToneDuration   ms; tones longer than this by more than the
 *                        30 ms analysis window are not symbols; 0, the
 *                        default, for no limit: a key held any time is one
 *                        symbol with its real duration [0, or min
 *                        tone..5000]
 *   m_nMinPauseDuration  ms; a break in a tone at least this long separates
 *                        two tones, a shorter one is bridged [5..100]
 *   m_nMaxPauseDuration  not used by this receiver [min pause..5000]
 *   m_fMinToneLevel      dB of a sine at full scale; weakest tone of the
 *                        pair [-90..0]
 *   m_fMinBurstLevel     dB; weakest pair, both tones' power together
 *                        [-90..0]
 *   m_fSilenceLevel      dB; input quieter than this is not analysed
 *                        [-120..m_fMinToneLevel]
 *   m_fMaxTwist          dB, negative; the high tone may be this much weaker
 *                        than the low tone [-20..0]
 *   m_fReserved          dB, negative; the low tone may be this much weaker
 *                        than the high tone ("reverse twist") [-20..0]
 *   m_fGoodFreqDeviation percent; both tones within this of their nominal
 *                        frequency start a tone [0.5..m_fMaxFreqDeviation]
 *   m_fMaxFreqDeviation  percent; a tone already started may drift to this
 *                        [m_fGoodFreqDeviation..5]
 *   m_fValidBlockRatio   share of the tone's analysis windows that must name
 *                        its symbol [0..1]
 *   m_fMajorityRatio     share of those windows that may name another symbol
 *                        [0..1]
 *   m_fNoiseLevel        dither level with DTMF_OPTION_DITHER, as without
 *                        this option [any]
 * The coder fields keep their meaning for the coder.
 *
 * How a tone is judged. The receiver measures every 5 ms the latest 30 ms
 * at the eight key frequencies; a window names a key when both its tones
 * are strong enough (m_fMinToneLevel, m_fMinBurstLevel), within the
 * frequency window (m_fGoodFreqDeviation to start, m_fMaxFreqDeviation to
 * go on), within the twist limits (m_fMaxTwist, m_fReserved), each 10 dB
 * above the other tones of its group, steady in phase over the window, and
 * carrying most of the band's power. Breaks shorter than m_nMinPauseDuration
 * are bridged. When a tone ends it is a symbol if every criterion holds:
 *   duration       at least m_nMinToneDuration (at most m_nMaxToneDuration
 *                  and the 30 ms window when that is not 0);
 *   windows        at least two name its key, at least m_fValidBlockRatio
 *                  of the windows within the tone, and at most
 *                  m_fMajorityRatio of those naming a key name another;
 *   level, twist   both tones' mean levels as for a window;
 *   frequency      each tone's mean frequency within m_fGoodFreqDeviation
 *                  (and 0.15 %) of nominal;
 *   common glide   the two frequencies did not glide the same way by more
 *                  than 0.4 % over the tone, as two harmonics of one voice
 *                  do and a key's tones do not;
 *   weaker tone    the weaker tone's power against everything else in the
 *                  band (400 to 2400 Hz) at least -1.6 dB, and 2.5 dB more
 *                  for each percent the ratio of the two mean frequencies
 *                  is off a key's: a key's tones stand out and keep their
 *                  ratio (a clock or codec moves both alike), a voice's or
 *                  an instrument's harmonics spread over the band and fall
 *                  each on its own.
 * A key sounding now is judged the same way as if its tone ended with the
 * last frame fed (DTMF_PeekToneInProgress).
 * An event's m_fConfidence is the margin of its weakest criterion in dB,
 * 0 or more: levels and twist in dB from their limits, the weaker tone's
 * lead over the rest of the band less its limit, and for the others
 * 20 log10 of the ratio of value and limit (a tone twice the shortest
 * tone has 6 dB), each at most 40 dB. Hosts that want fewer false symbols
 * at the cost of misses drop events below a threshold of their own (the
 * tool's --min-confidence).
 */
static inline void DTMF_TelephoneParameters(cDTMFparameters* p)
{
    DTMF_DefaultParameters(p);
    p->m_nSampleRate = 8000;
    p->m_nMinToneDuration = 28;
    p->m_nMaxToneDuration = 0;
    p->m_nMinPauseDuration = 10;
    p->m_nMaxPauseDuration = 5000;
    p->m_fMinToneLevel = -48.0f;
    p->m_fMinBurstLevel = -45.0f;
    p->m_fSilenceLevel = -60.0f;
    p->m_fMaxTwist = -10.0f;
    p->m_fReserved = -12.0f;
    p->m_fGoodFreqDeviation = 2.0f;
    p->m_fMaxFreqDeviation = 3.0f;
    p->m_fValidBlockRatio = 0.5f;
    p->m_fMajorityRatio = 0.25f;
}

/* 0x03090400 while the library is loaded, 0 before start-up and after
 * unload. */
DTMF_API int32_t DTMF_CALL DTMF_GetIDVersion(void) DTMF_NOEXCEPT;

/* Creates a coder for nSymbols codes (the low 16 bits of nSymbols are used;
 * 1..32767) rendered with the record's coder settings (NULL: defaults).
 * The host's array is copied. Returns the handle, or 0 on failure (bad count
 * or array, invalid record, output that would not fit 32 bits, no memory). */
DTMF_API int32_t DTMF_CALL DTMF_CreateCoder(int32_t nSymbols, const int32_t* pSymbols,
                                            const cDTMFparameters* pParams) DTMF_NOEXCEPT;

/* Size in bytes of the coder's PCM output. -1 for a handle that names no
 * coder. */
DTMF_API int32_t DTMF_CALL DTMF_GetOutputBufferSize(int32_t handle) DTMF_NOEXCEPT;

/* Renders the coder's symbols on the first call and returns the mono PCM
 * buffer (DTMF_GetOutputBufferSize bytes, owned by the coder, valid until it
 * is deleted); later calls return the same buffer untouched. NULL for a
 * handle that names no coder. */
DTMF_API void* DTMF_CALL DTMF_GenerateSignal(int32_t handle) DTMF_NOEXCEPT;

/* Creates a decoder whose receive buffer holds nSymbolsMaxReceiveBuf symbols
 * (at least 1), with option bits (DTMF_OPTION_DITHER, and the extensions
 * DTMF_OPTION_TELEPHONE and DTMF_OPTION_MONO) and the record's decoder
 * settings (NULL: the defaults, or DTMF_TelephoneParameters() with
 * DTMF_OPTION_TELEPHONE). Returns the handle, or 0 on failure. */
DTMF_API int32_t DTMF_CALL DTMF_CreateDecoder(int32_t nSymbolsMaxReceiveBuf, int32_t options,
                                              const cDTMFparameters* pParams) DTMF_NOEXCEPT;

/* Feeds nPairs interleaved sample pairs (channel 0 first, words of
 * m_nBytePerINSample bytes) to the decoder. A tone counts when channel 0
 * minus channel 1 carries it. Returns the number of symbols waiting in the
 * receive buffer, or -1 on failure: a handle that names no decoder, a NULL
 * pointer, nPairs < 1, or no memory for a large chunk (the chunk is then
 * dropped). */
DTMF_API int32_t DTMF_CALL DTMF_Decoder(int32_t handle, const void* pSamples, int32_t nPairs) DTMF_NOEXCEPT;

/* 1 when the receive buffer is full (new symbols are then dropped), else 0;
 * 0 for a handle that names no decoder. */
DTMF_API int32_t DTMF_CALL DTMF_IsReceiveBufferFull(int32_t handle) DTMF_NOEXCEPT;

/* Capacity of the receive buffer in symbols; 0 for a handle that names no
 * decoder. */
DTMF_API int32_t DTMF_CALL DTMF_GetReceiveBufferSizeInSymbols(int32_t handle) DTMF_NOEXCEPT;

/* Symbols waiting in the receive buffer; -1 for a handle that names no
 * decoder. */
DTMF_API int32_t DTMF_CALL DTMF_GetNumberOfSymbolsInReceiveBuffer(int32_t handle) DTMF_NOEXCEPT;

/* The symbol at position index (0 = oldest) without removing it; -1 for an
 * empty slot, an index outside 0..capacity-1, or a handle that names no
 * decoder. */
DTMF_API int32_t DTMF_CALL DTMF_GetSymbolInReceiveBuffer(int32_t handle, int32_t index) DTMF_NOEXCEPT;

/* Removes and returns the oldest symbol (0..15), storing the number left in
 * *pRemaining when it is not NULL; -1 when the buffer is empty (nothing is
 * stored then) or the handle names no decoder. */
DTMF_API int32_t DTMF_CALL DTMF_PopSymbolFromReceiveBuffer(int32_t handle, int32_t* pRemaining) DTMF_NOEXCEPT;

/*
 * Extension. A received symbol with its timing and levels; 40 bytes (32 in
 * the first version, which ended after m_fHighLevel). Frames are sample
 * pairs (words with DTMF_OPTION_MONO) counted from the decoder's first
 * input; the tone lasted from m_nStartFrame to m_nEndFrame (the frame after
 * its last), within the few milliseconds the receiver can resolve. Levels
 * are dB of a sine at full scale (0 dB: a tone alone would peak at full
 * scale), averaged over the tone. The host sets m_nSize to
 * sizeof(DTMF_SymbolEvent) before the call; a later, larger version of the
 * record only appends fields, and the library writes no field beyond
 * m_nSize, so a host built with the 32-byte record keeps working.
 */
typedef struct DTMF_SymbolEvent {
    int32_t m_nSize;        /*  0: set by the host, never written           */
    int32_t m_nSymbol;      /*  4: 0..15                                    */
    int64_t m_nStartFrame;  /*  8: first frame of the tone                  */
    int64_t m_nEndFrame;    /* 16: frame after the tone's last              */
    float m_fLowLevel;      /* 24: dB, the tone of the low group (rows)     */
    float m_fHighLevel;     /* 28: dB, the tone of the high group (columns) */
    /* From here on: the 40-byte record. */
    float m_fConfidence;    /* 32: dB, how far the tone cleared the receiver's
                             *     closest limit (0: just accepted); see
                             *     DTMF_TelephoneParameters for the telephone
                             *     receiver; the standard receiver gives the
                             *     weaker tone's level over m_fMinToneLevel */
    int32_t m_nChannel;     /* 36: DTMF_CHANNEL_*                           */
} DTMF_SymbolEvent;

/* Size of the first version of DTMF_SymbolEvent, still accepted. */
#define DTMF_SYMBOL_EVENT_SIZE_V1 32

#if defined(__cplusplus)
static_assert(sizeof(DTMF_SymbolEvent) == 40, "DTMF_SymbolEvent must be 40 bytes");
#define DTMF_ASSERT_EVENT_OFFSET(field, offset) \
    static_assert(offsetof(DTMF_SymbolEvent, field) == (offset), #field " offset")
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
_Static_assert(sizeof(DTMF_SymbolEvent) == 40, "DTMF_SymbolEvent must be 40 bytes");
#define DTMF_ASSERT_EVENT_OFFSET(field, offset) \
    _Static_assert(offsetof(DTMF_SymbolEvent, field) == (offset), #field " offset")
#else
#define DTMF_ASSERT_EVENT_OFFSET(field, offset) \
    typedef char dtmf_event_offset_check_##field[(offsetof(DTMF_SymbolEvent, field) == (offset)) ? 1 : -1]
#endif
DTMF_ASSERT_EVENT_OFFSET(m_nSize, 0);
DTMF_ASSERT_EVENT_OFFSET(m_nSymbol, 4);
DTMF_ASSERT_EVENT_OFFSET(m_nStartFrame, 8);
DTMF_ASSERT_EVENT_OFFSET(m_nEndFrame, 16);
DTMF_ASSERT_EVENT_OFFSET(m_fLowLevel, 24);
DTMF_ASSERT_EVENT_OFFSET(m_fHighLevel, 28);
DTMF_ASSERT_EVENT_OFFSET(m_fConfidence, 32);
DTMF_ASSERT_EVENT_OFFSET(m_nChannel, 36);
#undef DTMF_ASSERT_EVENT_OFFSET

/* Extension. Removes the oldest symbol as DTMF_PopSymbolFromReceiveBuffer
 * does and returns it (0..15), filling *event up to its m_nSize; -1 when the
 * buffer is empty, the handle names no decoder, event is NULL or
 * event->m_nSize is below DTMF_SYMBOL_EVENT_SIZE_V1 (nothing is removed or
 * stored then). */
DTMF_API int32_t DTMF_CALL DTMF_PopSymbolEvent(int32_t handle, DTMF_SymbolEvent* event) DTMF_NOEXCEPT;

/* Extension. The telephone receiver's key that is sounding now and would be
 * accepted if its tone ended here, before its event is in the receive
 * buffer: returns its symbol and fills *event as DTMF_PopSymbolEvent does,
 * with m_nEndFrame the frame after the last one fed so far. Nothing is
 * removed; the tone's own event follows when it ends. -1 when no such key is
 * sounding, for a standard-receiver decoder, a handle that names no decoder,
 * a NULL event or one whose m_nSize is below DTMF_SYMBOL_EVENT_SIZE_V1. With
 * DTMF_OPTION_PER_CHANNEL the key of channel 0 is reported before that of
 * channel 1. A key is reported here at the latest DTMF_DECISION_DELAY_MS
 * after its tone has lasted m_nMinToneDuration, and its event is in the
 * receive buffer at the latest m_nMinPauseDuration + DTMF_DECISION_DELAY_MS
 * after its tone ends. */
DTMF_API int32_t DTMF_CALL DTMF_PeekToneInProgress(int32_t handle, DTMF_SymbolEvent* event) DTMF_NOEXCEPT;

/* Extension. The telephone receiver's decision delay bound in ms (see
 * DTMF_PeekToneInProgress). */
#define DTMF_DECISION_DELAY_MS 40

/* Deletes the object; 1 on success, 0 for a handle that names no object. */
DTMF_API int32_t DTMF_CALL DTMF_DeleteObject(int32_t handle) DTMF_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* DTMF_H */
