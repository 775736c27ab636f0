"""The resource compilers compared."""
