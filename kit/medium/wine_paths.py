"""How a Windows program run under Wine names a host file: through the Z:
drive, which Wine maps to the Unix root."""
import os


def windows_path(path):
    """The host path as Wine's Z: drive names it, absolute."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")
