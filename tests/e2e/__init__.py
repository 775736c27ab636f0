"""The launcher's end-to-end scenario tables."""
