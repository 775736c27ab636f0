"""The branding tests."""
