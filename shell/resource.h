// Resource and control numbers of the program, shared by the code and the
// resource script.
#ifndef RANDOMSONG_SHELL_RESOURCE_H
#define RANDOMSONG_SHELL_RESOURCE_H

#define IDD_MAIN 103
#define IDI_APP 107
#define IDI_APP_SMALL 108

#define IDC_KEY_NAME 1000
#define IDC_KEY_DOWN 1002
#define IDC_GENERATE 1003
#define IDC_SCALE_NOTES 1004
#define IDC_KEY_UP 1009
#define IDC_RESULT 1010

#endif  // RANDOMSONG_SHELL_RESOURCE_H
