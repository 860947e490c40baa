# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
import threading

import numpy as np

import dtmf
from conftest import key_tones


def test_decoders_on_many_threads_match_one_thread():
    # Eight decoders at different rates and receivers, each fed its own
    # recording in uneven chunks from its own thread, all at once; each must
    # give what it gives alone.
    jobs = []
    for k, rate in enumerate((8000, 16000, 44100, 48000, 96000, 22050, 44100, 48000)):
        text = "0123456789ABCD*#"[k:] + "0123456789"[:k]
        receiver = "standard" if k >= 6 else "telephone"
        pcm = dtmf.generate(text, sample_rate=rate) if receiver == "standard" else key_tones(text, rate)
        jobs.append((receiver, rate, np.concatenate([pcm] * 3), text * 3))

    def run(receiver, rate, pcm, barrier=None):
        with dtmf.Decoder(receiver=receiver, sample_rate=rate, channels=1) as decoder:
            if barrier is not None:
                barrier.wait()
            events = []
            for chunk in np.array_split(pcm, 97):
                events += decoder.feed(chunk)
            events += decoder.finish()
        return [(e, e.start, e.end, e.low_level_db, e.high_level_db) for e in events]

    alone = [run(receiver, rate, pcm) for receiver, rate, pcm, _ in jobs]
    assert [[e[0] for e in events] for events in alone] == [list(text) for *_, text in jobs]

    barrier = threading.Barrier(len(jobs))
    together = [None] * len(jobs)

    def worker(index):
        receiver, rate, pcm, _ = jobs[index]
        together[index] = run(receiver, rate, pcm, barrier)

    for _ in range(3):
        threads = [threading.Thread(target=worker, args=(i,)) for i in range(len(jobs))]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        assert together == alone
