"""The tests, run by CTest."""
