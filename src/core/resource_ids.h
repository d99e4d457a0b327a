/* Resource ids, shared by the resource script and the code. */
#pragma once

#define IDI_CORVALITH_PLUGIN 129
#define IDI_CORVALITH_TRANSLATOR 131

/* The configuration dialog and its controls. */
#define IDD_CONFIG 132
#define IDC_SIGNATURE_LIST 1000
#define IDC_ADD 1001
#define IDC_REMOVE 1002
#define IDC_TOTAL 1003
#define IDC_AT_RANDOM 1004
#define IDC_SEQUENTIALLY 1005
#define IDC_LAST_SIGNATURE 1007
#define IDC_DELIMITER 1008
#define IDC_ADVANCED 1010
#define IDC_MULTIPLE_PER_FILE 1011
