# Sourced by the Wine helpers: where the prefixes and the display of a build tree live.
# WINE_ROOT must be set: the build tree's wine/ folder.
: "${WINE_ROOT:?WINE_ROOT is not set}"
. "$(dirname "${BASH_SOURCE[0]}")/../../kit/wine_helpers.sh"
quiet_wine
# The -headless prefixes are for runs without a display: a prefix has one
# wineserver and one desktop, and whichever process starts the wineserver
# decides whether that desktop has a display, for every run that joins it.
wine_prefixes="win32 win64 win98 nodac win32-headless win64-headless"
