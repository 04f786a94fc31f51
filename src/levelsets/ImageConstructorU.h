/** @file The level list: one description per level (background, placed props, start and settings,
 *  entity lines), read from "Media\VaskBackGrounds.txt", and the composing of a level's background. */
#pragma once

#include "core/GameError.h"
#include "graphics/AffineTransform.h"
#include "graphics/Bitmap32.h"
#include "graphics/PallixImages32.h"
#include "resources/Persistent.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TStream;
class tImagePropList;

/// Sender, key, value of one entity line.
using tEntityLineEvent =
    std::function<void(tImagePropList* Sender, const std::string& Key, const std::string& Value)>;
/// The zero-based index of the level just read.
using tLevelLoadedEvent = std::function<void(int Index)>;

/// One picture placed on a level background through an affine matrix, tinted by Color.
class TImageProp {
public:
    TImageProp();
    ~TImageProp();
    TImageProp(const TImageProp&) = delete;
    TImageProp& operator=(const TImageProp&) = delete;

    std::unique_ptr<tBitmap32> Bitmap; ///< loaded on the first draw, freed by ReleaseImages
    std::optional<tPictureFile> File;  ///< the picture's file when read ahead: the draw decodes it
    int Line = 0;                      ///< of its "Image" line in the level list (1-based), for messages
    bool Solid = false;
    std::string ImageName;
    tAffineTransformation Transformation;
    tColor32 Color = 0xFFFFFFFF;

    /// Loads the picture if needed and draws it through Transformation, modulated by Color and blended
    /// over Target by the modulated alpha.
    void DrawInto(tBitmap32& Target);
};

/// One level's description.
class tImagePropList {
public:
    tImagePropList();
    ~tImagePropList();
    tImagePropList(const tImagePropList&) = delete;
    tImagePropList& operator=(const tImagePropList&) = delete;

    std::string BackgroundName;
    tEntityLineEvent OnEntityLine;
    float StartX = 400.0f;
    float StartY = 572.0f;
    std::int32_t LevelType = 0;
    bool ArrivesInBalloon = true;
    std::int32_t FruitRequired = 0;
    std::unique_ptr<tBitmap32> BackgroundBitmap;
    std::optional<tPictureFile> BackgroundFile; ///< read ahead: Compose decodes it
    std::vector<std::unique_ptr<TImageProp>> Props;
    std::vector<std::string> EntityLines;
    std::vector<int> EntityLineNumbers; ///< the line of each entity line in the level list (0: unknown)
    /// Where the description comes from, for messages: its level number, the level list's name and the
    /// line of its "Background" (0 when unknown).
    int Number = 0;
    std::string SourceName;
    int BackgroundLine = 0;

    /// Applies each line of a section in order; a number that does not convert raises EConvertError
    /// and leaves the lines before it applied. FirstLine is the number of the section's first line in
    /// the level list, which the error names with the level.
    void ParseSection(const std::vector<std::string_view>& Lines, int FirstLine = 0);
    /// " (level N, line L of the level list: text)": where a level list line stands, for messages.
    std::string Where(int Line, const std::string& Text) const;
    /// Where for entity line Index.
    std::string WhereEntityLine(std::size_t Index) const;
    /// Reads the files of the background and of every prop not loaded yet. True: Compose needs no
    /// file any more and may run on another thread. False: a file could not be read, and Compose,
    /// on this thread, will report it as it always does.
    bool ReadImagesAhead();
    /// Background as an opaque copy at (0, 0), then every prop in file order.
    void Compose(tBitmap32& Target);
    /// Frees the background and every prop's picture (and the files read ahead); a later Compose
    /// loads them again.
    void ReleaseImages();

private:
    void ApplyLine(std::string_view Line, int LineNumber, TImageProp*& Current);
};

/// The most entity lines one level may have; a level with more is refused as it is read (the bodies
/// of crates and fruit cost time for each pair, and real levels have a dozen).
constexpr std::size_t MaxLevelEntityLines = 256;

/// Positions a level may give (start and entities) are held to one screen's width and height around
/// the 800 x 600 level, so that nothing is placed where the game's whole-pixel drawing would overflow or
/// where the balloon would never arrive.
constexpr float LevelMinX = -800.0f, LevelMaxX = 1600.0f, LevelMinY = -600.0f, LevelMaxY = 1200.0f;
float HoldLevelX(float X);
float HoldLevelY(float Y);

/// A level with more than MaxLevelEntityLines entity lines.
class ELevelTooFull : public EGameError {
public:
    using EGameError::EGameError;
};

/// Every level description of the game, read once from the level list.
class tLevelSet {
public:
    explicit tLevelSet(int LevelCount);
    ~tLevelSet();
    tLevelSet(const tLevelSet&) = delete;
    tLevelSet& operator=(const tLevelSet&) = delete;

    tEntityLineEvent OnEntityLine;
    std::vector<std::unique_ptr<tImagePropList>> Levels;
    tLevelLoadedEvent OnLevelLoaded;
    /// The name of the level list, in messages.
    std::string SourceName = "Media\\VaskBackGrounds.txt";

    int LevelCount() const { return static_cast<int>(Levels.size()); }
    /// Reads the stream from its position to the end and fills level Index from section "[level" Index + 1
    /// "]".
    void LoadFromStream(TStream& Stream);
    /// The same for a text already in memory.
    void LoadFromText(std::string_view Text);
    /// The description at zero-based Index (0 .. LevelCount - 1); another index raises the list error.
    tImagePropList* GetLevel(int Index) const;
};

// The text rules of the level list, shared with its tests and fuzzer. Conversions fail with the
// platform's conversion error, EConvertError.

/// Splits at CR, LF or CR LF; a last line without an end counts, an empty tail does not.
std::vector<std::string_view> SplitLevelListLines(std::string_view Text);
/// Strips every character with a code up to 32 from both ends.
std::string_view StripControls(std::string_view s);
/// A decimal number with optional sign, point and exponent, blanks and control characters around it
/// allowed; raises
/// EConvertError "'s' is not a valid floating point value".
float LevelListStrToFloat(std::string_view s);
/// A decimal integer with optional sign; raises EConvertError "'s' is not a valid integer value".
std::int32_t LevelListStrToInt(std::string_view s);
/// The run of hexadecimal digits that ends s, the last digit the lowest four bits (at most the last
/// eight count); 0 when s does not end in a digit.
tColor32 LevelListColor(std::string_view s);
