# The package is used from the source tree: python/ goes on the path, and
# the library comes from $DTMF_LIBRARY or build/lib.
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
