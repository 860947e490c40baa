// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "support/module_fixture.h"
