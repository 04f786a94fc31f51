/** @file The object text reader: applies "Name = value" lines and "{ ... }" blocks to an object's
 * published properties, the ".dukres" definition grammar, and the handlers of multi-line properties
 * (string lists, binary blocks). */
#pragma once

#include "core/GameError.h"
#include "package/Streams.h"
#include "resources/Persistent.h"

#include <functional>
#include <string>
#include <vector>

/// A malformed block in a definition.
class EObjectStorageError : public EGameError {
public:
    using EGameError::EGameError;
};

using tReadFromStrings = std::function<void(TPersistent* object, const std::vector<std::string>& lines)>;
using tWriteToStrings = std::function<void(TPersistent* object, std::vector<std::string>& lines)>;

/// How a property of some class is read from (and written to) the lines of its block.
struct tCustomPropertyEntry {
    const tClassInfo* PropertyClass = nullptr;
    int Marker = 1;
    tWriteToStrings WriteToStrings;
    tReadFromStrings ReadFromStrings;
};

/// Appends an entry (and registers the class by name). The string list and binary entries come first.
void RegisterCustomProperty(const tClassInfo& propertyClass, tReadFromStrings reader, tWriteToStrings writer);
const std::vector<tCustomPropertyEntry>& CustomPropertyEntries();
/// The first entry whose class is cls or one of its bases; null when none applies.
const tCustomPropertyEntry* FindCustomPropertyEntry(const tClassInfo& cls);

/// Applies property lines to object. Unknown names and unconvertible numbers are skipped silently;
/// an unclosed block raises "Unexpected end of data while reading properties".
void ReadObjectProperties(TPersistent& object, const std::vector<std::string>& lines);

/// The definition grammar alone: calls onDefinition(normalised class name, property lines) at each "end".
using tDefinitionHandler =
    std::function<void(const std::string& className, const std::vector<std::string>& propertyLines)>;
void ParseDefinitionLines(const std::vector<std::string>& lines, const tDefinitionHandler& onDefinition);
/// Creates and reads an object of a registered resource class for each definition (unknown classes are
/// skipped); sourceName becomes each resource's SourceFile.
void ReadDefinitionLines(const std::vector<std::string>& lines, const std::string& sourceName);

/// A block of bytes that its owner serialises through the two events, written as hexadecimal lines.
class tBinaryProperty : public TPersistent {
    PUBLISHED_CLASS(tBinaryProperty, TPersistent)
public:
    /// The owner puts its bytes into the stream.
    std::function<void(TMemoryStream&)> OnWriteData;
    /// The owner receives the bytes read, the stream positioned at 0.
    std::function<void(TMemoryStream&)> OnReadData;
};

/// The handlers of the two built-in entries.
void ReadStringListFromStrings(TPersistent* object, const std::vector<std::string>& lines);
void WriteStringListToStrings(TPersistent* object, std::vector<std::string>& lines);
void ReadBinaryFromStrings(TPersistent* object, const std::vector<std::string>& lines);
void WriteBinaryToStrings(TPersistent* object, std::vector<std::string>& lines);
