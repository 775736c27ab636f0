# Sourced by the Wine helpers: where the prefixes and the display of a build tree live.
# WINE_ROOT must be set: the build tree's wine/ folder.
: "${WINE_ROOT:?WINE_ROOT is not set}"
export WINEDEBUG="${WINEDEBUG:--all}"
# Keeps the Mono and Gecko install prompts away.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# The -headless prefixes are for runs without a display: a prefix has one
# wineserver and one desktop, and whichever process starts the wineserver
# decides whether that desktop has a display, for every run that joins it.
wine_prefixes="win32 win64 win98 nodac win32-headless win64-headless"
