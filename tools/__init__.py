"""What only the launcher's developers run: the benchmark, the gallery, the release."""
