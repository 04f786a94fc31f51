/** @file The failure of picture decoding. */
#pragma once

#include "core/GameError.h"

/// A picture file that cannot be decoded (damaged, cut short, of an unsupported kind or too large).
class EInvalidGraphic : public EGameError {
public:
    using EGameError::EGameError;
};
