// SPDX-License-Identifier: GPL-3.0-or-later
// The DataSetStore: up to twelve saved copies of the programming data, each
// identified by the three receipt heading lines in its index entry.
#pragma once

#include <cstdint>

namespace ferli {

// Age byte of index entry v as the signed number it is (0 = newest; 12 to
// 127 = free; a byte of 128 or more is negative and so in use). Entries
// beyond the twelfth read as free.
int DataSetAge(unsigned v);

// True when index entry v holds a data set: its age is below 12 and the
// entry was written (an index entry and record of nothing but zeros, as a
// fresh store holds them, is free).
bool IsDataSetUsed(unsigned v);

// The first index entry in use whose age is `age`, or -1 when there is none.
int DataSetWithAge(int age);

// Receipt heading line 0..2 of index entry v (28 bytes), or nullptr.
const uint8_t* DataSetHeadingLine(unsigned v, unsigned line);

// Marks all twelve index entries free; the records stay as they are.
void FreeAllDataSets();

// Saves the current programming data, operators 0..11 (each loaded into
// slot 0 first), PIN, commission, prices and exchange rate. An entry in use
// with the same heading lines is overwritten in place; otherwise every entry
// in use ages by one and the first free entry becomes the newest.
void SaveDataSet();

// Copies data set v into the WorkingSet: each operator 0..11 is loaded,
// filled and saved at once; PIN, commission and prices go into all three
// copies; the heading lines come from the index entry. The caller saves the
// programming data, the PIN area and the rate. Does nothing for v >= 12.
void LoadDataSet(unsigned v);

}  // namespace ferli
