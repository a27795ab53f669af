// Tests of the statements against the fixture programs.
#include "interp_fixture.h"
