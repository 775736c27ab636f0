"""The disc image and zip tests."""
