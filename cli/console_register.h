// SPDX-License-Identifier: GPL-3.0-or-later
// The register as the console commands start it: settings, clock, the file.
#pragma once

#include <string>

#include "cli_options.h"
#include "key_session.h"

namespace ferli::cli {

// Reads the settings file if one was given. False (with a message on
// stderr) when it cannot be read.
bool ApplySettings(KeySession& session, const CommonOptions& options);

// Starts the register from FILE as the desktop does (empty: cleared; "-"
// and a pipe: what they hold, see PipeCopy).
// Returns kExitSuccess, or kExitFailure with the reason on stderr when the
// file cannot be read or its load reports it faulty.
int StartFromFile(KeySession& session, const std::string& path);

// Notices and message boxes of the panel, on stderr.
void PrintPanelMessages(RecordingPanel& panel);

// Writes text to path ("-" is stdout); every write checked.
bool WriteOutput(const std::string& path, const std::string& text);

// Why a file cannot be read (its strerror), empty when it can.
std::string WhyUnreadable(const std::string& path);

// Saves the programming data as RegisterSession::SaveFile does; false with the
// reason on stderr: the readout name, the read-only file, the folder, the
// system's error, or the evaluation beside the file that cannot be written.
bool SaveProgrammingData(KeySession& session, const std::string& path);

}  // namespace ferli::cli
