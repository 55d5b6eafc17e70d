"""One module per output folder; each lists its jobs (see gen/job.py)."""
