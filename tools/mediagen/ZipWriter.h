/** @file A small ZIP writer: single volume, no archive comment, members deflated or stored. */
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

/// The archive bytes for the members, written in name order with a fixed time stamp
/// (1 January 1980, 00:00), so the same members always give the same bytes. A member is stored when
/// deflating would not make it smaller.
std::vector<std::uint8_t> WriteZip(const std::map<std::string, std::vector<std::uint8_t>>& members);

/// Raw deflate (no zlib header) at the best compression.
std::vector<std::uint8_t> RawDeflate(const std::vector<std::uint8_t>& data);
