// Demonstration of the emulated device (placeholder while the demo is written).
#include "device.h"
int main() { return 0; }
