"""The release bundle's tests."""
