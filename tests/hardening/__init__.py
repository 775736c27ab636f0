"""The launcher's DLL search hardening."""
