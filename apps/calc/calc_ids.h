// Identifiers shared by the Calculator's resources (calc.rc) and its code: the main dialog and
// its controls. Plain #defines only, so that the resource compiler reads this file too.
#ifndef OSTREL_CALC_IDS_H
#define OSTREL_CALC_IDS_H

#define CALC_IDD_MAIN 100
#define CALC_IDC_DISPLAY 101   // "Static": the number shown, "Error" after a division by zero
#define CALC_IDC_DIGIT0 110    // the digit buttons 0 to 9 are 110 to 119
#define CALC_IDC_POINT 120
#define CALC_IDC_ADD 121
#define CALC_IDC_SUBTRACT 122
#define CALC_IDC_MULTIPLY 123
#define CALC_IDC_DIVIDE 124
#define CALC_IDC_EQUALS 125
#define CALC_IDC_CLEAR 126

#endif
