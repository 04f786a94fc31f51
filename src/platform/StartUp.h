/** @file The units' start-up and close-down in their order, and the subsystems the main window's
 *  loading stages reach. Each subsystem is wired here as it arrives. */
#pragma once

#include "shell/Unit1.h"

#include <string>

/// Before the main window exists: the units' initialisation in order (tuning file, settings folder,
/// the input device and the random seed come up with their units).
void InitialiseUnits(const std::string& exeFolder);
/// After the main window has gone: the units' finalisation in reverse order.
void FinaliseUnits();
/// The loading stages' subsystem calls.
tStartUpHooks MakeStartUpHooks();
