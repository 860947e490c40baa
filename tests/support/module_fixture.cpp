#include "support/module_fixture.h"
