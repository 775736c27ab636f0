"""The checker's tests under Wine."""
