"""Discs and zips read as Windows reads them, for the checker and the preview."""
