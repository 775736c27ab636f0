// The names a built Setup.exe carries until its vendor brands it: the version
// block's description and product name, which Explorer and the elevation
// prompt show. The checker reads them from here too.
#ifndef SETUP_GENERIC_NAMES_H
#define SETUP_GENERIC_NAMES_H

#define SETUP_GENERIC_NAME "Driver Setup Program"

#endif
