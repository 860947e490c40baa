# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
"""Decodes every recording in a folder with Dask's distributed scheduler.

    python3 dask_folder.py FOLDER                       # a local cluster on this machine
    python3 dask_folder.py FOLDER --scheduler tcp://scheduler:8786   # an existing cluster

Each file is one task: a worker opens it and runs dtmf.decode_file, so the
same code spreads over the cores of one machine (a LocalCluster) or over
the machines of a cluster when one is not enough; only the scheduler's
address changes. On a cluster every worker needs the dtmf package
installed (pip install . from the repository) and must see FOLDER at the same path
(shared storage). Prints one line per file, in name order, or JSON with
--json; a file that fails is reported with its error, the others still
decode.
"""

import argparse
import json
import sys
from pathlib import Path

import dtmf
from distributed import Client, LocalCluster


def decode_one(path: str) -> dict:
    """The task run on a worker: one file's events, or its error."""
    try:
        events = dtmf.decode_file(path)
    except (ValueError, OSError) as error:
        return {"file": path, "error": str(error)}
    return {"file": path, "channel_policy": events.channel_policy,
            "events": [{"symbol": e.symbol, "start": e.start, "end": e.end, "duration": e.duration,
                        "channel": e.channel, "low_level_db": e.low_level_db, "high_level_db": e.high_level_db,
                        "confidence_db": e.confidence_db}
                       for e in events]}


def decode_folder(client: Client, folder: Path, pattern: str = "*") -> list:
    """Every file of folder matching pattern, decoded on the client's
    cluster; results in name order."""
    paths = sorted(str(p) for p in Path(folder).glob(pattern) if p.is_file())
    return client.gather(client.map(decode_one, paths))


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("folder", type=Path)
    parser.add_argument("--pattern", default="*", help="file names to decode (glob), default all")
    parser.add_argument("--scheduler", help="address of a running scheduler; default: a local cluster")
    parser.add_argument("--workers", type=int, default=None, help="local cluster: worker processes")
    parser.add_argument("--json", action="store_true", help="print the results as JSON")
    options = parser.parse_args()
    if not options.folder.is_dir():
        print(f"{parser.prog}: error: {options.folder}: no such folder", file=sys.stderr)
        return 1
    if options.scheduler:
        client = Client(options.scheduler)
    else:
        # One thread per worker process: a decoder keeps a core busy.
        client = Client(LocalCluster(n_workers=options.workers, threads_per_worker=1,
                                     dashboard_address=None))
    with client:
        results = decode_folder(client, options.folder, options.pattern)
    if options.json:
        json.dump(results, sys.stdout, indent=1)
        print()
    for result in results if not options.json else []:
        if "error" in result:
            print(f"{result['file']}: error: {result['error']}")
        else:
            symbols = "".join(e["symbol"] for e in result["events"])
            print(f"{result['file']}: {symbols or '(no symbols)'}")
    return 1 if any("error" in r for r in results) else 0


if __name__ == "__main__":
    sys.exit(main())
