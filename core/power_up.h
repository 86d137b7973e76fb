// SPDX-License-Identifier: GPL-3.0-or-later
// Start of the register from its memory, its default programming and the
// fields derived from the programming data.
#pragma once

#include <cstdint>

namespace ferli {

inline constexpr unsigned kSoftwareVersion = 470;
inline constexpr uint16_t kFactoryDeviceNumber = 12345;

void PowerUp();
// Loads every stored area a power-up loads, from DeviceMemory into the
// WorkingSet; the loaders of files and readouts refresh the same areas.
void LoadStoredAreas();
void ClearAllData();
void DeriveConfiguration();

// 1 once after each PowerUp, then 0.
uint8_t TakePowerUpFlag();

}  // namespace ferli
