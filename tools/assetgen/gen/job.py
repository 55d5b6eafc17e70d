"""A unit of generation: a named call that writes a group of files through a Writer.

cost orders the work (expensive first) so the pool stays busy until the end.
"""
from collections import namedtuple

Job = namedtuple("Job", "name fn args cost", defaults=((), 1))
