"""The package authors' kit: checking and previewing a driver package under Wine."""
