"""The preview: a package's dialog under Wine in every resource language."""
