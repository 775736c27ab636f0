"""The gallery of the launcher's dialog in every resource language."""
