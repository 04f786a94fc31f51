/** @file The failures of picture decoding and of the bitmap's own load-from-file. */
#pragma once

#include "shell/GameError.h"

/// A picture file that cannot be decoded (damaged, cut short, of an unsupported kind or too large).
class EInvalidGraphic : public EGameError {
public:
    using EGameError::EGameError;
};

/// A file the bitmap's load-from-file could not open.
class EFOpenError : public EGameError {
public:
    using EGameError::EGameError;
};
