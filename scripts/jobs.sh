#!/usr/bin/env bash
# Prints how many jobs to run at once: the CPUs this process may use (its affinity mask, as
# taskset or a container sets it, not the machine's core count), at most BUSRIDE_JOBS.
set -euo pipefail
cpus=$(nproc)
cap=${BUSRIDE_JOBS:-}
if [ -n "$cap" ]; then
  if ! [[ "$cap" =~ ^[1-9][0-9]*$ ]]; then
    echo "BUSRIDE_JOBS must be a whole number of at least 1, not '$cap'" >&2
    exit 2
  fi
  [ "$cap" -lt "$cpus" ] && cpus=$cap
fi
echo "$cpus"
