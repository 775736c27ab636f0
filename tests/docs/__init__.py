"""The guides' links and examples."""
