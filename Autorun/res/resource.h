// Resource ids shared by the code and the resource scripts.
#ifndef AUTORUN_RESOURCE_H
#define AUTORUN_RESOURCE_H

#define IDD_SETUP_DIALOG        101
#define IDI_SETUP               102

#ifndef IDOK
#define IDOK                    1
#define IDCANCEL                2
#endif
#ifndef IDC_STATIC
#define IDC_STATIC              (-1)
#endif
#define IDC_LANGUAGE_LIST       1001
#define IDC_LANGUAGE_PROMPT     1002

// Display names use the ids 151..177, one per LanguageCode.
#define IDS_OK                  191
#define IDS_CANCEL              192
#define IDS_SELECT_LANGUAGE     193

#endif
