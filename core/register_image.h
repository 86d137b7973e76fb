// SPDX-License-Identifier: GPL-3.0-or-later
// Chief header of the register core: the memory image and every operation
// the layers above use.
#pragma once

#include "access_codes.h"
#include "commission.h"
#include "core_hooks.h"
#include "counter_clearing.h"
#include "data_sets.h"
#include "device_text.h"
#include "display.h"
#include "journal.h"
#include "key_input.h"
#include "little_endian.h"
#include "majority_repair.h"
#include "memory_areas.h"
#include "memory_layout.h"
#include "power_up.h"
#include "printer.h"
#include "programming_accessors.h"
#include "receipt_jobs.h"
#include "register_cycle.h"
#include "register_state.h"
#include "register_time.h"
#include "sales.h"
