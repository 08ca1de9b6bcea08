#pragma once
#include "core/systemtext.h"
