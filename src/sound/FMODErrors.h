/** @file The sound engine's error codes and the text shown for each. */
#pragma once

#include <string>

/// Error codes the mixer reports through tMixer::GetError.
enum tSoundErrorCode : int {
    seNone = 0,
    seBusy = 1,          ///< the engine is already running
    seUninitialized = 2, ///< the engine was not started
    seInit = 3,          ///< no output device could be opened
    seAllocated = 4,     ///< the output is in use
    sePlay = 5,          ///< playing the sound failed
    seOutputFormat = 6,  ///< the output cannot take 16-bit stereo
    seCooperativeLevel = 7,
    seCreateBuffer = 8,
    seFileNotFound = 9, ///< the file callbacks could not open the name
    seFileFormat = 10,  ///< not a format the engine decodes
    seFileBad = 11,     ///< truncated or damaged file
    seMemory = 12,
    seVersion = 13,
    seInvalidParam = 14, ///< channel out of range, bad mode, bad value
    seNoEax = 15,
    seChannelAlloc = 16, ///< every channel is reserved or busy with more important sounds
    seRecord = 17,
    seMediaPlayer = 18,
};

/// The text of an error code; codes outside the table give "Unknown error".
std::string FMODErrorString(int code);
