/** @file Contact sheets: one PNG per group with every picture and frame, its name and its handle. */
#pragma once

#include "Subject.h"

#include <map>
#include <string>
#include <vector>

/// Writes folder/<group>.png for every group; returns the files written.
std::vector<std::string> WriteContactSheets(const std::string& folder,
                                            const std::map<std::string, std::vector<ContactEntry>>& groups,
                                            FaceLibrary& faces);
