"""The tests' Wine prefixes."""
