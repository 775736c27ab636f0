"""The benchmark and its helpers."""
